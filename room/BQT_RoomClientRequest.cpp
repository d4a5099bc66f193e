// Connection management of the room request object, its listeners and the notices it forwards.

#include "room/BQT_RoomClientRequest.h"

#include <algorithm>

#include "account/GlobalUserData.h"
#include "app/ui/CommonMethod.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "net/BQT_SocketDataWrapper.h"
#include "room/BQT_RoomClientResponse.h"
#include "room/BQT_TableMessageRoutes.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/wire/RoomCommands.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"

namespace {

// The single instance: null until the first GetInstance and again after destroyInstance, after
// which another GetInstance builds a new one.
BQT_RoomClientRequest* g_request = nullptr;
// While this is empty, openConnection makes a BQT_SocketDataWrapper itself. It is consulted at
// each opening, so a change affects the next connection, not the one in use.
BQT_RoomClientRequest::ConnectionFactory g_factory;

const char* const kTimeOutKey = "socketReconnetTimeOut";
const char* const kTimeOutAlertKey = "timeOutAlert";
// One key for both delayed replacements, so that the later request replaces the earlier one.
const char* const kReplaceKey = "replaceConnection";

template <class R>
R* recordOf(eng::EventCustom* event) {
    return BQT_recordOf<R>(event);
}

}  // namespace

BQT_RoomClientRequest* BQT_RoomClientRequest::GetInstance() {
    if (!g_request) {
        // The pointer is set before the setup runs, so a GetInstance call made during the setup
        // gets this object instead of building a second one.
        g_request = new BQT_RoomClientRequest;
        g_request->initRoomRequest();
    }
    return g_request;
}

void BQT_RoomClientRequest::destroyInstance() {
    if (!g_request) return;
    BQT_RoomClientRequest* r = g_request;
    // Cleared before the teardown, so that GetInstance can no longer hand out the object being
    // destroyed. No scene holds this node, so its exit and cleanup are called by hand, matching
    // the onEnter in initRoomRequest.
    g_request = nullptr;
    r->onExit();
    r->cleanup();
    r->release();
}

void BQT_RoomClientRequest::setConnectionFactory(ConnectionFactory factory) {
    g_factory = std::move(factory);
}

void BQT_RoomClientRequest::initRoomRequest() {
    init();
    // Off the stage, but entered: its actions and timers run without a scene.
    onEnter();
    addListener("EVENT_TABLE_STATUS", &BQT_RoomClientRequest::updateTableStatus);
    addListener("EVENT_LOGON_ERROR", &BQT_RoomClientRequest::willDislogonError);
    addListener("EVENT_SIT_FAILED", &BQT_RoomClientRequest::userSitFailed);
    addListener("EVENT_SERVER_DidConnection", &BQT_RoomClientRequest::serverConnectSuccess);
    addListener("EVENT_Disconnection", &BQT_RoomClientRequest::serverConnectError);
}

// The listeners go first, because they call into this object. The response's back pointer is
// cleared only if it still names this object, since another request may have taken its place.
BQT_RoomClientRequest::~BQT_RoomClientRequest() {
    removeEventListener();
    releaseConnection();
    BQT_RoomClientResponse* response = BQT_RoomClientResponse::GetInstance();
    if (response->getRequest() == this) response->setRequest(nullptr);
}

void BQT_RoomClientRequest::addListener(const char* name,
                                        void (BQT_RoomClientRequest::*handler)(eng::EventCustom*)) {
    // The lambda holds a bare this, so the listener must be removed before the object dies;
    // listeners_ keeps it for that removal.
    eng::EventListenerCustom* l = eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        name, [this, handler](eng::EventCustom* e) { (this->*handler)(e); });
    listeners_.emplace_back(l);
}

void BQT_RoomClientRequest::removeEventListener() {
    // peekInstance is asked so that a late teardown does not need a director; without one only the
    // list is emptied.
    if (eng::Director* d = eng::Director::peekInstance())
        for (auto& l : listeners_) d->getEventDispatcher()->removeEventListener(l.get());
    listeners_.clear();
}

