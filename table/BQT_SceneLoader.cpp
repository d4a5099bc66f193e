/*
 * Bridges the lobby and the table: a loader scene is made with an action code, given a room server
 * and pushed, and it carries out that action on its first frame. Connecting runs through
 * requestTable, which aims the shared room request at the server and makes the room view its
 * delegate. Listeners on custom events report failures, refresh the online counts and choose
 * another server, which goes through setRoomServer and requestTable again. The server pointer is
 * only borrowed, so it has to be cleared before the game control drops that record.
 */
#include "table/BQT_SceneLoader.h"

#include <cstdlib>
#include <ctime>

#include "app/data/TableRecords.h"
#include "app/ui/CommonMethod.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/ui/Sprite.h"
#include "plaza/records/GameServerInfo.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/records/BQT_ServerRecords.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "session/BQT_AppData.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_RoomViewLayer.h"

namespace {

void alertNow(const std::string& text) {
    session::showAlert(text, "closeGame");
}

// The looked-up text for the network error code wins; the fallback is used when the lookup gives
// nothing or an empty text.
std::string errorText(const char* fallback) {
    auto t = getErrorCodeText(kErrorCodeNetwork);
    return t && !t->empty() ? *t : std::string(fallback);
}

}  // namespace

// The creating reference is handed to the autorelease pool, so a caller must retain the scene or
// give it to the director to keep it.
BQT_SceneLoader* BQT_SceneLoader::create(int action) {
    auto* s = new BQT_SceneLoader;
    if (!s->initWithAction(action)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool BQT_SceneLoader::initWithAction(int action) {
    if (!Scene::init()) return false;
    // Seeds lrand48, which onWeChatReconnect uses to pick a server when all of them are crowded.
    srand48(static_cast<long>(time(nullptr)));
    setTag(kTag);
    action_ = action;

    eng::Director* d = eng::Director::getInstance();
    const eng::Size vis = d->getVisibleSize();
    const eng::Vec2 org = d->getVisibleOrigin();
    const int desk = eng::UserDefault::getInstance()->getIntegerForKey("DeskColor", 0);
    char bg[64];
    // The stored colour counts from 0 and the pictures from 1, so colour 0 loads
    // ORBA_DeskBg_1.png.
    snprintf(bg, sizeof bg, "ORBA_DeskBg_%d.png", desk + 1);
    if (eng::Sprite* back = eng::Sprite::create(bg)) {
        back->setPosition(org + eng::Vec2(vis.width / 2, vis.height / 2));
        const eng::Size sz = back->getContentSize();
        // Width and height are scaled separately, so the picture fills the visible area without
        // keeping its proportions. The size test avoids a division by zero.
        if (sz.width > 0 && sz.height > 0) back->setScale(vis.width / sz.width, vis.height / sz.height);
        addChild(back, -1);
    }

    auto* ev = d->getEventDispatcher();
    // The callback captures this scene, so the listener must be removed before the scene dies; it
    // is retained here so that the destructor still has a valid pointer to remove.
    auto add = [&](const char* name, void (BQT_SceneLoader::*fn)(eng::EventCustom*)) {
        auto* l = ev->addCustomEventListener(name, [this, fn](eng::EventCustom* e) { (this->*fn)(e); });
        l->retain();
        listeners_.push_back(l);
    };
    add("EVENT_SERVER_CONNECT_ERROR", &BQT_SceneLoader::onConnectError);
    add("EVENT_SERVER_DROPPED", &BQT_SceneLoader::onServerDropped);
    add("EVENT_UPDATE_ROOM_INFO", &BQT_SceneLoader::onUpdateRoomInfo);
    add("EVENT_RECONNECT", &BQT_SceneLoader::onReconnect);
    add("EVENT_WECHAT_UPDATE_ROOM_INFO", &BQT_SceneLoader::onWeChatUpdateRoomInfo);
    add("EVENT_WECHAT_RECONNECT", &BQT_SceneLoader::onWeChatReconnect);
    add("EVENT_WECHAT_CONNECT_NEW_ROOM", &BQT_SceneLoader::onWeChatConnectNewRoom);

    // The action waits for the first frame because pushForServer sets the server only after create
    // has returned; run here, requestTable would find no server and stop.
    scheduleOnce([this](float) { runSceneAction(); }, 0, "firstFrame");
    return true;
}

// Unregistering needs a living director, but the references taken in initWithAction are given back
// in either case.
BQT_SceneLoader::~BQT_SceneLoader() {
    if (eng::Director* d = eng::Director::peekInstance())
        for (auto* l : listeners_) d->getEventDispatcher()->removeEventListener(l);
    for (auto* l : listeners_) l->release();
}

// The opener's mode is used unchanged as the action code, so a value that runSceneAction does not
// know opens a loader that only shows its background and waits.
void BQT_SceneLoader::installOpeners() {
    WeChatBQT_GameControl::getInstance()->setSceneLoaderOpener(
        [](GameServerInfo* server, int mode) { pushForServer(server, mode); });
}

void BQT_SceneLoader::pushForServer(GameServerInfo* server, int action) {
    BQT_SceneLoader* loader = create(action);
    if (!loader) return;
    loader->setName("BQT_SceneLoader");
    loader->OpenTimeOutSchedule();
    loader->setRoomServer(server);
    eng::Director::getInstance()->pushScene(loader);
}

// Creating and joining a private room take the same path as a plain connect; this switch does not
// tell them apart.
void BQT_SceneLoader::runSceneAction() {
    switch (action_) {
        case SCENE_CONNECT:
        case SCENE_WECHAT_CREATE:
        case SCENE_WECHAT_JOIN:
            requestTable();
            break;
        case SCENE_TABLE: {
            BQT_RoomViewLayer* view = BQT_RoomViewLayer::GetInstance();
            eng::Scene* table = BQT_NetwrokProcessCenter::processWithClientRequest(
                BQT_RoomClientRequest::GetInstance(), server_, view ? view->getTableView() : nullptr);
            // The table takes the loader's place on the scene stack, so leaving it later returns
            // to the scene below. Without a table scene the loader stays.
            if (table) eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.2f, table));
            break;
        }
        case SCENE_CHANGE_TABLE:
            RoomChangTable();
            break;
        case SCENE_POP_TO_LOBBY:
            WeChatPopToLobby();
            break;
        default:
            break;
    }
}

