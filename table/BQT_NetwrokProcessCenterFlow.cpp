// The hand: idle scene, game start, draws, discards, claim prompts and results, the hand's end with
// its sounds and result, and the restores of a running hand and of the table between hands.

#include "account/GlobalUserData.h"
#include "app/sound/PlaySound.h"
#include "app/ui/CommonMethod.h"
#include "engine/Log.h"
#include "engine/ui/Widget.h"
#include "room/records/BQT_SceneRecords.h"
#include "room/wire/RoomCommands.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "voice/YVTool.h"

namespace {

// As the provider of a finished hand, this value marks a drawn hand in gameEndEvent.
constexpr uint16_t kNoChair = room::wire::INVALID_CHAIR;
constexpr uint16_t kGangBit = room::wire::WIK_GANG;
constexpr int kDrawnHandAnima = 5;

// The event's record, held for as long as the handler needs it.
template <class R>
eng::RefPtr<R> take(eng::EventCustom* event) {
    // A handler whose event carries no record gets a null reference, hence the checks after each
    // take. The counted reference also lets queued and delayed lambdas keep the record after the
    // event itself is gone.
    return eng::makeRef(BQT_recordOf<R>(event));
}

}  // namespace

// The waiting layer goes away for every room type, but the rest applies to private rooms.
// Readiness is sent even when the event held no record; the base value then keeps its earlier
// figure.
void BQT_NetwrokProcessCenter::gameSceneOfStatusFree(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameStatusFree> record = take<BQT_GameStatusFree>(event);
    CommonMethod::removeWaitingLayer();
    if (!isPrivateRoom()) return;
    if (record) baseValue_ = record->getBaseValue();
    // The waiting display belongs to the time before the first hand. Between hands the played
    // count is above zero and the display is left alone.
    if (!tableRecord_ || tableRecord_->getHandsPlayed() == 0) displayUserWaiting(true);
    requests_->SendUserReady();
}

// Works in two stages: the table's own state and screens change first, with or without a record,
// and then the dice, deal, player records and banker mark are taken from the record.
void BQT_NetwrokProcessCenter::gameStartEvent(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameStartInfo> record = take<BQT_GameStartInfo>(event);
    gameBegun_ = false;
    displayGameStart();
    displayStartCiPai(true, ciTile_);
    // Limits the vibration to the first hand of a match, when the played count reads 1.
    if (tableRecord_ && tableRecord_->getHandsPlayed() == 1) BQT_TableHooks::vibrate(kStartVibrateMs);

    if (isPrivateRoom()) {
        matchStarted_ = true;
        if (desk_.jieSanButton) desk_.jieSanButton->setVisible(false);
        if (desk_.inviteButton) desk_.inviteButton->setVisible(false);
        tiles_->clearCardLayer(false);
        displayWhoOuts(-1, true);
        // Besides clearing the view, this matters to gameEndEvent, which takes a child of this
        // name as a sign that a result is already on the table and then skips the sounds and the
        // delay.
        removeChildByName(kRoundResultName);
        fillPlayerNames();
    }

    // The tile layer lets the room messages flow again once the deal is over.
    BQT_AppData::getInstance()->setMessageHold(true);
    // sendCardEvent drops draws while this is false, and showGameEnd refuses to open while it is
    // true, so a result still waiting from the last hand cannot cover the new one.
    inPlay_ = true;
    displayUserWaiting(false);
    PlaySoundById(7, false, ownGender());
    if (!record) return;

    const bool honours = WeChatBQT_GameControl::getInstance()->getCreateTableRule().honour == 1;
    // The honour rule picks the starting figure: 135 when it is 1, otherwise 107. The restores
    // show the record's left count less one in the same place.
    displayLeastCard(honours ? 135 : 107, true);
    ENG_LOG("刷新初始牌数");
    displaySameIpData();

    // The record counts die faces from zero, so a stored 0 is shown as 1 and a stored 5 as 6. The
    // delayed lambda copies the two numbers and does not need the record.
    const int dieA = record->getSiceFirst() + 1, dieB = record->getSiceSecond() + 1;
    runLater(kDiceDelay, [this, dieA, dieB] { displaySiceAnima(dieA, dieB); });

    tiles_->gameStartByInfo(record.get());

    rebuildPlayerRecords(true);
    displayUserInfo();
    displayUserZhuang(true, record->getBankerUser());
}

// The tile work joins the queue behind earlier animations, while the turn marker moves at once. A
// draw that arrives outside a running hand is dropped.
void BQT_NetwrokProcessCenter::sendCardEvent(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameSendCard> record = take<BQT_GameSendCard>(event);
    if (!record || !inPlay_) return;
    queueTileWork([this, record] { tiles_->gameSendCard(record.get()); });
    displayWhoOuts(record->getCurrentUser(), true);
}

