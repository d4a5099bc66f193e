// The plaza connection over loopback sockets: the connect on the calling thread, the keep-alive,
// the supervision that reports a loss once, the dispatcher answer that drops the connection, and
// the packets of the requests.

#include <gtest/gtest.h>

#include <poll.h>

#include "account/AccountKeys.h"
#include "app/text/SundryText.h"
#include "tests/plaza/PlazaFixture.h"

using namespace plazatest;
using nettest::Got;

namespace {
const std::vector<Posted> kLost = {{"EVENT_SERVER_ERROR", Dov_SocketDataWrapper::kConnectionFailedText},
                                   {"request_login_fail", "auto"}};
}  // namespace

class PlazaConnection : public PlazaTest {
  protected:
    // Opens a conversation, sends one request so that the peer learns the key.
    std::unique_ptr<nettest::RawPeer> greet() {
        openPlaza(listener.port());
        auto peer = listener.accept(0);
        if (!peer) return nullptr;
        LB_PlazaClientRequest::getInstance()->wechatLogin();
        EXPECT_TRUE(waitFrozen([&] { return peer->poll() && peer->got.got.size() == 1; }));
        return peer;
    }
    size_t keepAlives(nettest::RawPeer& peer) {
        size_t n = 0;
        for (const Got& g : peer.got.got) n += g.mainCmd == 0 && g.subCmd == 1;
        return n;
    }

    nettest::RawListener listener;
};

// getInstance() returns with the connection made: the connect ran on this thread.
TEST_F(PlazaConnection, ConnectsOnTheCallingThreadAndSendsTheWeChatLogon) {
    eng::UserDefault::getInstance()->setIntegerForKey("WECHAT_LOGIN_USER_ID", 1234);
    eng::SecureStore::getInstance()->setString("WECHAT_LOGIN_PASSWORD", "s3cret");
    openPlaza(listener.port());
    auto peer = listener.accept(0);
    ASSERT_TRUE(peer) << "connected before getInstance returned";
    EXPECT_TRUE(wrapper()->isAlive());
    LB_PlazaClientRequest::getInstance()->wechatLogin();
    ASSERT_TRUE(waitFrozen([&] { return peer->poll() && peer->got.got.size() == 1; }));
    EXPECT_EQ(peer->got.got[0], (Got{1, 6, w::encode(w::makeWeChatLogon(1234, "s3cret"))}));
    EXPECT_TRUE(posted.empty());
}

// A plaza that takes the connection and says nothing gets a keep-alive every 15 seconds; its own
// probes are not answered.
TEST_F(PlazaConnection, KeepAliveEveryFifteenSecondsAndProbesUnanswered) {
    auto peer = greet();
    ASSERT_TRUE(peer);
    clock().advance(14.9);
    EXPECT_TRUE(waitFrozen([&] { return peer->poll() && keepAlives(*peer) == 0; }, 0.2));
    clock().advance(0.2);
    ASSERT_TRUE(waitFrozen([&] { return peer->poll() && keepAlives(*peer) == 1; }));
    clock().advance(15.0);
    ASSERT_TRUE(waitFrozen([&] { return peer->poll() && keepAlives(*peer) == 2; }));
    peer->write(peer->packet(0, 1));
    clock().advance(1.0);
    waitFrozen([&] { return !peer->poll() || keepAlives(*peer) > 2; }, 0.3);
    EXPECT_EQ(keepAlives(*peer), 2u) << "the server's probe is not answered";
    EXPECT_TRUE(posted.empty());
}

TEST_F(PlazaConnection, AServerCloseIsReportedOnceWithinTwoSeconds) {
    auto peer = greet();
    ASSERT_TRUE(peer);
    peer->close();
    ASSERT_TRUE(waitFrozen([] { return BQT_BSDSocket::liveThreads() == 0; }));
    EXPECT_FALSE(wrapper()->isAlive());
    clock().advance(2.1);
    EXPECT_EQ(posted, kLost);
    clock().advance(10.0);
    EXPECT_EQ(posted, kLost) << "a loss is told once";
}

TEST_F(PlazaConnection, NoPlazaIsReportedWithinTwoSeconds) {
    openPlaza(nettest::closedPort());
    EXPECT_FALSE(wrapper()->isAlive()) << "the refused connect is known when getInstance returns";
    // The loop, finding no socket, reports the loss once more; let it do so before time moves.
    ASSERT_TRUE(waitFrozen([] { return BQT_BSDSocket::liveThreads() == 0; }));
    clock().advance(2.1);
    EXPECT_EQ(posted, kLost);
    clock().advance(10.0);
    EXPECT_EQ(posted, kLost);
}

