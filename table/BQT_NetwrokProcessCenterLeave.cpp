// The connection and the ways out: the silence watchdog, drops and connect failures, the back key
// and the back action, leaving through the settings list, and a hand that ended while away.

#include "app/sound/PlaySound.h"
#include "app/ui/CommonMethod.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "net/BQT_SocketTimer.h"
#include "session/BQT_AppData.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_TableViewLayer.h"
#include "table/TablePushToTalk.h"

// Runs once per frame and handles push-to-talk, a reconnect that is waiting its turn, and the
// silence count.
void BQT_NetwrokProcessCenter::update(float dt) {
    if (pushToTalk_) pushToTalk_->update(dt);
    if (reconnectPending_) {
        reconnectWait_ += dt;
        if (reconnectWait_ >= kWatchdogReconnectDelay) {
            reconnectPending_ = false;
            reconnectWait_ = 0;
            requests_->socketReconnet();
        }
    }
    // Read bytes reset the timer on the network thread; silence lets it grow here.
    const float silent = g_fSocketTimer.fetch_add(dt) + dt;
    if (silent < kSilenceSeconds) return;
    // Cleared before acting, so the next frame does not trigger again and a new full period has to
    // pass.
    g_fSocketTimer = 0;
    if (!requests_->hasConnection()) return;
    if (inPlay_) {
        ENG_LOG("no message for %.0f s during the hand: reconnecting", double(kSilenceSeconds));
        // A quiet close raises no drop event, so serverDroped does not start a second reconnect
        // beside the one scheduled here.
        requests_->disConnection();
        CommonMethod::addWaitingLayer(0);
        reconnectPending_ = true;
        reconnectWait_ = 0;
        return;
    }
    // WeChatBackGame turns this notice into the server-gone alert, provided the match has not
    // started and a room record exists.
    if (isPrivateRoom()) BQT_AppData::getInstance()->serverDroppedNotice = true;
    backGame();
}

void BQT_NetwrokProcessCenter::serverDroped(eng::EventCustom*) {
    if (inPlay_) {
        // The first drop during a hand tries to reconnect; a further one, with the flag still set,
        // goes to the time-out.
        if (!reconnectTried_) {
            reconnectTried_ = true;
            requests_->socketReconnet();
        } else {
            requests_->socketReconnetTimeOut();
        }
        return;
    }
    if (tableView_) tableView_->setLeaving(true);
    stopAllActions();
    scheduleOnce([this](float) { showAlert(kTextDropped, "closeGame"); }, kAlertDelay, "droppedAlert");
}

void BQT_NetwrokProcessCenter::SocketConnectError(eng::EventCustom*) {
    scheduleOnce([this](float) { showAlert(kTextConnectFailed, "closeGame"); }, kAlertDelay,
                 "connectErrorAlert");
}

void BQT_NetwrokProcessCenter::onBackKey() {
    playButtonEffect(1);
    BQT_AppData* app = BQT_AppData::getInstance();
    // With a dialog open, the key press is used up by clearing the flag and does not reach the
    // back action.
    if (app->dialogOpen) {
        app->dialogOpen = false;
        return;
    }
    backGame();
}

void BQT_NetwrokProcessCenter::backGame() {
    if (isPrivateRoom()) WeChatBackGame();
}

// The order of the cases matters: a finished match leaves at once, a running one refuses, and the
// room record is tested before isOwner is asked.
void BQT_NetwrokProcessCenter::WeChatBackGame() {
    BQT_AppData* app = BQT_AppData::getInstance();
    if (matchOver_) {
        if (tableView_) tableView_->setLeaving(true);
        stopAllActions();
        requests_->sendStandupPacket();
        ReplaceToLobby();
    } else if (matchStarted_) {
        showAlert(kTextNoLeaveInGame, "null");
    } else if (!tableRecord_) {
        return;
    } else if (app->serverDroppedNotice) {
        // Cleared as it is shown, so the next back press gets the ordinary answer.
        app->serverDroppedNotice = false;
        showAlert(kTextServerGone, "closeGame");
    } else if (isOwner()) {
        showAlert(kTextOwnerDissolveFirst, "null");
    } else {
        showAlert(kTextUseSettings, "null");
    }
}

void BQT_NetwrokProcessCenter::ReplaceToLobby() {
    // The standing-up answer may ask again while the pop is still pending.
    if (leavingToLobby_) return;
    leavingToLobby_ = true;
    CommonMethod::removeWaitingLayer();
    eng::Director::getInstance()->popScene();
}

void BQT_NetwrokProcessCenter::WeChatGameLeaveGame() {
    if (matchOver_) {
        backGame();
        return;
    }
    if (!tableRecord_) return;
    // Leaving a started match needs a dismiss request to the room. Before that, the owner is asked
    // about dissolving and a guest about leaving.
    if (matchStarted_)
        requests_->WeChatReqDismissGame();
    else if (isOwner())
        showQuestion(kTextOwnerDissolve, kEventDissolve);
    else
        showQuestion(kTextLeaveRoom, kEventQuitNotStarted);
}

void BQT_NetwrokProcessCenter::userStatusResetToSit() {
    // Once the hand is marked as ended, repeated calls ask nothing more.
    if (!inPlay_ || handEnded_) return;
    showQuestion(kTextHandOver, "closeGame");
    inPlay_ = false;
    handEnded_ = true;
}

void BQT_NetwrokProcessCenter::OnEnterForegroundGameEnd() {
    showAlert(kTextHandOver, "closeGame");
    inPlay_ = false;
    handEnded_ = true;
}
