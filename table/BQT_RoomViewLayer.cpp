/*
 * Keeps the room's users and turns server reports and app events into changes of seats, scene and
 * connection. An arriving user is stored in users_ and seated through tableView_; the local user's
 * data is also copied to LB_User and, without a table, leads to creating or joining a room. Later
 * status reports change the same stored records and tell the running table, if there is one. Once
 * the local user is seated, changeToGameScene opens the table scene. Users, server and logon info
 * are raw pointers held by manual retain and release.
 */
#include "table/BQT_RoomViewLayer.h"

#include "account/GlobalUserData.h"
#include "account/LB_User.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "plaza/records/GameServerInfo.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/records/BQT_ServerRecords.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_TableViewLayer.h"

namespace {
BQT_RoomViewLayer* g_roomView = nullptr;
// Marks a missing table and a missing chair alike.
constexpr uint16_t kNoTable = 0xFFFF;

void alert(const std::string& text, const std::string& action) {
    session::showAlert(text, action);
}

bool isLocalUser(uint32_t userId) {
    return LB_User::getInstance()->getUserID() == userId;
}
}  // namespace

BQT_RoomViewLayer* BQT_RoomViewLayer::GetInstance() {
    return g_roomView;
}

// The view returned carries two references, one for the caller and one for the instance slot.
// destroyInstance gives back just the slot's, so the caller must still release its own.
BQT_RoomViewLayer* BQT_RoomViewLayer::createWithNoAutoRelease() {
    auto* v = new BQT_RoomViewLayer;
    v->init();
    v->onEnter();  // timers and actions run off stage
    // If this release destroys the old view, its destructor clears the slot, which is why the new
    // pointer is stored afterwards.
    if (g_roomView) g_roomView->release();
    g_roomView = v;
    v->retain();  // the instance slot holds a reference of its own
    return v;
}

void BQT_RoomViewLayer::destroyInstance() {
    if (!g_roomView) return;
    BQT_RoomViewLayer* v = g_roomView;
    // The slot is emptied before the teardown, so GetInstance gives null to code that runs during
    // onExit or the release.
    g_roomView = nullptr;
    // The delegate is cleared only while it is still this view; one set by someone else since then
    // stays.
    if (BQT_RoomClientRequest::GetInstance()->getRoomClientRequestDelegate() == v)
        BQT_RoomClientRequest::GetInstance()->setRoomClientRequestDelegate(nullptr);
    v->onExit();
    v->release();
}

BQT_RoomViewLayer::BQT_RoomViewLayer() : tableView_(BQT_TableViewLayer::createWithNoAutoRelease()) {
    registerListeners();
}

BQT_RoomViewLayer::~BQT_RoomViewLayer() {
    if (g_roomView == this) g_roomView = nullptr;
    // The director may already be gone, hence the peek. While it exists, the listeners must be
    // taken off the dispatcher, because their callbacks capture this view.
    if (eng::Director* d = eng::Director::peekInstance())
        for (auto* l : listeners_) d->getEventDispatcher()->removeEventListener(l);
    for (auto* l : listeners_) l->release();
    for (auto& [id, u] : users_) u->release();
    if (logonInfo_) logonInfo_->release();
    if (server_) server_->release();
    tableView_->release();
}

void BQT_RoomViewLayer::registerListeners() {
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    // Binds an event name to a member function and keeps a retained pointer to the listener, so
    // the destructor can unregister and release it.
    auto add = [&](const char* name, void (BQT_RoomViewLayer::*fn)(eng::EventCustom*)) {
        auto* l = d->addCustomEventListener(name, [this, fn](eng::EventCustom* e) { (this->*fn)(e); });
        l->retain();
        listeners_.push_back(l);
    };
    add("EVENT_APPLICATION_ENTERFOREGROUND", &BQT_RoomViewLayer::onEnterForeground);
    add("EVENT_ROOM_SYSTEM_MESSAGE", &BQT_RoomViewLayer::WeChatGameRoomSystemMessage);
    add("EVENT_LOGON_INFO", &BQT_RoomViewLayer::onLogonInfo);
    add("GAME_LOGON_INFO", &BQT_RoomViewLayer::onGameLogonInfo);
    add("GAME_RELOGON", &BQT_RoomViewLayer::onGameRelogon);
}