// --- Connection management ---

void BQT_RoomClientRequest::setRoomIP(const std::string& host, int port) {
    host_ = host.substr(0, std::min(host.size(), kMaxHostLength));
    port_ = port;
    CommonMethod::addWaitingLayer(0);
    ENG_LOG("port=%d,ip=%s", port_, host_.c_str());
    // Drops a replacement still waiting, whether from here or from socketReconnet, so that it
    // cannot open a connection besides the one requested now.
    unschedule(kReplaceKey);
    if (connection_) {
        // The old connection is closed at once but stays in connection_ until openConnection
        // releases it after the delay. Host and port are read when the timer fires, so the latest
        // address is used.
        connection_->disConnection();
        scheduleOnce([this](float) { openConnection(); }, kReplaceDelay, kReplaceKey);
    } else {
        openConnection();
    }
}

void BQT_RoomClientRequest::openConnection() {
    releaseConnection();
    ENG_LOG("conneting room %s  port:%d", host_.c_str(), port_);
    connection_ = g_factory ? g_factory(host_.c_str(), port_)
                            : BQT_SocketDataWrapper::createWithNoAutoRelease(host_.c_str(), port_);
    if (!connection_) return;
    BQT_RoomClientResponse* response = BQT_RoomClientResponse::GetInstance();
    // The response is tied to this object and set as delegate before connect, so that it is in
    // place for whatever the attempt brings.
    response->setRequest(this);
    connection_->setResponseDelegate(response);
    connect();
}

void BQT_RoomClientRequest::releaseConnection() {
    if (!connection_) return;
    BQT_SocketDataWrapper* old = connection_;
    // The member is cleared before the old connection is closed, so a call that comes back here
    // during the closing finds nothing to release a second time. The delegate is detached before
    // our reference is given up.
    connection_ = nullptr;
    old->disConnection();
    old->setResponseDelegate(nullptr);
    old->release();
}

void BQT_RoomClientRequest::connect() {
    // A new attempt gets the whole 10 seconds, whatever an earlier one left scheduled.
    unschedule(kTimeOutKey);
    // The clock is armed before the attempt. serverConnectSuccess and serverConnectError stop it;
    // otherwise socketReconnetTimeOut runs.
    scheduleOnce([this](float) { socketReconnetTimeOut(); }, kConnectTimeOut, kTimeOutKey);
    timeOutClock_ = 1;
    if (connection_ && connection_->isAlive()) connection_->connect();
}

// Reconnects to the address already stored: closes now and opens after kReconnectDelay. Repeated
// calls restart the delay, as they share one timer key.
void BQT_RoomClientRequest::socketReconnet() {
    ENG_LOG("BQT_RoomClientRequest::socketReconnet");
    if (connection_) connection_->disConnection();
    unschedule(kReplaceKey);
    scheduleOnce([this](float) { doReconnect(); }, kReconnectDelay, kReplaceKey);
}

void BQT_RoomClientRequest::doReconnect() {
    releaseConnection();
    ENG_LOG("reconneting room %s  port:%d", host_.c_str(), port_);
    openConnection();
}

void BQT_RoomClientRequest::stopTimeOutClock() {
    timeOutClock_ = 0;
    unschedule(kTimeOutKey);
}

void BQT_RoomClientRequest::socketReconnetTimeOut() {
    // The flag lets a time-out count once per attempt; after stopTimeOutClock a further call does
    // nothing.
    if (!timeOutClock_) return;
    stopTimeOutClock();
    scheduleOnce([this](float) { showOneButtonAlert(kTimeOutText, "closeGame"); }, kTimeOutAlertDelay,
                 kTimeOutAlertKey);
}

void BQT_RoomClientRequest::disConnection() {
    if (connection_) connection_->disConnection();
}

void BQT_RoomClientRequest::testClose() {
    if (connection_) connection_->testClose();
}

// False without a connection, in which case nothing is queued for later; otherwise the
// connection's own result.
bool BQT_RoomClientRequest::SendData(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length) {
    if (!connection_) return false;
    return connection_->SendData(mainCmd, subCmd, body, length);
}

