// The private room at the table: the room record, room data, seat panels and their marks, avatars,
// readiness, the dissolve vote, room-card updates, table system messages and the addresses.

#include <cstdio>

#include "account/GlobalUserData.h"
#include "account/LB_User.h"
#include "app/host/LoadWXImg.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/wire/RoomCommands.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "table/BQT_NetwrokProcessCenterUtil.h"
#include "table/BQT_SceneLoader.h"
#include "table/BQT_TableViewLayer.h"

using bqt_table::format;
using bqt_table::setText;
using bqt_table::showNode;

namespace {

constexpr uint16_t kRoomClosed = room::wire::SMT_CLOSE_ROOM;
// Both bits together. WeChatGameTableSystemMessage compares the whole type with this value, while
// it tests the closed and alert bits separately.
constexpr uint16_t kRoomDissolved = room::wire::SMT_CLOSE_ROOM | room::wire::SMT_ALERT;
constexpr uint16_t kShowAsAlert = room::wire::SMT_ALERT;
// Limits names on the seat panels and in the shared-address list; the address panels allow 7.
constexpr size_t kSeatNameChars = 4;

const char* honourText(uint16_t rule) {
    // Rule 1 means with honour tiles; any other value reads as without.
    return rule == 1 ? "带字牌" : "不带字牌";
}

}  // namespace

// --- The room record ---

void BQT_NetwrokProcessCenter::WeChatGameTagUserInfo(const eng::RefPtr<WeChatBQT_GameTableUserInfo>& record) {
    if (!record) return;
    BQT_AppData* app = BQT_AppData::getInstance();
    app->privateRoom = 1;
    app->entryMode = 2;
    // Stored before the display calls below, because the seat scores, the room panels and the
    // later end-of-match test all read it.
    tableRecord_ = record;

    WeChatBQT_GameControl* control = WeChatBQT_GameControl::getInstance();
    // Keeps the agreed rules where other code can ask for them; gameStartEvent reads the honour
    // rule back from here to choose the starting tile count.
    control->setCreateTableRule(record->getCiRule(), record->getHandsPerMatch(), record->getHonourRule(),
                                record->getGangBase(), record->getCiBase(), record->getSelfDrawMultiplier());
    ENG_LOG("Server Rule=%s,%d局,%s,%d杠底,%d次底,%d自摸番", record->getCiRule() == 1 ? "硬次" : "软次",
            record->getHandsPerMatch(), honourText(record->getHonourRule()), record->getGangBase(),
            record->getCiBase(), record->getSelfDrawMultiplier());

    // Zero hands played means the room is still gathering. The flag has to be set before
    // displaySameIpData, which shows nothing once the match has started.
    matchStarted_ = record->getHandsPlayed() != 0;
    // Here the flag can only be cleared: 3 of 8 hands clears it, while 8 of 8 leaves it as
    // gameEndEvent set it.
    if (record->getHandsPlayed() != record->getHandsPerMatch()) matchOver_ = false;

    // Zero stands for no countdown, so one still on the screen is closed.
    if (record->getCountdown() != 0)
        session::showCountdown(int(record->getCountdown()));
    else
        session::closeCountdown();

    displayUserInfo();
    displaySameIpData();
    if (!matchStarted_) displayWhoOuts(-1, false);

    control->setCurrentRoomNumber(int32_t(record->getRoomNumber()));

    // The two room panels exclude each other. A started match shows the desk data and hides the
    // dissolve and invite buttons; before that the waiting panel is up and the buttons appear for
    // the owner alone.
    if (matchStarted_) {
        showNode(desk_.roomBg, false);
        displayGameDatas();
        showNode(desk_.jieSanButton, false);
        showNode(desk_.inviteButton, false);
    } else {
        displayReadyDatas();
        showNode(desk_.deskData, false);
        const bool owner = isOwner();
        showNode(desk_.jieSanButton, owner);
        showNode(desk_.inviteButton, owner);
    }
}

