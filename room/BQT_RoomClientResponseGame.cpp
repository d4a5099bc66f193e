// The dispatcher's game messages (main 100) and game frame messages (main 101).

#include "app/startup/MWCallBack.h"
#include "engine/Log.h"
#include "room/BQT_RoomClientResponse.h"
#include "room/BodyRules.h"
#include "room/RouteHelpers.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/BQT_SceneRecords.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/records/RecordText.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "room/wire/RoomMessages.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"

namespace w = room::wire;
namespace rules = room::rules;
using room::routes::callWithEvent;
using room::routes::postRecord;
using Routes = BQT_TableMessageRoutes;

namespace {

// The limit applies to the nickname after conversion to UTF-8, not to the GBK field on the wire:
// twelve Chinese characters take 24 bytes in GBK but 36 in UTF-8, which is over it.
constexpr size_t kNicknameBytes = 32;

// Looked up again for each message, since the controller can be replaced or destroyed between two
// of them. Callers test the result for null.
Routes* table() {
    return Routes::current();
}

// An exact-length record for an event route of the table controller: rejected (false) for any other
// length, dropped while no table exists.
template <class Wire, class Record>
bool toTable(const uint8_t* body, uint16_t length, void (Routes::*route)(eng::EventCustom*),
             const char* name) {
    // The length is judged before the table is looked up, so a malformed body returns false even
    // when there is no table to receive it.
    const auto wire = rules::exact<Wire>(body, length);
    if (!wire) return false;
    if (Routes* t = table())
        callWithEvent(t, route, name, eng::adoptRef(Record::createWithNoAutoRelease(*wire)));
    // Also reached when no table exists: a well-formed message counts as handled even though no
    // record was built for it.
    return true;
}

}  // namespace

// --- Main 100: the hand ---

bool BQT_RoomClientResponse::OnGameMessageWithCommand(uint16_t sub, const uint8_t* body, uint16_t length) {
    // The result says whether the message was accepted: false means an unknown sub command or a
    // body that failed its handler's length rule. A message dropped for want of a table still
    // gives true.
    switch (sub) {
        case w::SUB_S_GAME_START:
            return OnSubGameStartWithData(body, length);
        case w::SUB_S_OUT_CARD:
            return OnSubOutCardWithData(body, length);
        case w::SUB_S_SEND_CARD:
            return OnSubSendCardWithData(body, length);
        case w::SUB_S_OPERATE_NOTIFY:
            return OnSubOperateNotifyWithData(body, length);
        case w::SUB_S_OPERATE_RESULT:
            return OnSubOperateResultWithData(body, length);
        case w::SUB_S_GAME_END:
            return OnSubGameEndWithData(body, length);
        case w::SUB_S_DICE:
            return OnSubDiceWithData(body, length);
        case w::SUB_S_USER_CHAT:
            return OnSubQuYuWithData(body, length);
        case w::SUB_S_READY_PLAY:
            return OnWeChatSingleBureauReady(body, length);
        case w::SUB_S_TABLE_USER_INFO:
            return OnWeChatGameTableInfo(body, length);
        case w::SUB_S_TIME_UPDATE:
        case w::SUB_S_TIME_UPDATE_2:
            return OnWeChatGameTimeUpdate(body, length);
        case w::SUB_S_GAME_END_INFO:
            return OnSubGameEndInfo(body, length);
        case w::SUB_S_DISMISS_INFO:
            return OnWeChatGameUserReqDismiss(body, length);
        case w::SUB_S_GAME_BEGIN:
            return OnWeChatGameBegin(body, length);
        case w::SUB_S_BAO_CI_START:
            return OnWeChatBaoCiStart(body, length);
        case w::SUB_S_VOICE_CHAT:
            return OnSubVoiceChat(body, length);
        case w::SUB_S_OFFLINE_INFO:
            return OnSubUserOfflineInfo(body, length);
        default:
            return false;
    }
}

