// Sign-in end to end: the real client core (plaza connection, room connection, game control and
// scene loader) on the virtual clock against the real web service, plaza server and room server
// on loopback, all started in this process on one fresh store. The WeChat login goes to the web
// service with a development authorisation code, in the game client's own envelope; its answer
// is stored as the client stores it, and the plaza logon takes it from there.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "account/AccountKeys.h"
#include "account/GlobalUserData.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/startup/AppDelegate.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/Value.h"
#include "net/BQT_BSDSocket.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "plaza/LB_PlazaClientResponse.h"
#include "plaza/records/GameServerInfo.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/BQT_RoomClientRequestDelegate.h"
#include "room/wire/RoomMessages.h"
#include "server/plaza/PlazaServer.h"
#include "server/room/RoomServer.h"
#include "server/store/Store.h"
#include "server/web/DevWeChat.h"
#include "server/web/WebServer.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_SceneLoader.h"
#include "tests/engine/EngineFixture.h"
#include "tests/server_room/TestClient.h"
#include "tests/server_web/SoapTestClient.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/Singletons.h"

namespace {

namespace wire = ::room::wire;

// Records the room server's user records as the room view would receive them.
class UserRecorder : public BQT_RoomClientRequestDelegate {
  public:
    // The tests look at logon errors and arriving users alone, so the other callbacks are left
    // empty.
    void roomServerConnectionSuccess() override {}
    void roomServerDisconnection() override {}
    void clientDisconnectWithError() override {}
    void logonRoomError(const std::string& text) override { errors.push_back(text); }
    void getTableListInfo(const BQT_TableStatusList&) override {}
    void updateTableLock(uint8_t, uint8_t, uint16_t) override {}
    // Copies the three ids out of the record instead of keeping the shared user object, so a later
    // change to that object cannot alter what was seen on arrival.
    void userComeToRoom(const eng::RefPtr<GlobalUserData>& user) override {
        users.push_back({user->getUserId(), user->getTableId(), user->getChairId()});
    }
    void updateUserStatusByID(uint32_t, uint16_t, uint16_t, uint8_t) override {}
    void userSitFailed(const eng::RefPtr<BQT_GameSitFailed>&) override {}
    void updateUserScore(const eng::RefPtr<GlobalUserData>&) override {}

    // One arrival. A user without a seat comes with wire::INVALID_CHAIR as his table.
    struct Seen {
        uint32_t userId;
        uint16_t table, chair;
    };
    std::vector<Seen> users;
    std::vector<std::string> errors;
};

// Runs the web, room and plaza servers and the client in one process. The servers meet only
// through the store file at storePath_: the room server registers there, the web service writes
// the user there, and the plaza reads both.
class PlazaSignIn : public EngineTest {
  protected:
    // A failed ASSERT leaves this method at once and the test body is skipped, but TearDown still
    // runs, so it must cope with servers that were never started.
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils* files = eng::FileUtils::getInstance();
        // Without MJ_SOURCE_DIR the resources are looked up from the working directory, so the
        // test then has to be started in the source root.
        const char* src = std::getenv("MJ_SOURCE_DIR");
        files->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        files->setSearchPaths(AppDelegate::resourceSearchPaths());
        // mkdtemp writes the final name over the X's, so it needs a writable array, and dir_ may
        // be taken from it only after the call.
        char templ[] = "/tmp/mj-signin-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        storePath_ = dir_ + "/store.sqlite";
        std::string error;
        db_ = store::Store::open(storePath_, &error);
        ASSERT_TRUE(db_) << error;

        server::room::RoomServerOptions ro;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // number is read back with port() once the server is up; the web and plaza servers do the
        // same.
        ro.port = 0;
        ro.serverId = 1;
        ro.storePath = storePath_;
        room_ = server::room::RoomServer::start(ro, &error);
        ASSERT_TRUE(room_) << error;
        server::web::WebSettings ws;
        ws.port = 0;
        ws.storePath = storePath_;
        ws.threads = 4;
        ws.storeConnections = 2;
        web_ = server::web::WebServer::start(ws, &error);
        ASSERT_TRUE(web_) << error;
        // Keeps the key the web service was started with, because wechatUser must make its
        // authorisation codes with the same one.
        devKey_ = ws.wechatDevKey;
        server::plaza::PlazaServerOptions po;
        po.port = 0;
        po.storePath = storePath_;
        plaza_ = server::plaza::PlazaServer::start(po, &error);
        ASSERT_TRUE(plaza_) << error;