// Fills the panel shown before the first hand. The self-draw multiplier is printed for soft ci and
// left out for hard ci.
void BQT_NetwrokProcessCenter::displayReadyDatas() {
    if (!tableRecord_) return;
    const WeChatBQT_GameTableUserInfo& r = *tableRecord_;
    showNode(desk_.roomBg, true);
    setText(desk_.roomText, std::to_string(r.getRoomNumber()));
    setText(desk_.wanText, honourText(r.getHonourRule()));
    setText(desk_.juShuText, std::to_string(r.getHandsPerMatch()));
    setText(desk_.huText, r.getCiRule() == 1
                              ? format("硬次  杠底 %d  次底 %d", r.getGangBase(), r.getCiBase())
                              : format("软次  杠底 %d  自摸 %d  次底 %d", r.getGangBase(),
                                       r.getSelfDrawMultiplier(), r.getCiBase()));
}

void BQT_NetwrokProcessCenter::displayGameDatas() {
    if (!tableRecord_) return;
    const WeChatBQT_GameTableUserInfo& r = *tableRecord_;
    showNode(desk_.deskData, true);
    setText(desk_.dataRoom, std::to_string(r.getRoomNumber()));
    setText(desk_.dataWan, honourText(r.getHonourRule()));
    // Progress of the match, for example "3 / 8" for three of eight hands.
    setText(desk_.dataFan, format("%d / %d", r.getHandsPlayed(), r.getHandsPerMatch()));
    showNode(desk_.deskHu, true);
    setText(desk_.gNum, std::to_string(r.getGangBase()));
    setText(desk_.zNum, std::to_string(r.getSelfDrawMultiplier()));
    setText(desk_.cNum, std::to_string(r.getCiBase()));
    // Hard ci has no self-draw multiplier: the ci base moves up into its row.
    const bool hard = r.getCiRule() == 1;
    showNode(desk_.zText, !hard);
    // Uses the two stored positions instead of shifting the label from where it stands, so
    // repeated calls do not move it further and a soft-ci record puts it back.
    if (desk_.cText) desk_.cText->setPosition(hard ? zTextPosition_ : cTextPosition_);
}

// --- Seat panels ---

void BQT_NetwrokProcessCenter::displayUserInfo(bool) {
    // Hides all the panels first, so the seat of a player who has left stays empty; occupied seats
    // are shown again below.
    for (BQT_DeskSeatNodes& s : desk_.seats) showNode(s.panel, false);
    if (!tableView_) return;
    for (int chair = 0; chair < kSeats; ++chair) {
        GlobalUserData* user = tableView_->getUserDataWithIndex(uint16_t(chair));
        // Chairs are numbered by the room, while the panels belong to screen positions. The
        // conversion links the two, and an empty chair gets no panel.
        BQT_DeskSeatNodes* s = user ? desk_.seat(convertUserChirdId(uint16_t(chair))) : nullptr;
        if (!s) continue;
        showNode(s->panel, true);
        setText(s->name, BQT_AppData::subTextStringForLenUTF8(user->getAccount(), kSeatNameChars));
        if (tableRecord_)
            setText(s->card, std::to_string(int32_t(tableRecord_->getTotalScore(size_t(chair)))));
    }
}

void BQT_NetwrokProcessCenter::displayUserReady(int chair, bool ready) {
    // Checked before the narrowing cast below, which would turn -1 into 65535.
    if (chair < 0 || chair >= kSeats) return;
    if (BQT_DeskSeatNodes* s = desk_.seat(convertUserChirdId(uint16_t(chair)))) showNode(s->ready, ready);
}

