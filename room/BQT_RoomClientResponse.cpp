// The dispatcher's entry and the room server's own messages (main commands 1 to 11).

#include "room/BQT_RoomClientResponse.h"

#include "account/GlobalUserData.h"
#include "engine/Log.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/BodyRules.h"
#include "room/RouteHelpers.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/records/RecordText.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "room/wire/RoomMessages.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"

namespace w = room::wire;
namespace rules = room::rules;
using room::routes::callWithEvent;
using room::routes::post;
using room::routes::postRecord;

namespace {
BQT_RoomClientResponse* g_response = nullptr;
}

BQT_RoomClientResponse* BQT_RoomClientResponse::GetInstance() {
    // Built on first use with a plain check and no lock, which relies on the main-thread rule.
    if (!g_response) g_response = new BQT_RoomClientResponse;
    return g_response;
}

void BQT_RoomClientResponse::destroyInstance() {
    delete g_response;
    // Clearing the pointer lets a later GetInstance build a fresh dispatcher. That one starts
    // without a request object, so setRequest has to be called again before any request route
    // delivers.
    g_response = nullptr;
}

bool BQT_RoomClientResponse::OnEventTCPSocketReadWithCommand(_CMD_Command command, void* body,
                                                             uint16_t length) {
    const auto* b = static_cast<const uint8_t*>(body);
    // A null body counts as empty whatever length came with it. Otherwise the length checks
    // further down could pass and the decoders would read through the null pointer.
    if (!b) length = 0;
    const uint16_t sub = command.wSubCmdID;
    bool accepted = false;
    switch (command.wMainCmdID) {
        case w::MDM_GR_LOGON:
            accepted = OnSocketMainLogonWithCommand(sub, b, length);
            break;
        case w::MDM_GR_USER:
            accepted = OnSocketMainUserWithCommand(sub, b, length);
            break;
        case w::MDM_GR_INFO:
            accepted = OnSocketMainInfoWithCommand(sub, b, length);
            break;
        case w::MDM_GR_STATUS:
            accepted = OnSocketMainStatusWithCommand(sub, b, length);
            break;
        case w::MDM_GR_SYSTEM:
            accepted = OnSocketMainSystemWithCommand(sub, b, length);
            break;
        case w::MDM_GR_SERVER_INFO:
            accepted = OnSocketMainServerInfoWithCommand(sub, b, length);
            break;
        case w::MDM_GF_GAME:
            // Sub commands outside the game's range are not ours to report.
            if (sub < w::SUB_S_GAME_FIRST || sub > w::SUB_S_GAME_LAST) return false;
            accepted = OnGameMessageWithCommand(sub, b, length);
            break;
        case w::MDM_GF_FRAME:
            accepted = OnGameSceneMessageWithCommand(sub, b, length);
            break;
        default:
            // An unknown main command leaves here, before the log line below, so it is refused
            // without a trace.
            return false;
    }
    // This covers both a body that broke its length rule and an unknown sub command under a known
    // main command; the handlers return false for either.
    if (!accepted) ENG_LOGD("room message %u/%u of %u bytes ignored", command.wMainCmdID, sub, length);
    return accepted;
}

// --- Main 1: logon ---

bool BQT_RoomClientResponse::OnSocketMainLogonWithCommand(uint16_t sub, const uint8_t* body,
                                                          uint16_t length) {
    switch (sub) {
        case w::SUB_GR_LOGON_ERROR:
            return OnSocketSubLogonError(body, length);
        case w::SUB_GR_LOGON_INFO:
            return OnSocketSubLogonInfo(body, length);
        case w::SUB_GR_ROOM_LOGON_SUCCESS:
            return OnSocketSubRoomLogonSuccess(body, length);
        default:
            return false;
    }
}

bool BQT_RoomClientResponse::OnSocketSubLogonError(const uint8_t* body, uint16_t length) {
    w::LogonError error;
    // A refused body returns before the connection is touched, so a malformed error message does
    // not close it.
    if (length < w::LogonError::kMinSize || !w::decode(body, length, error)) return false;
    // The connection is closed before anyone hears of the refusal.
    if (request_) request_->disConnection();
    if (length > w::LogonError::kMinSize) {
        // A body of exactly the minimum size holds a code but no text. The connection is then
        // closed and the message accepted, yet no event is posted. With text, the info is a local
        // object, valid for listeners only while the post runs.
        BQT_LogonErrorInfo info{error.errorCode, room::gbkToUtf8(error.text, w::LogonError::kMaxText)};
        post("EVENT_LOGON_ERROR", &info);
    }
    return true;
}

bool BQT_RoomClientResponse::OnSocketSubLogonInfo(const uint8_t* body, uint16_t length) {
    // The padded rule hands back a record directly, not an optional, so this message has no
    // refusal path and even an empty body ends in the event.
    const w::LogonInfo info = rules::padded<w::LogonInfo>(body, length);
    // As with a logon error, the connection is closed first, so a listener that opens a new one
    // from the event does not have it closed again here.
    if (request_) request_->disConnection();
    // The create function returns a reference that the caller owns; adoptRef takes it over without
    // adding another, and it is dropped after the post.
    postRecord("EVENT_LOGON_INFO", eng::adoptRef(BQT_GameLogonInfo::createWithNoAutoRelease(info)));
    return true;
}

