// The plaza server over loopback with the real store: the answers a client reads for a WeChat
// logon with a login secret the store issued, a guest who registers and comes back, a player who
// holds a seat, and room servers that stopped reporting.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "plaza/wire/PlazaRecords.h"
#include "room/wire/GbkText.h"
#include "room/wire/WireText.h"
#include "server/plaza/PlazaServer.h"
#include "server/store/Store.h"
#include "tests/server_room/TestClient.h"

using namespace server::plaza;
using server::room::test::Packet;
using server::room::test::TestClient;
namespace w = ::plaza::wire;

namespace {

// Runs a real server on a store file in a fresh directory per test. The test keeps its own Store
// open on the same file, so what it writes through db_ is what the server reads, and both take the
// time from now_. The server is declared after the clock and the store and is therefore destroyed
// before them.
class PlazaServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/mj-plaza-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        // Reads now_ at each call, so a test can move time for its own store and the running
        // server at once.
        storeOptions_.now = [this] { return now_.load(); };
        std::string error;
        db_ = store::Store::open(dir_ + "/store.sqlite", storeOptions_, &error);
        ASSERT_TRUE(db_) << error;
        store::WeChatProfile profile;
        profile.openId = "open-id-1";
        profile.nickname = "微信玩家";
        profile.gender = 2;
        // The 8 comes back as the room cards in the logon answer.
        auto login = db_->loginWithWeChat(profile, 8);
        ASSERT_TRUE(login);
        user_ = login->user;
        auto secret = db_->issueLoginSecret(user_.userId, 3600);
        ASSERT_TRUE(secret);
        secret_ = *secret;
        ASSERT_TRUE(
            db_->registerServer(store::GameServerRecord{1, 106, 1, "一号房间", "127.0.0.1", 7610, 0, 0}));
        // The count of 7 is what the server list must show for this server.
        ASSERT_TRUE(db_->reportOnline(1, 7));

        PlazaServerOptions o;
        // Port 0 lets the system pick a free one, so parallel runs do not collide; converse asks
        // the server which port it got.
        o.port = 0;
        o.storePath = dir_ + "/store.sqlite";
        o.storeOptions = storeOptions_;
        plaza_ = PlazaServer::start(o, &error);
        ASSERT_TRUE(plaza_) << error;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so the server may not
        // exist. It is stopped before its store file is removed.
        if (plaza_) plaza_->stop();
        // With an error code the removal does not throw, so a leftover file cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Sends one request on a new connection and reads the answer up to its last packet.
    std::vector<Packet> converse(std::uint16_t m, std::uint16_t s, const std::vector<std::uint8_t>& body) {
        TestClient c(plaza_->port());
        EXPECT_TRUE(c.connected());
        c.send(m, s, body);
        std::vector<Packet> got;
        while (auto p = c.next()) {
            got.push_back(*p);
            if (p->is(2, 104) || p->is(1, 101) || p->is(1, 102)) break;
        }
        return got;
    }
    static std::vector<std::pair<std::uint16_t, std::uint16_t>> commandsOf(const std::vector<Packet>& ps) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
        for (const Packet& p : ps) out.push_back({p.mainCmd, p.subCmd});
        return out;
    }

    // Atomic because tests advance it while the server is running.
    std::atomic<std::int64_t> now_{1700000000};
    store::OpenOptions storeOptions_;
    std::string dir_;
    std::unique_ptr<store::Store> db_;
    std::unique_ptr<PlazaServer> plaza_;
    store::UserRecord user_;
    std::string secret_;
};

using Cmds = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

TEST_F(PlazaServerTest, WeChatLogonWithAnIssuedSecret) {
    // Written after the server has started, yet the logon below must already carry 1/117 for it.
    ASSERT_TRUE(db_->setSetting("plaza.voice_chat", "1"));
    const auto got = converse(1, 6, w::encode(w::makeWeChatLogon(user_.userId, secret_)));
    ASSERT_EQ(commandsOf(got), (Cmds{{1, 110}, {1, 117}, {2, 101}, {2, 103}, {2, 104}}));
    w::WeChatLogonSuccess ok;
    ASSERT_TRUE(w::decode(got[0].body, ok));
    EXPECT_EQ(ok.userId, user_.userId);
    EXPECT_EQ(ok.roomCards, 8);
    EXPECT_EQ(::room::wire::gbkToUtf8(::room::wire::getText(ok.nickname)), "微信玩家");
    w::GameServerList servers;
    ASSERT_TRUE(w::decode(got[3].body, servers));
    ASSERT_EQ(servers.servers.size(), 1u);
    EXPECT_EQ(servers.servers[0].serverId, 1);
    EXPECT_EQ(servers.servers[0].port, 7610);
    EXPECT_EQ(servers.servers[0].onlineCount, 7u);

    // A rejected secret gets neither user data nor lists, just the two packets that end the
    // attempt.
    const auto wrong = converse(1, 6, w::encode(w::makeWeChatLogon(user_.userId, std::string(32, '0'))));
    EXPECT_EQ(commandsOf(wrong), (Cmds{{1, 111}, {1, 102}}));
}