// A domain is preferred to the numeric address, and a null server gives an empty text.
std::string BQT_SceneLoader::hostOf(const GameServerInfo* server) {
    if (!server) return "";
    if (!server->domain.empty()) return server->domain;
    // Only the address is known: first byte first, as the plaza record stores it.
    const uint32_t a = server->serverAddr;
    char buf[32];
    // The lowest byte comes first: 0x0100007F is written as 127.0.0.1.
    snprintf(buf, sizeof buf, "%u.%u.%u.%u", a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF, a >> 24);
    return buf;
}

// The request has its host, port and delegate before the view receives the server, so whatever the
// view starts from setGameServer finds them in place.
void BQT_SceneLoader::requestTable() {
    if (!server_) {
        ENG_LOGE("requestTable: no room server chosen");
        return;
    }
    BQT_RoomClientRequest* request = BQT_RoomClientRequest::GetInstance();
    request->setRoomIP(hostOf(server_), server_->port);
    BQT_RoomViewLayer* view = BQT_RoomViewLayer::GetInstance();
    if (!view) {
        view = BQT_RoomViewLayer::createWithNoAutoRelease();
        view->release();  // the instance slot keeps it
    }
    request->setRoomClientRequestDelegate(view);
    view->setGameServer(server_);
}

// Null clears the choice but leaves currentServerId as it was. That id is what the private-room
// handlers later use to look the server up again.
void BQT_SceneLoader::setRoomServer(GameServerInfo* server) {
    server_ = server;
    if (!server) return;
    ENG_LOG("sort=%d,kind=%d,server=%d,station=%d,port=%d,addr=%d,url=%s,name=%s", server->sortId, server->kindId,
            server->serverId, server->stationId, server->port, static_cast<int>(server->serverAddr),
            server->domain.c_str(), server->serverName.c_str());
    BQT_AppData::getInstance()->currentServerId = server->serverId;
}