bool BQT_RoomClientResponse::OnSocketSubRoomLogonSuccess(const uint8_t* body, uint16_t length) {
    const w::RoomLogonSuccess success = rules::padded<w::RoomLogonSuccess>(body, length);
    ENG_LOG("wServerID=%d", success.serverId);
    ENG_LOG("dwRoomID=%d", static_cast<int>(success.roomId));
    BQT_AppData* app = BQT_AppData::getInstance();
    // Set for every logon success, whichever branch follows.
    app->reconnect = 1;
    // The user already belongs to a room: join it instead of creating another.
    if (success.roomId != 0 && app->entryMode == 1) {
        // Mode 1 with room id 5021 becomes mode 2 with 5021 as the table to join; with room id 0
        // the mode stays 1. This happens before the logon or the event below, so whatever they
        // trigger already sees the new mode.
        app->entryMode = 2;
        WeChatBQT_GameControl::getInstance()->setJoinGameTableId(success.roomId);
    }
    if (success.serverId == app->currentServerId) {
        ENG_LOG("直接发送登录包");
        // The server is the one already in use, so the logon goes out on the present connection.
        if (request_) request_->SendLogonPacket();
    } else {
        ENG_LOG("进入新房间");
        // The id is stored before the synchronous post, so listeners read the new one. It also
        // steers the next success: with server 3 stored, a success for 7 stores 7 and posts the
        // event, and a later success for 7 sends the logon.
        app->currentServerId = success.serverId;
        post("EVENT_WECHAT_CONNECT_NEW_ROOM");
    }
    return true;
}

// --- Main 2: users ---

bool BQT_RoomClientResponse::OnSocketMainUserWithCommand(uint16_t sub, const uint8_t* body, uint16_t length) {
    switch (sub) {
        case w::SUB_GR_USER_COME:
            return OnSocketSubUserComeWithCommand(body, length);
        case w::SUB_GR_USER_STATUS:
            return OnSocketSubStatusWithCommand(body, length);
        case w::SUB_GR_USER_SCORE:
            return OnSocketSubScoreWithCommand(body, length);
        case w::SUB_GR_SIT_FAILED:
            return OnSocketSubSitFailedWithCommand(body, length);
        case w::SUB_GR_USER_PROPS:
            return OnWeChatUpDataUserRoomCard(body, length);
        case w::SUB_GR_USER_IGNORED:
            // Accepted without reading the body, which keeps this known message out of the ignored
            // log.
            return true;
        default:
            return false;
    }
}

bool BQT_RoomClientResponse::OnSocketSubUserComeWithCommand(const uint8_t* body, uint16_t length) {
    const auto head = rules::atLeast<w::PrivateUserHead>(body, length);
    if (!head) return false;
    const auto user = eng::adoptRef(GlobalUserData::createWithNoAutoRelease(*head));
    // Without a request object the user record is built and then dropped, and the result is still
    // true: it says that the body kept its rule, not that anyone received it. The status and score
    // routes behave the same way.
    if (request_) callWithEvent(request_, &BQT_RoomClientRequest::userComeToRoom, "EVENT_USER_COME", user);
    return true;
}

bool BQT_RoomClientResponse::OnSocketSubStatusWithCommand(const uint8_t* body, uint16_t length) {
    const auto status = rules::atLeast<w::UserStatus>(body, length);
    if (!status) return false;
    // The record is held by this local reference for the length of the call; a receiver that wants
    // it longer needs its own.
    const auto record = eng::adoptRef(BQT_GameUserStatus::createWithNoAutoRelease(*status));
    if (request_)
        callWithEvent(request_, &BQT_RoomClientRequest::updateUserStatus, "EVENT_USER_STATUS", record);
    return true;
}

bool BQT_RoomClientResponse::OnSocketSubScoreWithCommand(const uint8_t* body, uint16_t length) {
    const auto score = rules::atLeast<w::UserScore>(body, length);
    if (!score) return false;
    // A user record that carries only the id and the score words; it names no seat.
    w::PrivateUserHead head;
    head.userId = score->userId;
    // Table and chair take the same invalid marker. Left unset, they could be mistaken for a real
    // seat, so receivers must match this record by user id alone.
    head.tableId = w::INVALID_CHAIR;
    head.chairId = w::INVALID_CHAIR;
    head.score = score->score;
    const auto user = eng::adoptRef(GlobalUserData::createWithNoAutoRelease(head));
    if (request_) callWithEvent(request_, &BQT_RoomClientRequest::updateUserScore, "EVENT_USER_SCORE", user);
    return true;
}

