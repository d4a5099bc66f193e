#pragma once
// The client core with its real screens, in this process on the virtual clock, against the real
// web service, plaza and room server on loopback (one fresh store), as a player uses it: the
// first-login screen, the lobby and the create and join screens, by touches. The desktop host
// stands in for the phone (its WeChat identity chosen per test).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "account/AccountKeys.h"
#include "account/LB_AccoutManager.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "app/startup/AppDelegate.h"
#include "app/ui/WaitingLayer.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "net/BQT_BSDSocket.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/RecordFile.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "room/BQT_RoomClientRequest.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/LB_FirstLoginScene.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "server/plaza/PlazaServer.h"
#include "server/room/RoomServer.h"
#include "server/store/Store.h"
#include "server/web/WebServer.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "tests/support/Singletons.h"
#include "tests/support/Touches.h"

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/mj-screens-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        eng::FileUtils* files = eng::FileUtils::getInstance();
        files->setWritablePath(dir_ + "/client");
        files->createDirectory(dir_ + "/client");
        const char* src = std::getenv("MJ_SOURCE_DIR");
        files->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        files->setSearchPaths(AppDelegate::resourceSearchPaths());
        driver_ = std::make_unique<eng::FrameDriver>();

        storePath_ = dir_ + "/store.sqlite";
        std::string error;
        db_ = store::Store::open(storePath_, &error);
        ASSERT_TRUE(db_) << error;
        server::room::RoomServerOptions ro;
        ro.port = 0;
        ro.serverId = 1;
        ro.storePath = storePath_;
        // The virtual clock runs many times faster than the wall clock here: probe often enough for
        // the table's silence watchdog.
        ro.limits.probeInterval = std::chrono::milliseconds(100);
        room_ = server::room::RoomServer::start(ro, &error);
        ASSERT_TRUE(room_) << error;
        server::web::WebSettings ws;
        ws.port = 0;
        ws.storePath = storePath_;
        ws.threads = 4;
        ws.storeConnections = 2;
        web_ = server::web::WebServer::start(ws, &error);
        ASSERT_TRUE(web_) << error;
        server::plaza::PlazaServerOptions po;
        po.port = 0;
        po.storePath = storePath_;
        plaza_ = server::plaza::PlazaServer::start(po, &error);
        ASSERT_TRUE(plaza_) << error;

        // The launch's configuration, pointed at this test's servers.
        const std::string base = "http://127.0.0.1:" + std::to_string(web_->port());
        LB_GameCfg::getInstance()->readCfgText(
            "<GameCfg><Android_Server>127.0.0.1</Android_Server><DevPlaza_Server>127.0.0.1</DevPlaza_Server>"
            "<Android_Url>" +
            base +
            "/MahjongService.asmx</Android_Url><DefaultNamespace>http://tempuri.org/"
            "</DefaultNamespace><WeChatHeadUrl>" +
            base + "/avatar/</WeChatHeadUrl></GameCfg>");
        LB_PlazaClientRequest::setPlazaPort(plaza_->port());
        AppNativeListener::install();
        LB_AccoutManager::getInstance()->initAccount(AppDelegate::kAccountGameType);
        installAccountScreens();
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        driver_->step();
    }
    void TearDown() override {
        LB_PlazaClientRequest::destroyInstance();
        BQT_RoomClientRequest::destroyInstance();
        if (driver_) driver_->runUntil([] { return BQT_BSDSocket::liveThreads() == 0; }, 5.0);
        mjtest::resetClient();
        driver_.reset();
        if (plaza_) plaza_->stop();
        if (web_) web_->stop();
        if (room_) room_->stop();
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    eng::FrameDriver& clock() { return *driver_; }
    // Frames until pred() holds or realSeconds have passed. The virtual clock runs about six
    // times as fast as the wall clock here, so that the client's own time-outs (the loader's 20
    // seconds, the plaza's 2-second supervision) stay far from what a busy machine takes.
    bool runUntil(const std::function<bool()>& pred, double realSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            driver_->step();
            std::this_thread::sleep_for(std::chrono::microseconds(2500));
        }
        return true;
    }
    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }

    // The phone: a WeChat identity the player approves, or a code handed out as it is.
    platform::DesktopHost* installHost(const std::string& openId, const std::string& nickname = "微信玩家",
                                       const std::string& fixedCode = "") {
        platform::DesktopHostConfig c;
        c.weChatOpenId = openId;
        c.weChatNickname = nickname;
        c.weChatCode = fixedCode;
        auto h = std::make_unique<platform::DesktopHost>(c);
        host_ = h.get();
        platform::Kits::setHost(std::move(h));
        return host_;
    }
    static int hostCalls(const std::string& method) {
        int n = 0;
        for (const auto& r : platform::readRecords(platform::DesktopHost::kCallsFile))
            if (r.at("method").asString() == method) ++n;
        return n;
    }

    // A user the store made with room cards and a login secret (a player who signed in before).
    uint32_t makeUser(uint32_t userId, int cards, const std::string& nickname, std::string* secret) {
        store::UserRecord u;
        u.userId = userId;
        u.gameId = 600000 + userId % 1000;
        u.nickname = nickname;
        u.roomCards = cards;
        EXPECT_EQ(db_->createUser(u, "pw-" + std::to_string(userId), 100), store::StoreResult::Ok);
        auto s = db_->issueLoginSecret(userId, 3600);
        EXPECT_TRUE(s);
        *secret = s ? *s : "";
        return userId;
    }
    static void storeWeChatSecret(uint32_t userId, const std::string& secret) {
        eng::UserDefault::getInstance()->setIntegerForKey(accountkeys::kWeChatLoginUserId,
                                                          static_cast<int>(userId));
        eng::SecureStore::getInstance()->setString(accountkeys::kWeChatLoginPassword, secret);
    }
    int cardsInStore(uint32_t userId) {
        room_->sync();
        auto u = db_->findUser(userId);
        return u ? u->roomCards : -1;
    }

    // --- The screens ---
    LB_FirstLoginScene* openFirstLogin() {
        eng::Scene* s = LB_FirstLoginScene::createScene();
        eng::Director::getInstance()->replaceScene(s);
        clock().step();
        clock().advance(1.1);
        return dynamic_cast<LB_FirstLoginScene*>(s->getChildByName(LB_FirstLoginScene::kName));
    }
    LB_FirstLoginScene* firstLogin() const {
        return running()
                   ? dynamic_cast<LB_FirstLoginScene*>(running()->getChildByName(LB_FirstLoginScene::kName))
                   : nullptr;
    }
    WeChatBQT_LobbyScene* lobby() const {
        return running() ? dynamic_cast<WeChatBQT_LobbyScene*>(
                               running()->getChildByName(WeChatBQT_LobbyScene::kName))
                         : nullptr;
    }
    // A finger on the node's centre (the frame before sets the touch order).
    void tap(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        clock().step();
        mjtest::tapAt(mjtest::centreOf(n), ++touch_);
    }
    eng::Node* loginNode(const std::string& name) { return firstLogin()->getLayoutRoot()->seekByName(name); }
    // The disclaimer accepted and the agreement ticked, then the button.
    void tapSignIn(bool weChat) {
        ASSERT_NE(firstLogin(), nullptr);
        if (loginNode("MianZePanel")->isVisible()) tap(loginNode("AgreeButton"));
        if (!loginNode("SelectImage")->isVisible()) tap(loginNode("ImageCK"));
        tap(loginNode(weChat ? "RegisteredBtn" : "TouristBtn"));
    }
    // In the lobby with its entrance played and the room cards the web service counted shown.
    bool inLobby(double realSeconds = 15.0) {
        return runUntil(
            [this] {
                WeChatBQT_LobbyScene* l = lobby();
                return l && l->isEntranceDone() && !running()->getChildByName(WaitingLayer::kName) &&
                       LB_User::getInstance()->getRoomCardCount() >= 0;
            },
            realSeconds);
    }
    std::string lobbyText(const std::string& name) {
        if (!lobby()) return "(no lobby)";
        auto* t = dynamic_cast<eng::ui::Text*>(lobby()->getLayoutRoot()->seekByName(name));
        return t ? t->getString() : "";
    }
    // Whether the lobby comes to show this room-card count (the web service's answer to its
    // entering may still be on its way).
    bool lobbyShowsCards(const std::string& cards, double realSeconds = 10.0) {
        return runUntil([&] { return lobby() && lobbyText("RoomCardText") == cards; }, realSeconds);
    }
    WeChatBQT_AlertLayer* alertShowing(double realSeconds = 10.0) {
        WeChatBQT_AlertLayer* a = WeChatBQT_AlertLayer::getInstance();
        runUntil([a] { return a->isShowing(); }, realSeconds);
        return a->isShowing() ? a : nullptr;
    }

    std::string dir_, storePath_;
    std::unique_ptr<eng::FrameDriver> driver_;
    std::unique_ptr<store::Store> db_;
    std::unique_ptr<server::room::RoomServer> room_;
    std::unique_ptr<server::plaza::PlazaServer> plaza_;
    std::unique_ptr<server::web::WebServer> web_;
    platform::DesktopHost* host_ = nullptr;
    int touch_ = 100;
};