bool BQT_RoomClientResponse::OnSubGameStartWithData(const uint8_t* body, uint16_t length) {
    return toTable<w::GameStart, BQT_GameStartInfo>(body, length, &Routes::gameStartEvent,
                                                    "EVENT_GAME_START");
}

bool BQT_RoomClientResponse::OnSubOutCardWithData(const uint8_t* body, uint16_t length) {
    return toTable<w::OutCard, BQT_GameOutCard>(body, length, &Routes::outCardEvent, "EVENT_OUT_CARD");
}

bool BQT_RoomClientResponse::OnSubSendCardWithData(const uint8_t* body, uint16_t length) {
    return toTable<w::SendCard, BQT_GameSendCard>(body, length, &Routes::sendCardEvent, "EVENT_SEND_CARD");
}

bool BQT_RoomClientResponse::OnSubOperateNotifyWithData(const uint8_t* body, uint16_t length) {
    return toTable<w::OperateNotify, BQT_GameOperateNotify>(body, length, &Routes::operateNofifyEvent,
                                                            "EVENT_OPERATE_NOTIFY");
}

bool BQT_RoomClientResponse::OnSubOperateResultWithData(const uint8_t* body, uint16_t length) {
    return toTable<w::OperateResult, BQT_GameOperateResult>(body, length, &Routes::operateResultEvent,
                                                            "EVENT_OPERATE_RESULT");
}

bool BQT_RoomClientResponse::OnSubGameEndWithData(const uint8_t* body, uint16_t length) {
    // Only the private-room kind has a record; any other kind's end carries none.
    eng::RefPtr<BQT_GameEndInfo> record;
    // For another kind the body is not looked at, so its length cannot cause a rejection. The
    // event then goes out with null user data, which BQT_recordOf turns into a null record for the
    // receiver.
    if (BQT_AppData::getInstance()->gameKind == w::GAME_KIND_PRIVATE) {
        const auto end = rules::exact<w::GameEnd>(body, length);
        if (!end) return false;
        // Built only when a table will receive it; otherwise the reference stays null and the
        // delivery below is skipped too.
        if (table()) record = eng::adoptRef(BQT_GameEndInfo::createWithNoAutoRelease(*end));
    }
    ENG_LOG("游戏结束");
    if (Routes* t = table()) callWithEvent(t, &Routes::gameEndEvent, "EVENT_GAME_END", record);
    return true;
}

// The dice message is only logged. The dice values that reach the table come with the game start
// record.
bool BQT_RoomClientResponse::OnSubDiceWithData(const uint8_t*, uint16_t) {
    ENG_LOG("掷骰子");
    return true;
}

bool BQT_RoomClientResponse::OnSubQuYuWithData(const uint8_t* body, uint16_t length) {
    // Longer bodies are accepted here, unlike the fixed-size hand messages; the bytes past the
    // record are ignored.
    const auto chat = rules::atLeast<w::UserChat>(body, length);
    if (!chat) return false;
    // Chat goes through the notification centre instead of a table route, so it is posted whether
    // or not a table controller is registered.
    postRecord("EVENT_USER_CHAT", eng::adoptRef(BQT_GameUserChat::createWithNoAutoRelease(*chat)));
    return true;
}

bool BQT_RoomClientResponse::OnWeChatSingleBureauReady(const uint8_t* body, uint16_t length) {
    const auto ready = rules::exact<w::SingleBureauReady>(body, length);
    if (!ready) return false;
    Routes* t = table();
    if (!t) return true;
    // This record is never handed over: it serves only to read the flags in the loop and is
    // released on return.
    const auto record = eng::adoptRef(WeChatBQT_SingleBureauReady::createWithNoAutoRelease(*ready));
    // Seats that are not ready are reported too, so the table receives the full state and not just
    // the changes.
    for (size_t seat = 0; seat < w::kSeats; ++seat)
        t->displayUserReady(static_cast<int>(seat), record->isReady(seat));
    return true;
}