        // The client takes its server address from this configuration text. The port is not in it
        // and is set separately, as it is known only after the plaza server has started.
        LB_GameCfg::getInstance()->readCfgText(
            "<GameCfg><Android_Server>127.0.0.1</Android_Server></GameCfg>");
        LB_PlazaClientRequest::setPlazaPort(plaza_->port());
        // Each event adds its name to posted in order of arrival, so a test can compare the whole
        // list and catch an extra or misplaced event as well as a missing one.
        for (const char* name : {"EVENT_SERVER_SUCCESS", "EVENT_SERVER_ERROR", "request_login_fail",
                                 "WECHAT_LOGIN_FAIL", "LB_EVENT_LIST_FINISH"})
            eng::NotificationCenter::getInstance()->addObserver(
                this, [this, name](eng::Ref*) { posted.push_back(name); }, name);
    }
    // The client goes first and the servers after it: both connections are destroyed, the clock
    // runs until the socket threads have ended or 5 seconds are over, and only then are the
    // singletons reset and the servers stopped. The store handle is closed before its directory is
    // deleted.
    void TearDown() override {
        LB_PlazaClientRequest::destroyInstance();
        BQT_RoomClientRequest::destroyInstance();
        clock().runUntil([] { return BQT_BSDSocket::liveThreads() == 0; }, 5.0);
        mjtest::resetClient();
        if (plaza_) plaza_->stop();
        if (web_) web_->stop();
        if (room_) room_->stop();
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        EngineTest::TearDown();
    }

    // The web service's WeChat login with a fresh authorisation code; the user id and login
    // secret it answers are stored as the client stores them.
    store::UserRecord wechatUser(const std::string& openId) {
        // Takes the same open id into the profile and the nonce, so "open-1" gives "nonce-open-1".
        // The code is stamped with the real time, not with the virtual clock's.
        store::WeChatProfile profile;
        profile.openId = openId;
        profile.nickname = "微信玩家";
        const std::string code = server::web::makeDevCode(
            profile, static_cast<std::int64_t>(std::time(nullptr)), "nonce-" + openId, devKey_);
        auto answer = server::web::test::SoapTestClient(web_->port())
                          .call("UserLoginWithWX", {{"code", code}, {"siteid", "0"}, {"kindid", "106"}});
        EXPECT_TRUE(answer.IsObject() && answer.HasMember("Retcode") && answer["Retcode"].GetInt() == 1);
        // EXPECT does not stop the method, so a bad answer is caught here before its fields are
        // read. The caller then gets an empty record and the test is already marked as failed.
        if (!answer.IsObject() || !answer.HasMember("UserID") || !answer.HasMember("Password")) return {};
        const auto userId = static_cast<std::uint32_t>(answer["UserID"].GetInt64());
        secret_ = answer["Password"].GetString();
        // The user id goes to the plain settings and the secret to the secure store, where
        // wechatLogin finds them. secret_ keeps a copy for the checks and for logons made without
        // the client.
        eng::UserDefault::getInstance()->setIntegerForKey("WECHAT_LOGIN_USER_ID", static_cast<int>(userId));
        eng::SecureStore::getInstance()->setString("WECHAT_LOGIN_PASSWORD", secret_);
        auto user = db_->findUser(userId);
        EXPECT_TRUE(user);
        return user ? *user : store::UserRecord{};
    }
    // Runs the virtual clock for up to 10 seconds until the event has been posted, and returns
    // false if it never comes. It searches everything posted so far, so a second sign-in in one
    // test must clear the list first or this returns at once.
    bool signedIn(const char* last = "LB_EVENT_LIST_FINISH") {
        return clock().runUntil(
            [&] { return std::find(posted.begin(), posted.end(), std::string(last)) != posted.end(); }, 10.0);
    }
    // The kind-106 server the plaza listed for the signed-in user.
    GameServerInfo* listedRoomServer() {
        // Null here means that no server list has arrived; the rejected sign-in checks for just
        // that. The casts are unchecked and rely on the response having stored these types under
        // its key.
        auto* dict = static_cast<eng::RefDictionary*>(LB_User::getInstance()->getRoomListDic());
        if (!dict) return nullptr;
        auto* servers = static_cast<eng::RefArray*>(dict->get(LB_PlazaClientResponse::kServerInfoKey));
        if (!servers) return nullptr;
        // Both the kind and the server id must match, so another server in the list is not
        // mistaken for the one this fixture started. The pointer is not retained here.
        for (eng::Ref* r : servers->items())
            if (auto* s = static_cast<GameServerInfo*>(r);
                s->kindId == 106 && s->serverId == room_->serverId())
                return s;
        return nullptr;
    }
    // Logs on to the room server with the real room connection, as a reconnect does.
    bool roomLogon(GameServerInfo* server, uint32_t userId) {
        BQT_AppData::getInstance()->reconnect = 1;
        BQT_RoomClientRequest* request = BQT_RoomClientRequest::GetInstance();
        // The recorder is set before the address, since setRoomIP is the last call before the wait
        // and the answers must find their receiver. The connection is given the address of a
        // fixture member, which is why TearDown destroys it first.
        request->setRoomClientRequestDelegate(&recorder);
        request->setRoomIP(server->domain, server->port);
        return clock().runUntil(
            [&] {
                // Looks for this user's own record, because a record about somebody else does not
                // show that his logon succeeded.
                for (const auto& u : recorder.users)
                    if (u.userId == userId) return true;
                return false;
            },
            10.0);
    }