bool BQT_RoomClientResponse::OnSocketSubSitFailedWithCommand(const uint8_t* body, uint16_t length) {
    // A short body is padded instead of refused, so the failure to sit is reported even when the
    // server sends no details.
    const w::SitFailed failed = rules::padded<w::SitFailed>(body, length);
    postRecord("EVENT_SIT_FAILED", eng::adoptRef(BQT_GameSitFailed::createWithNoAutoRelease(failed)));
    return true;
}

bool BQT_RoomClientResponse::OnWeChatUpDataUserRoomCard(const uint8_t* body, uint16_t length) {
    // The length must match the record exactly here, unlike the other user messages, which accept
    // longer or padded bodies. With no table controller present, the update is dropped but still
    // counts as accepted.
    const auto props = rules::exact<w::UserProps>(body, length);
    if (!props) return false;
    if (BQT_TableMessageRoutes* table = BQT_TableMessageRoutes::current())
        table->WeChatGameUpDataUserRoomCard(
            eng::adoptRef(WeChatBQT_GameUserProps::createWithNoAutoRelease(*props)));
    return true;
}

// --- Main 3: room configuration ---

bool BQT_RoomClientResponse::OnSocketMainInfoWithCommand(uint16_t sub, const uint8_t* body, uint16_t length) {
    if (sub != w::SUB_GR_SERVER_INFO) return false;
    const auto config = rules::atLeast<w::RoomConfig>(body, length);
    if (!config) return false;
    // Both values are written only after the length check, so a short body leaves the previous
    // configuration in place.
    roomConfigValue_ = config->value8;
    roomConfigKind_ = config->value12;
    return true;
}

// --- Main 4: tables ---

bool BQT_RoomClientResponse::OnSocketMainStatusWithCommand(uint16_t sub, const uint8_t* body,
                                                           uint16_t length) {
    if (sub == w::SUB_GR_TABLE_INFO) {
        // Any length: a body too short for its count holds no tables.
        w::TableStatusList list;
        w::decode(body, length, list);
        // The records are added in the order of the body, because the delegate takes the position
        // in the list as the table number.
        BQT_TableStatusList tables;
        tables.reserve(list.tables.size());
        for (size_t i = 0; i < list.tables.size(); ++i)
            tables.push_back(eng::RefPtr<Sundry::TableStatusInfo>::adopt(
                Sundry::TableStatusInfo::createWithNoAutoRelease(list.at(i))));
        // The list goes straight to the request object, not out as an event. It is a local, so a
        // receiver must copy the references it wants to keep.
        if (request_) request_->tableListInfo(tables);
        return true;
    }
    if (sub == w::SUB_GR_TABLE_STATUS) {
        // A change to one table travels as a named event, unlike the full list above, and a body
        // that is too short is refused.
        const auto status = rules::atLeast<w::TableStatus>(body, length);
        if (!status) return false;
        postRecord("EVENT_TABLE_STATUS",
                   eng::adoptRef(Sundry::TableStatusInfo::createWithNoAutoRelease(*status)));
        return true;
    }
    return false;
}

// --- Main 10: room system message ---

bool BQT_RoomClientResponse::OnSocketMainSystemWithCommand(uint16_t sub, const uint8_t* body,
                                                           uint16_t length) {
    if (sub != w::SUB_GR_MESSAGE) return false;
    w::SystemMessage message;
    if (!w::decode(body, length, message)) return false;  // >= 5 bytes and exactly L + 4
    // The subtraction cannot wrap, since the decoder has already refused bodies under 5 bytes. A
    // body of 24 bytes gives a text length of 20.
    const auto textLength = static_cast<uint16_t>(length - 4);
    postRecord("EVENT_ROOM_SYSTEM_MESSAGE",
               eng::adoptRef(BQT_GameMessage::createWithNoAutoRelease(message, textLength)));
    return true;
}

// --- Main 11: online counts ---

bool BQT_RoomClientResponse::OnSocketMainServerInfoWithCommand(uint16_t sub, const uint8_t* body,
                                                               uint16_t length) {
    // Both sub commands carry the same list layout and differ only in the event they are posted
    // under. A null name marks any other sub command.
    const char* name = sub == w::SUB_GR_ONLINE_COUNT_INFO  ? "EVENT_SERVER_ONLINECOUNT"
                       : sub == w::SUB_GR_WECHAT_ROOM_INFO ? "EVENT_WECHAT_UPDATE_ROOM_INFO"
                                                           : nullptr;
    if (!name) return false;
    w::OnlineCountList list;
    if (!w::decode(body, length, list)) return false;  // a multiple of 8 bytes
    // A body of 24 bytes gives three entries here, while one of 20 bytes has already been refused
    // above.
    BQT_OnlineCountList counts;
    counts.reserve(list.entries.size());
    for (const w::OnlineCountEntry& e : list.entries)
        counts.push_back(eng::adoptRef(ServerOnLineCount::createWithNoAutoRelease(e)));
    // Listeners get the address of the local list, which is gone once this method returns; to keep
    // a count they must hold their own reference to it.
    post(name, &counts);
    return true;
}