// The route takes the record itself instead of an event, so toTable does not fit and its steps are
// repeated here: check the length, look up the table, then build and deliver.
bool BQT_RoomClientResponse::OnWeChatGameTableInfo(const uint8_t* body, uint16_t length) {
    const auto info = rules::exact<w::TableUserInfo>(body, length);
    if (!info) return false;
    if (Routes* t = table())
        t->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(*info)));
    return true;
}

// The message acts as a bare signal: the body is not read, so any length is accepted under either
// of its two sub commands.
bool BQT_RoomClientResponse::OnWeChatGameTimeUpdate(const uint8_t*, uint16_t) {
    if (Routes* t = table()) t->WeChatGameTimeUpdate();
    return true;
}

bool BQT_RoomClientResponse::OnSubGameEndInfo(const uint8_t* body, uint16_t length) {
    const auto info = rules::exact<w::GameEndInfo>(body, length);
    if (!info) return false;
    Routes* t = table();
    // Checked after the length, so a bad body is still refused without a table. From here on the
    // pointer is used without further tests.
    if (!t) return true;
    // Applied in place: the kept table record first, then the players' identities seat by seat.
    if (WeChatBQT_GameTableUserInfo* kept = t->getTableUserInfo()) {
        // These setters change the very object the controller holds, so its table record shows the
        // new values without another WeChatGameTagUserInfo call. If no table record has arrived
        // yet, this part is skipped and the identities below are still written.
        kept->setRoomNumber(info->roomNumber);
        kept->setHandsPlayed(info->handsPlayed);
        for (size_t seat = 0; seat < w::kSeats; ++seat) kept->setCounters(seat, info->counters[seat]);
    }
    for (size_t seat = 0; seat < w::kSeats; ++seat) {
        const auto chair = static_cast<uint16_t>(seat);
        // Seats without a player record are skipped, so setPlayerIdentity is called only for a
        // chair the controller already knows.
        if (!t->hasPlayerRecord(chair)) continue;
        const auto& nick = info->nickname[seat];
        // Order matters: the raw field is GBK, so it is converted first and cut second. Cutting
        // first would measure the wrong encoding and let the converted name grow past the limit.
        const std::string nickname =
            room::cutUtf8(room::gbkFieldToUtf8(nick.data(), nick.size()), kNicknameBytes);
        t->setPlayerIdentity(chair, info->userId[seat], info->gameId[seat], nickname);
    }
    return true;
}

bool BQT_RoomClientResponse::OnWeChatGameUserReqDismiss(const uint8_t* body, uint16_t length) {
    const auto info = rules::exact<w::DismissGameInfo>(body, length);
    if (!info) return false;
    if (Routes* t = table())
        t->WeChatOnUserReqDismiss(eng::adoptRef(WeChatBQT_DismissGameInfo::createWithNoAutoRelease(*info)));
    return true;
}

bool BQT_RoomClientResponse::OnWeChatGameBegin(const uint8_t*, uint16_t) {
    ENG_LOG("游戏已经开始");
    // The flag needs a table, but the question below is closed even when none exists.
    if (Routes* t = table()) t->setGameBegun(true);
    // A pending dissolve or leave question is moot once the game has begun.
    session::closeQuestion();
    return true;
}

bool BQT_RoomClientResponse::OnWeChatBaoCiStart(const uint8_t*, uint16_t) {
    if (Routes* t = table()) t->displayBaoCiStart();
    return true;
}

bool BQT_RoomClientResponse::OnSubVoiceChat(const uint8_t* body, uint16_t length) {
    // A minimum length is enough, as for chat. The text is read out of the decoded record, and
    // only if a table exists.
    const auto voice = rules::atLeast<w::VoiceChat>(body, length);
    if (!voice) return false;
    if (Routes* t = table()) t->onUserVoiceChat(voice->chairId, w::getText(voice->text));
    return true;
}