// The sound plays immediately and the tile follows in queue order. The marker gets -1 instead of a
// chair because the next turn is known only when a draw or a claim result names its user.
void BQT_NetwrokProcessCenter::outCardEvent(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameOutCard> record = take<BQT_GameOutCard>(event);
    if (!record) return;
    PlaySoundById(20, false, genderOfChair(record->getOutCardUser()));
    queueTileWork([this, record] { tiles_->gameOutCard(record.get()); });
    displayWhoOuts(-1, true);
}

// Prepares the claim prompt for the local player. A zero mask offers nothing, so no prompt is
// queued and the turn marker stays as it was.
void BQT_NetwrokProcessCenter::operateNofifyEvent(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameOperateNotify> record = take<BQT_GameOperateNotify>(event);
    if (!record || record->getMask() == 0) return;
    // The prompt reads its gang choices from a list in the record. With the gang bit set, the list
    // gets one entry, the tile just offered; without it the count is set to zero so that no entry
    // counts as a choice.
    if (record->getMask() & kGangBit) {
        record->setGangCount(1);
        record->setGangCard(0, record->getOperateNotifyCard());
    } else {
        record->setGangCount(0);
    }
    ENG_LOG("其他人出牌，显示操作");
    queueTileWork([this, record] { tiles_->gameOperateNotify(record.get()); });
    displayWhoOuts(-1, true);
}

void BQT_NetwrokProcessCenter::operateResultEvent(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameOperateResult> record = take<BQT_GameOperateResult>(event);
    if (!record) return;
    // Runs straight away for every claim, even when showing the claim itself has to wait in the
    // queue below.
    tiles_->updateOutCardList(record->getOperateCard());
    // The local player's own claim shows at once; the others wait for the tile work before them.
    if (record->getUser() == ownChair_)
        tiles_->gameOperateResult(record.get());
    else
        queueTileWork([this, record] { tiles_->gameOperateResult(record.get()); });
    displayWhoOuts(record->getUser(), true);
}

// Closes the hand in a fixed order: keep the record, clear the playing state, decide whether the
// match is over, show the hands, then open the result at once or after a delay.
void BQT_NetwrokProcessCenter::gameEndEvent(eng::EventCustom* event) {
    eng::RefPtr<BQT_GameEndInfo> record = take<BQT_GameEndInfo>(event);
    if (!record) return;
    // The result screen may open after kRoundResultDelay, long after this handler returns, so the
    // table holds the record itself.
    endRecord_ = record;
    tiles_->onUserForceQuite();
    inPlay_ = false;
    handEnded_ = true;

    const bool privateRoom = isPrivateRoom();
    // The match is over when the played count reaches the agreed count, for example 8 of 8, or
    // when the room record says the room has ended. matchOver_ then lets the back action leave the
    // table without an alert.
    if (privateRoom && tableRecord_ &&
        (tableRecord_->getHandsPlayed() == tableRecord_->getHandsPerMatch() ||
         tableRecord_->getRoomEnded())) {
        session::closeAlert();
        matchOver_ = true;
    }

    tiles_->hidePrompt();
    tiles_->showUserCardAfterGameEnd(record.get());

    const bool drawn = record->getProvideUser() == kNoChair;
    // With a result screen already on the table, the new result replaces the wait: no end sounds
    // and no delay. Otherwise the delay leaves time for the sounds and the drawn-hand animation.
    if (privateRoom && getChildByName(kRoundResultName)) {
        if (drawn) displayAnima(kDrawnHandAnima, uint16_t(ownChair_));
        showGameEnd();
    } else {
        playGameEndSound(record.get());
        if (drawn) displayAnima(kDrawnHandAnima, uint16_t(ownChair_));
        runLater(kRoundResultDelay, [this] { showGameEnd(); });
        if (drawn) PlaySoundById(6, false, ownGender());
    }
    displayUserZhuang(false, -1);
    displayWhoOuts(-1, true);
}

// Checks the state again because it can run from a timer: if a new hand began during the delay,
// inPlay_ is true and nothing opens.
void BQT_NetwrokProcessCenter::showGameEnd() {
    if (!isPrivateRoom() || inPlay_ || !endRecord_) return;
    BQT_TableHooks::showRoundResult(this, endRecord_.get());
}