void BQT_RoomClientRequest::showOneButtonAlert(const std::string& text, const std::string& action) {
    session::showAlert(text, action);
}

// --- Listeners ---

void BQT_RoomClientRequest::serverConnectSuccess(eng::EventCustom*) {
    BQT_AppData* app = BQT_AppData::getInstance();
    // A reconnect takes precedence over the entry mode and logs on again. Otherwise mode 1 sends
    // the room message with 0 and mode 2 with the id of the table to join; other modes send
    // nothing.
    if (app->reconnect) {
        SendLogonPacket();
    } else if (app->entryMode == 1) {
        WeChatSendGetRoomMessage(0);
    } else if (app->entryMode == 2) {
        WeChatSendGetRoomMessage(WeChatBQT_GameControl::getInstance()->getJoinGameTableId());
    }
    stopTimeOutClock();
    if (BQT_TableMessageRoutes* table = BQT_TableMessageRoutes::current()) table->serverReConnectSuccese();
}

void BQT_RoomClientRequest::serverConnectError(eng::EventCustom*) {
    stopTimeOutClock();
}

void BQT_RoomClientRequest::willDislogonError(eng::EventCustom* event) {
    // The cast is unchecked, so whoever dispatches EVENT_LOGON_ERROR must pass a
    // BQT_LogonErrorInfo as user data.
    const auto* info = event ? static_cast<const BQT_LogonErrorInfo*>(event->getUserData()) : nullptr;
    if (!info || !delegate_) return;
    ENG_LOG("%s", info->text.c_str());
    // Codes below the limit are plain errors that end in "closeGame"; from the limit upwards the
    // code doubles as a server id.
    if (info->errorCode < room::wire::LOGON_ERROR_RELOGON_MIN) {
        showOneButtonAlert(info->text, "closeGame");
        return;
    }
    // The code names the server the user must log on to; the room view reconnects there.
    BQT_AppData::getInstance()->relogonServerId = static_cast<uint16_t>(info->errorCode);
    showOneButtonAlert(info->text, "GAME_RELOGON");
}

void BQT_RoomClientRequest::updateTableStatus(eng::EventCustom* event) {
    Sundry::TableStatusInfo* info = recordOf<Sundry::TableStatusInfo>(event);
    if (info && delegate_) delegate_->updateTableLock(info->getLock(), info->getStatus(), info->getTableId());
}

void BQT_RoomClientRequest::userSitFailed(eng::EventCustom* event) {
    // The reference is held here so that the record outlives the delegate call, and the delegate
    // can keep it by copying the pointer.
    const eng::RefPtr<BQT_GameSitFailed> record = eng::makeRef(recordOf<BQT_GameSitFailed>(event));
    if (record && delegate_) delegate_->userSitFailed(record);
}

// --- Notices from the dispatcher ---

void BQT_RoomClientRequest::tableListInfo(const BQT_TableStatusList& tables) {
    if (delegate_) delegate_->getTableListInfo(tables);
}

void BQT_RoomClientRequest::userComeToRoom(eng::EventCustom* event) {
    const eng::RefPtr<GlobalUserData> user = eng::makeRef(recordOf<GlobalUserData>(event));
    if (user && delegate_) delegate_->userComeToRoom(user);
}

void BQT_RoomClientRequest::updateUserStatus(eng::EventCustom* event) {
    const eng::RefPtr<BQT_GameUserStatus> status = eng::makeRef(recordOf<BQT_GameUserStatus>(event));
    if (!status) return;
    // The delegate gets the four plain values, not the record, so it has no reference to look
    // after.
    if (delegate_)
        delegate_->updateUserStatusByID(status->getUserId(), status->getTableId(), status->getChairId(),
                                        status->getStatus());
}

void BQT_RoomClientRequest::updateUserScore(eng::EventCustom* event) {
    const eng::RefPtr<GlobalUserData> user = eng::makeRef(recordOf<GlobalUserData>(event));
    if (user && delegate_) delegate_->updateUserScore(user);
}