bool BQT_RoomClientResponse::OnSubUserOfflineInfo(const uint8_t* body, uint16_t length) {
    const auto offline = rules::exact<w::OfflineInfo>(body, length);
    if (!offline) return false;
    Routes* t = table();
    if (!t) return true;
    // One record holds the flags of all the seats and stays alive until the loop has reported each
    // of them.
    eng::RefPtr<TESK_OfflineInfo> record = eng::adoptRef(TESK_OfflineInfo::createWithNoAutoRelease(*offline));
    for (size_t seat = 0; seat < w::kSeats; ++seat) {
        const bool off = record->isOffline(seat);
        ENG_LOG("玩家%d离线%d", static_cast<int>(seat), off ? 1 : 0);
        // The arguments run flag first, seat second, the reverse of displayUserReady. Swapping
        // them would still compile, because bool and int convert to each other silently.
        t->displayUserOffline(off, static_cast<int>(seat));
    }
    return true;
}

// --- Main 101: the game frame ---

bool BQT_RoomClientResponse::OnGameSceneMessageWithCommand(uint16_t sub, const uint8_t* body,
                                                           uint16_t length) {
    // The sub commands depend on each other: the option message stores the game status, and the
    // scene message uses it to choose how its body is decoded. The configuration therefore has to
    // be handled before its scene.
    switch (sub) {
        case w::SUB_GF_OPTION:
            return OnSubSceneConfig(body, length);
        case w::SUB_GF_SCENE:
            return OnSubGameScene(body, length);
        case w::SUB_GF_MESSAGE: {
            w::SystemMessage message;
            if (!w::decode(body, length, message)) return false;  // more than 4 bytes and exactly L + 4
            // The text is what follows the 4-byte head: a 24-byte body leaves 20. The subtraction
            // cannot wrap, because decode has already refused bodies of 4 bytes or fewer.
            const auto textLength = static_cast<uint16_t>(length - 4);
            postRecord("EVENT_TABLE_SYSTEM_MESSAGE",
                       eng::adoptRef(BQT_GameMessage::createWithNoAutoRelease(message, textLength)));
            return true;
        }
        default:
            return false;
    }
}

bool BQT_RoomClientResponse::OnSubSceneConfig(const uint8_t* body, uint16_t length) {
    ENG_LOG("游戏配置");
    const auto config = rules::exact<w::SceneConfig>(body, length);
    if (!config) return false;
    // Stored only after the length check, so a rejected configuration leaves the earlier status
    // and look-on setting in place. OnSubGameScene reads this status later.
    gameStatus_ = config->gameStatus;
    // Any non-zero value on the wire counts as allowed.
    allowLookon_ = config->allowLookon != 0;
    return true;
}

bool BQT_RoomClientResponse::OnSubGameScene(const uint8_t* body, uint16_t length) {
    // The player is at a table now: a pending deep-link room is void.
    MWCallBack::getInstance()->SetCallBack(nullptr);
    // One sub command carries three different layouts, and the body is not consulted to tell them
    // apart. The status from the last accepted configuration picks the layout, and with it the
    // exact length required.
    switch (gameStatus_) {
        case w::GAME_STATUS_FREE:
            ENG_LOG("空闲状态");
            return toTable<w::StatusFree, BQT_GameStatusFree>(body, length, &Routes::gameSceneOfStatusFree,
                                                              "EVENT_GAME_SCENE");
        case w::GAME_STATUS_PLAY:
            ENG_LOG("游戏状态");
            return toTable<w::StatusPlay, BQT_GameStatusPlay>(body, length, &Routes::gamePlayUnderUserOffLine,
                                                              "EVENT_GAME_PLAY");
        // Handled by hand because this route takes the record directly, while the two cases above
        // deliver an event through toTable.
        case w::GAME_STATUS_END: {
            const auto end = rules::exact<w::StatusEnd>(body, length);
            if (!end) return false;
            if (Routes* t = table())
                t->WeChatGameEndScene(eng::adoptRef(WeChatBQT_GameStatusEnd::createWithNoAutoRelease(*end)));
            return true;
        }
        default:
            // With any other status the scene is ignored but reported as handled, and its length
            // is not checked.
            return true;
    }
}