void BQT_SceneLoader::OpenTimeOutSchedule() {
    timeOut_ = kConnectTimeOutSeconds;
    schedule(
        [this](float) {
            // Counting starts at 20 and drops once a second, so the alert comes on the twentieth
            // tick. The timer is removed first, so the alert shows once.
            if (--timeOut_ > 0) return;
            unschedule("connectTimeOut");
            alertNow(errorText("网络异常，请检查网络是否连接！"));
        },
        1.0f, "connectTimeOut");
}

void BQT_SceneLoader::RoomChangTable() {
    if (BQT_RoomViewLayer* view = BQT_RoomViewLayer::GetInstance()) view->RoomGetNewTable();
}

void BQT_SceneLoader::WeChatPopToLobby() {
    CommonMethod::removeWaitingLayer();
    eng::Director::getInstance()->popScene();
}

// --- Events ---

void BQT_SceneLoader::onConnectError(eng::EventCustom*) {
    // The text is kept in a member because the callback reads it 0.1 seconds later, after this
    // handler has returned.
    alertText_ = errorText("连接服务器失败，请检查网络是否连接！");
    scheduleOnce([this](float) { alertNow(alertText_); }, 0.1f, "connectErrorAlert");
}

void BQT_SceneLoader::onServerDropped(eng::EventCustom*) {
    alertText_ = "服务器通信失败，请重新进入房间！";
    scheduleOnce([this](float) { alertNow(alertText_); }, 0.1f, "droppedAlert");
}

void BQT_SceneLoader::onUpdateRoomInfo(eng::EventCustom*) {}
void BQT_SceneLoader::onReconnect(eng::EventCustom*) {}

void BQT_SceneLoader::onWeChatUpdateRoomInfo(eng::EventCustom* e) {
    BQT_AppData* app = BQT_AppData::getInstance();
    if (app->entryMode == 2 || !e) return;
    auto* list = static_cast<BQT_OnlineCountList*>(e->getUserData());
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    if (list) {
        for (const auto& entry : *list) {
            ENG_LOG("房间ID=%d, 在线人数=%u", entry->getServerId(), entry->getOnlineCount());
            // Counts for servers that the game control does not list are skipped.
            if (GameServerInfo* s = gc->findServer(entry->getServerId())) s->setOnlineCount(entry->getOnlineCount());
        }
    }
    // The current server is taken off the list, so a following onWeChatReconnect has to choose
    // among the others. The loader's own pointer is cleared first because the list is what keeps
    // the record alive.
    if (GameServerInfo* current = gc->findServer(app->currentServerId)) {
        if (current == server_) server_ = nullptr;
        gc->removeServer(current);
    }
}

void BQT_SceneLoader::onWeChatReconnect(eng::EventCustom* e) {
    BQT_AppData* app = BQT_AppData::getInstance();
    if (app->entryMode == 2) {
        alertNow("进入房间失败，请稍后再试！");
        return;
    }
    const auto& servers = WeChatBQT_GameControl::getInstance()->getServerList();
    if (servers.empty()) {
        // With no server left to try, the connection is closed and the event's data, which must be
        // a C string, becomes the alert text.
        BQT_RoomClientRequest::GetInstance()->disConnection();
        const char* text = e && e->getUserData() ? static_cast<const char*>(e->getUserData()) : "";
        alertNow(text);
        return;
    }
    for (GameServerInfo* s : servers) {
        // The first server below 70 percent of its limit is taken: with a maximum of 100, 69 users
        // still qualify and 70 do not.
        const double limit = 0.7 * s->getMaxUserCount();
        if (s->getOnlineCount() < limit) {
            setRoomServer(s);
            requestTable();
            return;
        }
        ENG_LOG("房间人满!!!在线人数=%u, 最大人数限制=%u", s->getOnlineCount(), s->getMaxUserCount());
    }
    ENG_LOG("所有房间人满!!!");
    // Every server is at or over its limit, so one is drawn at random whatever its load. The list
    // is known not to be empty here, which keeps the remainder valid.
    setRoomServer(servers[static_cast<size_t>(lrand48()) % servers.size()]);
    requestTable();
}

void BQT_SceneLoader::onWeChatConnectNewRoom(eng::EventCustom*) {
    GameServerInfo* s = WeChatBQT_GameControl::getInstance()->findServer(BQT_AppData::getInstance()->currentServerId);
    if (!s) {
        alertNow("没有对应的房间");
        return;
    }
    setRoomServer(s);
    requestTable();
}