void BQT_RoomViewLayer::setGameServer(GameServerInfo* server) {
    // Retaining before releasing matters when the same server is set again: the other order could
    // free it before it is stored.
    if (server) server->retain();
    if (server_) server_->release();
    server_ = server;
}

// The result is borrowed from users_; a caller that may remove the user must take its own
// reference.
GlobalUserData* BQT_RoomViewLayer::findUser(uint32_t userId) const {
    auto it = users_.find(userId);
    return it == users_.end() ? nullptr : it->second;
}

void BQT_RoomViewLayer::disConnectionSocket() {
    BQT_RoomClientRequest::GetInstance()->disConnection();
}

void BQT_RoomViewLayer::changeTable() {
    RoomGetNewTable();
}
void BQT_RoomViewLayer::AutoChangeTable() {
    RoomGetNewTable();
}

void BQT_RoomViewLayer::RoomGetNewTable() {
    // A leaving flag still set would keep updateUserStatusByID from opening the table scene when
    // the seat is granted.
    tableView_->setLeaving(false);
    BQT_RoomClientRequest::GetInstance()->SendSitDownPacketTable(kNoTable, kNoTable, "");
}

void BQT_RoomViewLayer::openWeb() {
    ENG_LOG("BQT_RoomViewLayer::openWeb");
}

// --- Users ---

void BQT_RoomViewLayer::userComeToRoom(const eng::RefPtr<GlobalUserData>& user) {
    if (!user) return;
    // Every table of this client is a private room.
    WeChatShareGameUserComeToRoom(user.get());
}

// Stores the user, replacing an older record with the same id, then seats them. Users in status 4
// are ignored altogether.
void BQT_RoomViewLayer::WeChatShareGameUserComeToRoom(GlobalUserData* user) {
    if (user->getStatus() == 4) return;
    // The new reference is taken before the old record is released, so the same object arriving
    // twice survives.
    user->retain();
    auto it = users_.find(user->getUserId());
    if (it != users_.end()) it->second->release();
    users_[user->getUserId()] = user;

    LB_User* me = LB_User::getInstance();
    // A record in status 1 sets the local user id before the test below, so that record is then
    // handled as the local user's.
    if (user->getStatus() == 1) me->setUserID(user->getUserId());
    if (!isLocalUser(user->getUserId())) {
        // Another player without a table stays in users_ but gets no seat.
        if (user->getTableId() == kNoTable) return;
        if (tableView_->getTableId() == kNoTable) tableView_->setTableId(user->getTableId());
        tableView_->setTableId(user->getTableId());
        tableView_->userEnterTableWithUser(user);
        return;
    }

    me->setChairId(user->getChairId());
    me->setTableId(user->getTableId());
    me->setUserStatus(user->getStatus());
    me->setUserScoreInfo(user->getScore());
    me->upUserScoreData(user->getScore());
    me->setGender(user->getGender());
    me->setFaceId(static_cast<uint16_t>(user->getAvatarIndex()));

    // The local user has no table. If a table scene is still running, its game is over: the table
    // is told, the connection closes and no room is requested. Otherwise entryMode 1 creates a
    // room from the stored rule, 2 joins the chosen one, and other values send nothing.
    if (user->getTableId() == kNoTable) {
        if (BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance()) {
            table->OnEnterForegroundGameEnd();
            disConnectionSocket();
            return;
        }
        tableView_->setLeaving(false);
        BQT_AppData* app = BQT_AppData::getInstance();
        WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
        if (app->entryMode == 1) {
            const WeChatBQT_CreateRule r = gc->getCreateTableRule();
            ENG_LOG("创建房间 gang＝%d ci=%d zimo=%d", r.gangBase, r.ciBase, r.selfDraw);
            BQT_RoomClientRequest::GetInstance()->WeChatCreateRoom(r.ciKind, r.rounds, r.honour, r.gangBase,
                                                                   r.ciBase, r.selfDraw);
        } else if (app->entryMode == 2) {
            ENG_LOG("加入房间，id=%d", gc->getJoinGameTableId());
            BQT_RoomClientRequest::GetInstance()->WeChatJoinGame(gc->getJoinGameTableId());
        }
        return;
    }
    tableView_->setLeaving(false);
    // The user is seated before the scene changes, because the new scene is built from tableView_.
    tableView_->userEnterTableWithUser(user);
    changeToGameScene();
}