    std::string dir_, storePath_, secret_, devKey_;
    // The test's own handle on the store file, separate from those of the servers.
    std::unique_ptr<store::Store> db_;
    std::unique_ptr<server::room::RoomServer> room_;
    std::unique_ptr<server::plaza::PlazaServer> plaza_;
    std::unique_ptr<server::web::WebServer> web_;
    std::vector<std::string> posted;
    UserRecorder recorder;
    // Collects the alerts the client raises, so a test can check that there were none.
    mjtest::RecordingDialogs dialogs;
};

// WeChat: the web service's login, the plaza logon with its secret, the server list with the
// room server that registered itself, and the room server's logon with the same secret.
TEST_F(PlazaSignIn, WeChatSignInListsTheRoomServerThatLogsHimOn) {
    const store::UserRecord user = wechatUser("open-1");
    // Drops the request object left from before, so that the sign-in starts on a new one.
    LB_PlazaClientRequest::destroyInstance();
    LB_PlazaClientRequest::getInstance()->wechatLogin();
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(posted, (std::vector<std::string>{"EVENT_SERVER_SUCCESS", "LB_EVENT_LIST_FINISH"}));
    LB_User* me = LB_User::getInstance();
    EXPECT_EQ(me->getUserID(), user.userId);
    EXPECT_EQ(me->getAccountName(), "微信玩家");
    EXPECT_EQ(me->getRoomCardCount(), 10) << "a new WeChat user's cards";
    EXPECT_TRUE(me->getIsWeChatLogin());
    EXPECT_EQ(me->getPassword(), secret_);

    GameServerInfo* server = listedRoomServer();
    ASSERT_TRUE(server) << "the room server registered itself in the store";
    EXPECT_EQ(server->port, room_->port());
    EXPECT_EQ(server->domain, "127.0.0.1");

    ASSERT_TRUE(roomLogon(server, user.userId));
    EXPECT_TRUE(recorder.errors.empty());
    // back() is valid here because roomLogon returned true only after a record had arrived.
    EXPECT_EQ(recorder.users.back().table, wire::INVALID_CHAIR) << "he holds no seat";
    // Gives a late connection error five more virtual seconds to show up before the count.
    clock().advance(5.0);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "EVENT_SERVER_ERROR"), 0)
        << "the plaza closed quietly";
}