// A new guest's password is what his next logon proves, and what the room servers accept.
TEST_F(PlazaServerTest, GuestRegistersAndComesBack) {
    const auto first = converse(1, 5, {1});
    ASSERT_EQ(commandsOf(first).front(), (std::pair<std::uint16_t, std::uint16_t>{1, 100}));
    w::LogonSuccess ok;
    ASSERT_TRUE(w::decode(first[0].body, ok));
    const std::string password = ::room::wire::getText(ok.password);
    // Kept in GBK exactly as received, because the account logon sends the name back in that
    // encoding.
    const std::string accountGbk = ::room::wire::getText(ok.nickname);
    const auto again = converse(1, 1, w::encode(w::makeAccountLogon(accountGbk, password)));
    ASSERT_EQ(commandsOf(again).front(), (std::pair<std::uint16_t, std::uint16_t>{1, 100}));
    w::LogonSuccess ok2;
    ASSERT_TRUE(w::decode(again[0].body, ok2));
    EXPECT_EQ(ok2.userId, ok.userId);
    // Checks against the store directly, without going through the plaza server.
    EXPECT_TRUE(db_->authenticate(ok.userId, password)) << "the room logon takes it";
    // A wrong guest password is refused with 1/101, unlike a wrong WeChat secret, which gets 1/111
    // and 1/102.
    const auto wrong = converse(1, 1, w::encode(w::makeAccountLogon(accountGbk, std::string(32, 'e'))));
    EXPECT_EQ(commandsOf(wrong), (Cmds{{1, 101}}));
}

TEST_F(PlazaServerTest, AHeldSeatAndStaleServers) {
    auto room = db_->createRoom(user_.userId, 1, store::RoomRule{}, 1, [] { return 654321u; });
    ASSERT_TRUE(room);
    // Membership in a room is what adds 1/112 to the answer, just before the list end.
    ASSERT_TRUE(db_->addMember(room->roomId, user_.userId, 0));
    ASSERT_TRUE(db_->registerServer(store::GameServerRecord{2, 106, 2, "二号房间", "127.0.0.1", 7611, 0, 0}));
    // Server 1 last reported before this jump and server 2 reports after it, so at the logon their
    // reports are 31 and 0 seconds old.
    now_ += 31;
    ASSERT_TRUE(db_->reportOnline(2, 1));
    const auto got = converse(1, 6, w::encode(w::makeWeChatLogon(user_.userId, secret_)));
    // No 1/117 here, since this test leaves the voice setting alone.
    ASSERT_EQ(commandsOf(got), (Cmds{{1, 110}, {2, 101}, {2, 103}, {1, 112}, {2, 104}}));
    w::GameServerList servers;
    ASSERT_TRUE(w::decode(got[2].body, servers));
    ASSERT_EQ(servers.servers.size(), 1u) << "server 1 has not reported for 31 seconds";
    EXPECT_EQ(servers.servers[0].serverId, 2);
}

TEST_F(PlazaServerTest, TheClientsCloseEndsTheConversation) {
    {
        // The inner block ends the client's life, and with it the connection, before the session
        // count is read again.
        TestClient c(plaza_->port());
        c.send(1, 6, w::encode(w::makeWeChatLogon(user_.userId, secret_)));
        ASSERT_TRUE(c.waitFor(2, 104));
        // The session outlives the last packet of the answer; it is the client's close that
        // removes it.
        EXPECT_EQ(plaza_->sessionCount(), 1u);
    }
    // The server notices the close on its own time, so this polls for up to 200 * 5 ms = 1 second
    // and stops early on success.
    for (int i = 0; i < 200 && plaza_->sessionCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(plaza_->sessionCount(), 0u);
}

}  // namespace