void BQT_NetwrokProcessCenter::displayUserOffline(bool offline, int chair) {
    // A negative chair clears the mark on all seats, whatever the offline argument says.
    if (chair < 0) {
        for (BQT_DeskSeatNodes& s : desk_.seats) showNode(s.offline, false);
        return;
    }
    if (chair >= kSeats) return;
    if (BQT_DeskSeatNodes* s = desk_.seat(convertUserChirdId(uint16_t(chair)))) showNode(s->offline, offline);
}

// Handles a change in a player's record: redraws the seats, fills in a player missing from the
// hand's records, and fetches his avatar anew.
void BQT_NetwrokProcessCenter::currentUserTatus(eng::EventCustom* event) {
    displayUserInfo();
    auto* user = event ? static_cast<GlobalUserData*>(event->getUserData()) : nullptr;
    if (!user) return;
    // After a restore the other players' records arrive after the scene: a seat the rebuild
    // found empty takes its player now, so the round result can name him.
    const uint16_t chair = user->getChairId();
    // The range test stands before the array access, so a user without a valid chair is not looked
    // up in players_.
    if (matchStarted_ && chair < kSeats && !players_[chair].present) {
        rebuildPlayerRecords(false);
        fillPlayerNames();
    }
    requestAvatar(user->getUserId());
}

// Unlike currentUserTatus, this one renews the shared-address list and takes the ready mark off
// the player's seat, without asking for an avatar.
void BQT_NetwrokProcessCenter::currentUserTatus2(eng::EventCustom* event) {
    displayUserInfo();
    displaySameIpData();
    auto* user = event ? static_cast<GlobalUserData*>(event->getUserData()) : nullptr;
    if (user) displayUserReady(user->getChairId(), false);
}

// --- Avatars ---

void BQT_NetwrokProcessCenter::requestAvatar(uint32_t userId) {
    // The old picture has to go before the download starts, or onAvatarDownloaded would find the
    // file and show the outdated face.
    eng::FileUtils::getInstance()->removeFile(LoadWXImg::cachedAvatarPath(userId));
    LoadWXImg::getInstance()->LoadWXIcon(std::to_string(userId), LoadWXImg::kSize);
}

// Takes no user id, so it walks through the seats and loads whichever pictures are on disk by now.
void BQT_NetwrokProcessCenter::onAvatarDownloaded() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (int chair = 0; chair < kSeats; ++chair) {
        BQT_DeskSeatNodes* s = desk_.seat(convertUserChirdId(uint16_t(chair)));
        if (!s || !s->face) continue;
        GlobalUserData* user = tableView_ ? tableView_->getUserDataWithIndex(uint16_t(chair)) : nullptr;
        if (!user) {
            s->face->setVisible(false);
            continue;
        }
        const std::string path = LoadWXImg::cachedAvatarPath(user->getUserId());
        // Not downloaded yet: the seat keeps its present picture until a later call.
        if (!files->isFileExist(path)) continue;
        // Loading a texture can change the node's size to that of the picture, so the size is
        // saved here and put back afterwards.
        const eng::Size size = s->face->getContentSize();
        if (s->face->loadTexture(path)) {
            s->face->setContentSize(size);
            s->face->setVisible(true);
        } else {
            ENG_LOG("图片错误！");
            // Removing a picture that does not load keeps the next pass from trying the same file
            // again.
            files->removeFile(path);
            s->face->setVisible(false);
        }
    }
}

// --- Readiness, room time, room cards ---

void BQT_NetwrokProcessCenter::WeChatRequestSingleBureauReady() {
    tiles_->clearCardLayer(false);
    displayStartCiPai(true, ciTile_);
    requests_->WeChatSingleBureauReady();
}

void BQT_NetwrokProcessCenter::WeChatGameTimeUpdate() {
    session::showCountdown(kRoomTimePromptSeconds);
}

void BQT_NetwrokProcessCenter::WeChatGameUpDataUserRoomCard(
    const eng::RefPtr<WeChatBQT_GameUserProps>& record) {
    // An update for another player is ignored, since the count kept here belongs to the local
    // user.
    if (record && record->getUserId() == LB_User::getInstance()->getUserID())
        LB_User::getInstance()->setRoomCardCount(record->getRoomCardCount());
}