// A guest: registration, then the account logon his client remembers, then the room logon.
TEST_F(PlazaSignIn, GuestSignInAndReturn) {
    LB_PlazaClientRequest::destroyInstance();
    LB_PlazaClientRequest::getInstance()->loginWithToken();
    ASSERT_TRUE(signedIn());
    LB_User* me = LB_User::getInstance();
    const uint32_t userId = me->getUserID();
    const std::string password = me->getPassword();
    EXPECT_EQ(me->getVisitor(), 1);
    EXPECT_EQ(password.size(), 32u);
    // rfind with position 0 tests the start of the name only: it gives 0 if the name begins with
    // the prefix and npos otherwise.
    EXPECT_EQ(me->getAccountName().rfind("游客", 0), 0u);

    // What the first-login screen remembers of a guest.
    eng::UserDefault::getInstance()->setStringForKey(accountkeys::kVisitorAccount, me->getAccountName());
    eng::UserDefault::getInstance()->setStringForKey(accountkeys::kVisitorGameID,
                                                     std::to_string(me->getGameId()));
    eng::SecureStore::getInstance()->setString(accountkeys::kVisitorPassWord, password);
    // Without this the next signedIn would find the first sign-in's event and return before the
    // second had happened.
    posted.clear();
    // With the id wiped, the comparison below can hold only if the second logon brought the same
    // id again.
    LB_User::getInstance()->setUserID(0);
    LB_PlazaClientRequest::destroyInstance();
    LB_PlazaClientRequest::getInstance()->loginWithToken();
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(me->getUserID(), userId) << "the same guest came back";

    GameServerInfo* server = listedRoomServer();
    ASSERT_TRUE(server);
    ASSERT_TRUE(roomLogon(server, userId)) << "the room server takes the guest's password";
}

TEST_F(PlazaSignIn, ARejectedSecretAsksForANewAuthorisation) {
    wechatUser("open-2");
    // Only the secret is replaced. The user id stored by wechatUser stays, so the logon is still
    // made for a user the store knows.
    eng::SecureStore::getInstance()->setString("WECHAT_LOGIN_PASSWORD", std::string(32, '0'));
    LB_PlazaClientRequest::destroyInstance();
    LB_PlazaClientRequest::getInstance()->wechatLogin();
    ASSERT_TRUE(signedIn("WECHAT_LOGIN_FAIL"));
    // The list is compared after five more seconds, so an event that trails the refusal would make
    // it longer than the one expected name.
    clock().advance(5.0);
    EXPECT_EQ(posted, std::vector<std::string>{"WECHAT_LOGIN_FAIL"}) << "no connection error after it";
    EXPECT_EQ(LB_User::getInstance()->getRoomListDic(), nullptr);
}

// A player who left his room's connection while seated signs in again: the plaza sends him back,
// and the scene loader's room connection finds him in his seat.
TEST_F(PlazaSignIn, ASeatedUserIsSentBackToHisRoom) {
    const store::UserRecord user = wechatUser("open-3");
    uint16_t table = wire::INVALID_CHAIR;
    {
        // The test client lives only in this block. Its end closes the connection without any
        // request to leave the room, so the player stays seated.
        server::room::test::TestClient c(room_->port());
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user.userId, secret_));
        const auto head = c.expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
        ASSERT_EQ(head.userId, user.userId);
        c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                     wire::CreateRoomRequest{wire::RoomRule{4, 0, 1, 1, 5, 2}});
        const auto sit = c.expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
        ASSERT_EQ(sit.chairId, 0);
        // Kept to recognise his seat when the real client finds it again.
        table = sit.tableId;
    }
    room_->sync();
    // Clears the seat on the client's side, so the table id awaited below can come only from the
    // servers.
    LB_User::getInstance()->setTableId(wire::INVALID_CHAIR);
    LB_User::getInstance()->setChairId(wire::INVALID_CHAIR);

    // Has to precede the sign-in: this test never calls roomLogon, so the room connection and the
    // table must be opened by the scene loader itself.
    BQT_SceneLoader::installOpeners();
    LB_PlazaClientRequest::destroyInstance();
    LB_PlazaClientRequest::getInstance()->wechatLogin();
    ASSERT_TRUE(signedIn());
    // Set by the client in answer to the plaza here, whereas roomLogon sets it by hand.
    EXPECT_EQ(BQT_AppData::getInstance()->reconnect, 1);
    ASSERT_TRUE(clock().runUntil([&] { return LB_User::getInstance()->getTableId() == table; }, 10.0))
        << "the room connection found him in his seat";
    // One session means that the first connection is gone and only the returning client is left.
    EXPECT_EQ(room_->sessionCount(), 1u);
    EXPECT_TRUE(clock().runUntil([] { return BQT_NetwrokProcessCenter::GetInstance() != nullptr; }, 10.0))
        << "and his table opens";
    EXPECT_EQ(LB_User::getInstance()->getChairId(), 0);
    EXPECT_TRUE(dialogs.alerts.empty());
}

}  // namespace