// Only the local user's score goes to LB_User, but the running table redraws its user info whoever
// the record belongs to.
void BQT_RoomViewLayer::updateUserScore(const eng::RefPtr<GlobalUserData>& user) {
    if (!user) return;
    if (isLocalUser(user->getUserId())) LB_User::getInstance()->upUserScoreData(user->getScore());
    if (BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance())
        table->displayUserInfo(false);
}

// Without a chair nothing happens. A table that already exists is kept and the server is just told
// that the player has entered; otherwise a new scene is built, and a null result leaves the
// current scene in place.
void BQT_RoomViewLayer::changeToGameScene() {
    if (LB_User::getInstance()->getChairId() == kNoTable) return;
    BQT_RoomClientRequest* request = BQT_RoomClientRequest::GetInstance();
    if (BQT_NetwrokProcessCenter::GetInstance()) {
        request->SendEnterTableOk();
        return;
    }
    eng::Scene* scene = BQT_NetwrokProcessCenter::processWithClientRequest(request, server_, tableView_);
    if (scene) eng::Director::getInstance()->replaceScene(scene);
}

// LB_User is updated even when the user has no record in users_; everything after the lookup needs
// one.
void BQT_RoomViewLayer::updateUserStatusByID(uint32_t userId, uint16_t tableId, uint16_t chairId,
                                             uint8_t status) {
    LB_User* me = LB_User::getInstance();
    const bool local = isLocalUser(userId);
    if (local) {
        me->setTableId(tableId);
        me->setChairId(chairId);
        me->setUserStatus(status);
    }
    GlobalUserData* user = findUser(userId);
    if (!user) return;
    eng::RefPtr<GlobalUserData> keep(user);  // status 0 drops it from the room below
    // The old chair and status are read before being overwritten. A player going from chair 2 to
    // no chair must be taken off chair 2, which the new values no longer tell.
    const uint16_t oldChair = user->getChairId();
    const uint16_t oldStatus = user->getStatus();
    user->setTableId(tableId);
    user->setChairId(chairId);
    user->setStatus(status);
    BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance();

    switch (status) {
        case 0:
            ENG_LOG("---user%u leave t%d c%d", userId, tableId, chairId);
            users_.erase(userId);
            user->release();
            break;
        case 1: {
            ENG_LOG("---user%u free t%d c%d", userId, tableId, chairId);
            if (oldStatus != 4) tableView_->userExitTableWithChairID(oldChair);
            if (!local) break;
            const int32_t gold = user->getScore().gold;
            // The gold is stored before the lobby replaces the table, so the lobby can read the
            // new amount. If the hand has not ended, the table stays up; in both cases the
            // connection is closed afterwards.
            if (table && table->isHandEnded()) {
                me->setGameGold(gold);
                table->ReplaceToLobby();
            }
            me->setGameGold(gold);
            eng::NotificationCenter::getInstance()->postNotification("USER_EVENT_UPDATE_GOLD");
            disConnectionSocket();
            break;
        }
        case 2: {
            ENG_LOG("---user%u sit t%d c%d", userId, tableId, chairId);
            // The first user to sit decides the table. With none set and tableId 7, the view takes
            // 7 and the comparison below then holds.
            if (tableView_->getTableId() == kNoTable) tableView_->setTableId(tableId);
            if (tableId == tableView_->getTableId()) {
                tableView_->userEnterTableWithUser(user);
                if (table) {
                    table->displayUserReady(chairId, false);
                    table->displayUserOffline(false, -1);
                }
                if (local) {
                    // A running table is reset to the seated state instead of being opened again;
                    // with no table, the scene opens unless the player is leaving.
                    if (table)
                        table->userStatusResetToSit();
                    else if (!tableView_->isLeaving())
                        changeToGameScene();
                }
            } else {
                // The user sits at a different table, so the old seats are reset before the new id
                // and user go in. Otherwise players of the former table could remain.
                tableView_->reSetTable();
                tableView_->setTableId(tableId);
                tableView_->userEnterTableWithUser(user);
                if (table) {
                    table->displayUserInfo(false);
                    table->displayUserReady(chairId, false);
                    table->displayUserOffline(false, -1);
                }
                if (local && !tableView_->isLeaving()) changeToGameScene();
            }
            break;
        }
        case 3:
            if (table) {
                table->displayUserReady(chairId, true);
                table->displayUserOffline(false, chairId);
            }
            break;
        case 5:
            ENG_LOG("---user%u play t%d c%d", userId, tableId, chairId);
            tableView_->userEnterTableWithUser(user);
            if (table) {
                table->displayUserReady(chairId, false);
                table->displayUserOffline(false, chairId);
            }
            break;
        case 6:
            if (table) table->displayUserOffline(true, chairId);
            break;
        default:
            break;
    }
}