// --- Dissolving ---

void BQT_NetwrokProcessCenter::WeChatOnUserReqDismiss(const eng::RefPtr<WeChatBQT_DismissGameInfo>& record) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!record || !scene) return;
    // Adds the vote to the running scene instead of the table, under a fixed name by which later
    // messages find it. Gives null when no vote screen is installed.
    auto place = [scene](bool buttons) {
        eng::Node* screen = BQT_TableHooks::createVoteScreen(buttons);
        if (screen) scene->addChild(screen, kVoteZOrder, kVoteName);
        return screen;
    };
    // Kind 1 opens a fresh vote with buttons, kind 2 takes the vote away, and kind 0 updates the
    // one on the scene or opens one without buttons. Other kinds change nothing.
    switch (record->getKind()) {
        case 1: {
            // Removes an earlier vote first, so two screens do not share the name and the lookup
            // for kind 0 finds the current one.
            scene->removeChildByName(kVoteName);
            if (eng::Node* screen = place(true)) BQT_TableHooks::loadVoteStatus(screen, record.get());
            break;
        }
        case 2:
            scene->removeChildByName(kVoteName);
            break;
        case 0: {
            eng::Node* screen = scene->getChildByName(kVoteName);
            if (!screen) screen = place(false);
            if (screen) BQT_TableHooks::loadVoteStatus(screen, record.get());
            break;
        }
        default:
            break;
    }
}

void BQT_NetwrokProcessCenter::WeChatOnUserComfirm(bool agree) {
    requests_->WeChatUserDismissComfirm(agree);
}

void BQT_NetwrokProcessCenter::onDissolveButton() {
    showNode(desk_.listBg, false);
    if (gameBegun_) {
        showAlert(kTextGameBegun, "null");
        return;
    }
    // Nothing is sent to the room from here; the question carries kEventDissolve as its event.
    showQuestion(kTextOwnerDissolve, kEventDissolve);
}

void BQT_NetwrokProcessCenter::onLeaveEntry() {
    showNode(desk_.listBg, false);
    if (gameBegun_) {
        showAlert(kTextGameBegun, "null");
        return;
    }
    // The choice between leaving, dissolving and asking for a dismissal is made there, from the
    // match state and the owner.
    WeChatGameLeaveGame();
}

// --- Table system messages ---

void BQT_NetwrokProcessCenter::tabaleSystemMessage(eng::EventCustom* event) {
    // A plain pointer is enough because the message is handled before this call returns.
    auto* message = BQT_recordOf<BQT_GameMessage>(event);
    if (!message) return;
    ENG_LOG("消息类型:%d", message->getType());
    WeChatGameTableSystemMessage(message);
}

void BQT_NetwrokProcessCenter::WeChatGameTableSystemMessage(BQT_GameMessage* message) {
    const uint16_t type = message->getType();
    const std::string& text = message->getText();
    // Tested before the alert bit, since a dissolved room has both set and would otherwise be
    // shown as a plain alert on a table that stays open.
    if (type & kRoomClosed) {
        session::closeCountdown();
        if (tableView_) tableView_->setLeaving(true);
        requests_->closeRoomConnection();
        // An owner whose room was dissolved goes straight to the lobby without an alert. The type
        // must match exactly and the text must contain the dissolved phrase; all other closings
        // show their text and then lead to the lobby.
        if (type == kRoomDissolved && text.find(kTextRoomDissolved) != std::string::npos && isOwner()) {
            if (eng::Scene* loader = BQT_SceneLoader::create(SCENE_POP_TO_LOBBY))
                eng::Director::getInstance()->replaceScene(loader);
        } else {
            showAlert(text, "popToLobby");
        }
    } else if (type & kShowAsAlert) {
        showAlert(text, "null");
    }
    // Informational messages (welcome, watchers) are not shown.
}