TEST_F(PlazaConnection, NoHostIsReportedAtOnce) {
    LB_GameCfg::destroyInstance();  // a configuration that was never read
    openPlaza(listener.port());
    EXPECT_EQ(posted, kLost) << "posted while the connection was made";
    clock().advance(10.0);
    EXPECT_EQ(posted, kLost);
    EXPECT_FALSE(listener.accept(0));
}

// A main command the dispatcher does not know drops the connection: the rest of that read is
// not dispatched, and the supervision tells the loss.
TEST_F(PlazaConnection, AnUnknownMainCommandDropsTheConnection) {
    auto peer = greet();
    ASSERT_TRUE(peer);
    Bytes both = peer->packet(9, 1);
    const Bytes next = peer->packet(1, 111);
    both.insert(both.end(), next.begin(), next.end());
    peer->write(both);
    ASSERT_TRUE(waitFrozen([&] { return wrapper()->pendingReceiveChunks() > 0; }));
    clock().advance(0.05);
    EXPECT_FALSE(wrapper()->isAlive());
    // The closed socket ends the loop, which reports it too.
    ASSERT_TRUE(waitFrozen([] { return BQT_BSDSocket::liveThreads() == 0; }));
    clock().advance(2.1);
    EXPECT_EQ(posted, kLost) << "no WECHAT_LOGIN_FAIL from the packet after it";
    EXPECT_TRUE(waitFrozen([&] { return !peer->poll(); }));
}

// Several answers in one read are all dispatched, in one pump tick.
TEST_F(PlazaConnection, AnswersInOneReadAreDispatchedTogether) {
    auto peer = greet();
    ASSERT_TRUE(peer);
    Bytes burst;
    for (uint16_t sub : {109, 111, 109}) {
        const Bytes p = peer->packet(1, sub);
        burst.insert(burst.end(), p.begin(), p.end());
    }
    peer->write(burst);
    ASSERT_TRUE(waitFrozen([&] { return wrapper()->pendingReceiveChunks() > 0; }));
    clock().advance(0.05);
    EXPECT_EQ(names(), (std::vector<std::string>{"LB_DISPLAY_ANTI_ADDICTION", "WECHAT_LOGIN_FAIL",
                                                 "LB_DISPLAY_ANTI_ADDICTION"}));
}

// The guest sign-in: a registration while no guest is stored, else the account logon with the
// password as a digest (a stored 32-character text is one already).
TEST_F(PlazaConnection, GuestPackets) {
    auto peer = greet();
    ASSERT_TRUE(peer);
    LB_PlazaClientRequest* r = LB_PlazaClientRequest::getInstance();
    r->loginWithToken();
    ASSERT_TRUE(waitFrozen([&] { return peer->poll() && peer->got.got.size() == 2; }));
    EXPECT_EQ(peer->got.got[1], (Got{1, 5, {1}}));

    eng::UserDefault* ud = eng::UserDefault::getInstance();
    ud->setStringForKey(accountkeys::kVisitorAccount, "游客" + std::string(40, 'g'));
    ud->setStringForKey(accountkeys::kVisitorGameID, "700001");
    const std::string digest = "0123456789abcdef0123456789abcdef";
    eng::SecureStore::getInstance()->setString(accountkeys::kVisitorPassWord, digest);
    r->loginWithToken();
    eng::SecureStore::getInstance()->setString(accountkeys::kVisitorPassWord, "short");
    r->accountLogin();
    ASSERT_TRUE(waitFrozen([&] { return peer->poll() && peer->got.got.size() == 4; }));
    const std::string account = gbk("游客") + std::string(27, 'g');  // 31 GBK bytes
    EXPECT_EQ(peer->got.got[2], (Got{1, 1, w::encode(w::makeAccountLogon(account, digest))}));
    EXPECT_EQ(peer->got.got[3],
              (Got{1, 1, w::encode(w::makeAccountLogon(account, Sundry::MD5Hex("short")))}));
}

TEST(PlazaDigest, ThirtyTwoCharactersAreADigestAlready) {
    const std::string d(32, 'z');
    EXPECT_EQ(LB_PlazaClientRequest::passwordDigest(d), d);
    EXPECT_EQ(LB_PlazaClientRequest::passwordDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(LB_PlazaClientRequest::passwordDigest(std::string(33, 'z')),
              Sundry::MD5Hex(std::string(33, 'z')));
}