void BQT_RoomViewLayer::userSitFailed(const eng::RefPtr<BQT_GameSitFailed>& record) {
    // A refused seat ends the connection even when the record is null; the alert then has an empty
    // text.
    disConnectionSocket();
    alert(record ? record->getText() : std::string(), "closeGame");
}

// --- Events ---

void BQT_RoomViewLayer::onEnterForeground(eng::EventCustom*) {}

// The type is a set of bits and the first matching branch wins. For example, 0x1002 fails the
// 0x2000 test but shares 0x1000 with 0x5000, so it closes the game and never reaches the plain
// notice for 0x0002.
void BQT_RoomViewLayer::WeChatGameRoomSystemMessage(eng::EventCustom* event) {
    auto* msg = event ? static_cast<BQT_GameMessage*>(event->getUserData()) : nullptr;
    if (!msg) return;
    const uint16_t type = msg->getType();
    if (type & 0x2000) {
        disConnectionSocket();
        WeChatBQT_GameControl::getInstance()->returnReason = 10;
        alert(msg->getText(), "WeChatBQT_Event_GMFK");
    } else if (type & 0x5000) {
        session::closeCountdown();
        disConnectionSocket();
        alert(msg->getText(), "closeGame");
    } else if (type & 0x0002) {
        // This kind of message is only shown; the connection stays open.
        alert(msg->getText(), "null");
    }
}

void BQT_RoomViewLayer::onLogonInfo(eng::EventCustom* event) {
    auto* info = event ? static_cast<BQT_GameLogonInfo*>(event->getUserData()) : nullptr;
    // The new record is retained before the old one is released, in case both are the same. A null
    // record clears the stored one, and the alert appears all the same.
    if (info) info->retain();
    if (logonInfo_) logonInfo_->release();
    logonInfo_ = info;
    // The alert's action is the name of the event that onGameLogonInfo listens to.
    alert("您已在其他房间登陆，请点击确定进入房间，并以正常方式退出", "GAME_LOGON_INFO");
}

void BQT_RoomViewLayer::onGameLogonInfo(eng::EventCustom*) {
    // The other room lives in the gold-coin server list, which a private-room client never fills.
    if (logonInfo_) ENG_LOGW("no gold-coin server %d to return to", logonInfo_->getServerId());
}

// Reconnects to the server whose id was saved in BQT_AppData. If that id is no longer known, the
// current scene is popped instead.
void BQT_RoomViewLayer::onGameRelogon(eng::EventCustom*) {
    const uint16_t id = BQT_AppData::getInstance()->relogonServerId;
    if (GameServerInfo* s = WeChatBQT_GameControl::getInstance()->findServer(id)) {
        connectTo(s);
        return;
    }
    eng::Director::getInstance()->popScene();
}

// The server must not be null, since its fields are read right after it is stored. setGameServer
// takes a reference of its own.
void BQT_RoomViewLayer::connectTo(GameServerInfo* server) {
    setGameServer(server);
    BQT_AppData::getInstance()->currentServerId = server->serverId;
    BQT_RoomClientRequest::GetInstance()->setRoomIP(server->domain, server->port);
}