// --- Addresses ---

void BQT_NetwrokProcessCenter::displaySameIpData() {
    showNode(desk_.sameIp, false);
    if (matchStarted_ || !tableView_) return;
    std::array<GlobalUserData*, kSeats> users{};
    for (int chair = 0; chair < kSeats; ++chair)
        users[chair] = tableView_->getUserDataWithIndex(uint16_t(chair));
    bool any = false;
    for (int n = 0; n < kSeats; ++n) {
        bool shared = false;
        // The users[n] test in the loop condition skips the whole comparison for an empty chair.
        for (int other = 0; users[n] && other < kSeats; ++other)
            if (other != n && users[other] && users[other]->getAddress() == users[n]->getAddress())
                shared = true;
        setText(desk_.sameIpName[n],
                shared ? BQT_AppData::subTextStringForLenUTF8(users[n]->getAccount(), kSeatNameChars) : "");
        setText(desk_.sameIpText[n], shared ? users[n]->getAddressText() : "");
        any = any || shared;
    }
    showNode(desk_.sameIp, any);
}

// A press shows the local player's address panel, and the release hides it after kIpPanelSeconds.
void BQT_NetwrokProcessCenter::displaySelfIp(bool show) {
    BQT_DeskIpPanel* panel = desk_.ipPanel(1);
    if (!panel || !panel->panel) return;
    const std::string key = "hideIp1";
    // Cancels a hide still pending from the last release; otherwise a quick second press would
    // have its panel closed by the older timer.
    unschedule(key);
    if (!show) {
        scheduleOnce([panel](float) { panel->panel->setVisible(false); }, kIpPanelSeconds, key);
        return;
    }
    GlobalUserData* user = tableView_ ? tableView_->getUserDataWithIndex(uint16_t(ownChair_)) : nullptr;
    if (!user) return;
    showNode(desk_.clickIp, true);
    setText(panel->name, BQT_AppData::subTextStringForLenUTF8(user->getAccount(), 7));
    setText(panel->id, "ID:" + std::to_string(user->getGameId()));
    setText(panel->ip, "IP:" + user->getAddressText());
    panel->panel->setVisible(true);
}

// Does for the other seats what displaySelfIp does for position 1, all of them together.
void BQT_NetwrokProcessCenter::displayUserIp(bool show) {
    for (int chair = 0; chair < kSeats; ++chair) {
        const int position = convertUserChirdId(uint16_t(chair));
        BQT_DeskIpPanel* panel = position == 1 ? nullptr : desk_.ipPanel(position);
        if (!panel || !panel->panel) continue;
        // One key per screen position, such as "hideIp2", so cancelling the timer of one panel
        // leaves those of the others running.
        const std::string key = "hideIp" + std::to_string(position);
        unschedule(key);
        if (!show) {
            scheduleOnce([panel](float) { panel->panel->setVisible(false); }, kIpPanelSeconds, key);
            continue;
        }
        GlobalUserData* user = tableView_ ? tableView_->getUserDataWithIndex(uint16_t(chair)) : nullptr;
        // An empty chair has nothing to show, and its panel is left as it is.
        if (!user) continue;
        showNode(desk_.clickIp, true);
        setText(panel->name, BQT_AppData::subTextStringForLenUTF8(user->getAccount(), 7));
        setText(panel->id, "ID:" + std::to_string(user->getGameId()));
        setText(panel->ip, "IP:" + user->getAddressText());
        panel->panel->setVisible(true);
    }
}

// Taps on avatars count once the match has started. Position 1 is the local player; a tap on
// another avatar opens the panels of all the other seated players, not just the one touched.
void BQT_NetwrokProcessCenter::clickheadEvent(int position, bool pressed) {
    if (!matchStarted_) return;
    if (position == 1)
        displaySelfIp(pressed);
    else
        displayUserIp(pressed);
}