// Goes through the chairs and plays one sound for each whose win kind is not zero, in the voice of
// that player, so several winners of one hand are all heard.
void BQT_NetwrokProcessCenter::playGameEndSound(const BQT_GameEndInfo* end) {
    const uint16_t provider = end->getProvideUser();
    for (int chair = 0; chair < kSeats; ++chair) {
        const uint32_t kind = end->dwChiHuKindFun()[size_t(chair)];
        if (kind == 0) continue;
        int sound = 0;
        // A winner who took another player's tile gets sound 11 whatever the kind. For a winner
        // who provided the tile himself, the order of the tests decides: kind 0x5000 has both
        // 0x4000 and 0x1000 set and gives sound 10, since 0x4000 is tested first.
        if (chair != provider)
            sound = 11;
        else if (kind & 0x4000)
            sound = 10;
        else if (kind & 0x1000)
            sound = 12;
        else if (kind & 0x2000)
            sound = 11;
        else if (kind & 0x7)
            sound = 13;
        // A self-provided win with none of the tested bits, such as kind 0x8, leaves the number at
        // zero and stays silent.
        if (sound) PlaySoundById(sound, false, genderOfChair(chair));
    }
}

// --- Restores after a reconnect ---

void BQT_NetwrokProcessCenter::gamePlayUnderUserOffLine(eng::EventCustom* event) {
    // Rebuilds a running hand from one status record: flags and players first, then the tiles, and
    // last the claim prompt, which needs the restored tiles under it.
    eng::RefPtr<BQT_GameStatusPlay> record = take<BQT_GameStatusPlay>(event);
    if (!record) return;
    inPlay_ = true;
    matchStarted_ = true;
    matchOver_ = false;

    rebuildPlayerRecords(false);
    if (isPrivateRoom()) fillPlayerNames();

    if (YVSDK::YVTool::getInstance()->isLoginSuccess()) displayAudioBtn(true);
    displayUserZhuang(true, record->getBankerUser());
    displayStartCiPai(false, record->getCiCard());
    displayLeastCard(record->getLeftCardCount() - 1, true);
    ENG_LOG("断线回来显示剩余牌数%d", record->getLeftCardCount() - 1);
    displayUserInfo();

    tiles_->recoverySceneUnderUserOffLine(record.get());
    displayWhoOuts(record->getCurrentUser(), true);

    const uint16_t mask = record->getActionMask();
    // The action mask picks one of three paths: zero removes a prompt left from before the drop,
    // the local player's own turn in a private room goes to the gang check, and the rest shows a
    // claim prompt.
    if (mask == 0) {
        if (tiles_->isPromptShowing()) tiles_->hidePrompt();
    } else if (isPrivateRoom() && record->getCurrentUser() == ownChair_) {
        tiles_->gamePlayOffLineTestGangCard(mask, record->getActionCard(), record->getNeedGangCi(),
                                            record->getExtraFlags());
    } else {
        // Builds the same kind of record that a live claim event carries, so the restored prompt
        // runs through the same gameOperateNotify. The gang entry is filled as in
        // operateNofifyEvent.
        eng::RefPtr<BQT_GameOperateNotify> prompt =
            eng::RefPtr<BQT_GameOperateNotify>::adopt(BQT_GameOperateNotify::createWithNoAutoRelease());
        prompt->setOperateNotifyCard(record->getActionCard());
        prompt->setMask(mask);
        prompt->setExtraFlags(record->getExtraFlags());
        prompt->setNeedGangCi(record->getNeedGangCi());
        if (mask & kGangBit) {
            prompt->setGangCount(1);
            prompt->setGangCard(0, record->getActionCard());
        }
        ENG_LOG("掉线显示操作");
        // The lambda holds a reference, which keeps the new record alive until the delay has
        // passed.
        runLater(kRestorePromptDelay, [this, prompt] { tiles_->gameOperateNotify(prompt.get()); });
    }

    baseValue_ = record->getBaseValue();
    BQT_AppData::getInstance()->baseValue = baseValue_;
    displayUserInfo();
    CommonMethod::removeWaitingLayer();
    BQT_AppData::getInstance()->connectionLost = false;
}

// Restores the table between two hands. The match counts as started but no hand is in play, so
// late draws are dropped and the back action still refuses to leave until the match is over.
void BQT_NetwrokProcessCenter::WeChatGameEndScene(const eng::RefPtr<WeChatBQT_GameStatusEnd>& record) {
    if (!record) return;
    inPlay_ = false;
    handEnded_ = true;
    matchStarted_ = true;
    tiles_->onWeChatGameEndScene(record.get());
    rebuildPlayerRecords(false);
    tiles_->hidePrompt();
    baseValue_ = record->getBaseValue();
    displayUserZhuang(false, -1);
    if (isPrivateRoom()) fillPlayerNames();
    displayStartCiPai(false, record->getCiCard());
    displayLeastCard(record->getLeftCardCount() - 1, true);
    displayUserInfo();
    CommonMethod::removeWaitingLayer();
    BQT_AppData::getInstance()->connectionLost = false;
}
