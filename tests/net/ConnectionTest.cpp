// The client connection over real loopback sockets: connect outcomes and their events, quiet
// close, what the first packet looks like on the wire, and the full round trip through the
// server loop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "tests/net/ClientFixture.h"
#include "tests/net/LoopTestUtil.h"

using namespace nettest;

namespace {
const std::vector<std::string> kDropped = {"EVENT_SERVER_DROPPED", "EVENT_SERVER_DROPPED2",
                                           "EVENT_Disconnection"};
const std::vector<std::string> kConnectError = {"EVENT_SERVER_CONNECT_ERROR", "EVENT_SERVER_CONNECT_ERROR2",
                                                "EVENT_Disconnection"};
// Takes the first list by value, so the shared constant lists stay unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

// The parameter is true for IPv6 and false for IPv4.
class Connect : public ClientTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Connect, ReachesALoopbackListener) {
    const bool ipv6 = GetParam();
    RawListener listener(ipv6);
    open(ipv6 ? "::1" : "127.0.0.1", listener.port());
    // A wrapper with a host counts as alive even before connect() is called.
    EXPECT_TRUE(wrapper->isAlive());
    wrapper->connect();
    ASSERT_TRUE(runUntil([&] { return !events().empty(); }));
    EXPECT_EQ(events(), std::vector<std::string>{"EVENT_SERVER_DidConnection"});
    EXPECT_TRUE(wrapper->isAlive());
    // Accepting this late works because the kernel completes the handshake from the listen queue,
    // without waiting for accept().
    EXPECT_NE(listener.accept(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Loopback, Connect, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "IPv6" : "IPv4"; });

TEST_F(ClientTest, ServerCloseRaisesTheDropEventsInOrder) {
    RawListener listener;
    auto peer = connectAndGreet(listener);
    ASSERT_TRUE(peer);
    peer->close();
    // Four events: the connection event left by connectAndGreet, then the three drop events.
    ASSERT_TRUE(runUntil([&] { return events().size() == 4; }));
    EXPECT_EQ(events(), concat({"EVENT_SERVER_DidConnection"}, kDropped));
    EXPECT_FALSE(wrapper->isAlive());
    // Another second of virtual time gives a repeated report the chance to appear.
    clock().advance(1.0);
    EXPECT_EQ(events().size(), 4u) << "a drop is reported once";
}

TEST_F(ClientTest, DisConnectionRaisesNothing) {
    RawListener listener;
    auto peer = connectAndGreet(listener);
    ASSERT_TRUE(peer);
    // Queues a packet right before the close, so that the check below shows the queue being
    // emptied. The second disConnection() must be harmless.
    wrapper->SendData(3, 3);
    wrapper->disConnection();
    wrapper->disConnection();
    EXPECT_EQ(wrapper->pendingSendPackets(), 0u);
    ASSERT_TRUE(runUntil([&] { return !peer->poll(); })) << "the server should see the close";
    ASSERT_TRUE(runUntil([] { return BQT_BSDSocket::liveThreads() == 0; }));
    // By now the network thread has ended, so these three virtual seconds would bring out a late
    // drop event or a timer still running.
    clock().advance(3.0);
    EXPECT_EQ(events(), std::vector<std::string>{"EVENT_SERVER_DidConnection"});
}

// The client closes its own socket here, yet the events match those of a server close, unlike
// disConnection(), which stays silent.
TEST_F(ClientTest, TestCloseIsReportedAsADrop) {
    RawListener listener;
    auto peer = connectAndGreet(listener);
    ASSERT_TRUE(peer);
    wrapper->testClose();
    ASSERT_TRUE(runUntil([&] { return events().size() == 4; }));
    EXPECT_EQ(events(), concat({"EVENT_SERVER_DidConnection"}, kDropped));
}

TEST_F(ClientTest, NoAddressConnectableRaisesTheConnectErrors) {
    // The port was bound and released a moment ago, so the kernel refuses the connect at once.
    // That gives the connect error events, whereas a failed readiness wait gives the drop events.
    open("127.0.0.1", closedPort());
    wrapper->connect();
    ASSERT_TRUE(runUntil([&] { return events().size() == 3; }));
    EXPECT_EQ(events(), kConnectError);
    EXPECT_FALSE(wrapper->isAlive());
}

// Failures before the loop runs: the drop events, never "connected".
struct EarlyFailure {
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    bool nullHost;
    // 70000 lies beyond the 16-bit port range, so it cannot be resolved to an address.
    int port;                   // -1 for the listener's port
    SocketReadiness readiness;  // what the readiness wait reports
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const EarlyFailure& c, std::ostream* os) {
    *os << c.name;
}

class EarlyFailures : public ClientTest, public ::testing::WithParamInterface<EarlyFailure> {};

TEST_P(EarlyFailures, RaiseTheDropEvents) {
    const EarlyFailure& c = GetParam();
    RawListener listener;
    open(c.nullHost ? nullptr : "127.0.0.1", c.port == -1 ? listener.port() : c.port);
    // Atomic because the hook below writes it on the network thread while the test thread reads
    // it.
    std::atomic<int> waitedMs{0};
    // Has to be installed before connect(), which starts the thread that calls it. It answers
    // immediately, so the timeout case takes no real two seconds.
    wrapper->getSocket()->setReadyWait([&](int, int timeoutMs) {
        waitedMs = timeoutMs;
        return c.readiness;
    });
    if (c.nullHost) {
        EXPECT_FALSE(wrapper->isAlive()) << "a wrapper without a host is dead at once";
    }
    wrapper->connect();
    // Three events and not four: the connection event must be absent, since the failure comes
    // before the connection is reported.
    ASSERT_TRUE(runUntil([&] { return events().size() == 3; }));
    EXPECT_EQ(events(), kDropped);
    EXPECT_FALSE(wrapper->isAlive());
    // Just the two readiness cases get as far as the listener. There the TCP handshake has
    // succeeded and the failure is simulated afterwards, so a connection is waiting to be accepted
    // and the client must close it.
    if (c.port == -1 && !c.nullHost) {
        EXPECT_EQ(waitedMs.load(), 2000) << "the connect procedure waits up to 2 seconds";
        auto peer = listener.accept();
        ASSERT_TRUE(peer);
        EXPECT_TRUE(runUntil([&] { return !peer->poll(); })) << "the client closes its socket";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyFailures,
    ::testing::Values(EarlyFailure{"NullHost", true, -1, SocketReadiness::Ready},
                      EarlyFailure{"UnresolvablePort", false, 70000, SocketReadiness::Ready},
                      EarlyFailure{"ReadinessTimeout", false, -1, SocketReadiness::Timeout},
                      EarlyFailure{"ReadinessError", false, -1, SocketReadiness::Error}),
    [](const ::testing::TestParamInfo<EarlyFailure>& i) { return std::string(i.param.name); });

// A server that never completes the handshake: the connect gives up after the ready wait (two
// seconds of real time on the network thread) instead of the kernel's two-minute retries.
TEST_F(ClientTest, AConnectThatNeverCompletesTimesOut) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full()) << "could not fill the listener's backlog";
    open("127.0.0.1", listener.port());
    wrapper->connect();
    const auto start = std::chrono::steady_clock::now();
    // The wait being tested runs in real time, so the bound is raised from the default 5 seconds
    // to 20.
    ASSERT_TRUE(runUntil([&] { return events().size() == 3; }, 20.0));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(events(), kDropped);
    EXPECT_FALSE(wrapper->isAlive());
    // The clock was started after connect(), so a little of the 2 seconds may already be gone; 1.5
    // leaves room for that and still rules out an immediate failure.
    EXPECT_GE(waited, 1.5) << "the drop comes from the ready wait running out";
    // Runs with virtual time frozen, so the thread has to end by itself and not through a timer.
    EXPECT_TRUE(waitFrozen([] { return BQT_BSDSocket::liveThreads() == 0; }));
}

// Releasing the connection while its connect is still waiting ends the network thread before
// the release returns.
TEST_F(ClientTest, ReleasingAConnectionJoinsItsThread) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full()) << "could not fill the listener's backlog";
    open("127.0.0.1", listener.port());
    wrapper->connect();
    // Proves that there is a thread to join; otherwise the zero below would mean nothing.
    ASSERT_EQ(BQT_BSDSocket::liveThreads(), 1);
    wrapper->release();
    // TearDown releases a non-null wrapper, so leaving the pointer set would release it twice.
    wrapper = nullptr;
    // Checked without waiting, since release() must not return before the thread is gone.
    EXPECT_EQ(BQT_BSDSocket::liveThreads(), 0);
    clock().advance(3.0);
    EXPECT_TRUE(events().empty());
}

TEST_F(ClientTest, OnlyTheFirstPacketOnTheWireCarriesTheKey) {
    RawListener listener;
    auto peer = connectAndGreet(listener);
    ASSERT_TRUE(peer);
    // 8 header bytes + 4 key bytes + 6 body bytes = 18. The length field at offset 2 counts the
    // whole packet, and the key sits at offset 8, between the commands and the body.
    ASSERT_EQ(peer->raw.size(), 18u) << "header, key and 6 body bytes";
    EXPECT_EQ(net::codec::loadLe16(peer->raw.data() + 2), 18);
    EXPECT_EQ(net::codec::loadLe32(peer->raw.data() + 8), wrapper->getCodec().initialKey());
    EXPECT_EQ(peer->got.got[0], (Got{1, 2, bodyOf(6)}));

    ASSERT_TRUE(wrapper->SendData(1, 3, bodyOf(5).data(), 5));
    // The refused packet must put nothing on the wire and leave the sequence intact; the total of
    // 18 + 13 bytes below confirms it.
    EXPECT_FALSE(wrapper->SendData(1, 4, bodyOf(8177).data(), 8177)) << "longer than the server accepts";
    ASSERT_TRUE(runUntil([&] { return peer->poll() && peer->got.got.size() == 2; }));
    EXPECT_EQ(peer->raw.size(), 18u + 13u);
    // raw collects the whole stream, so the second packet starts at offset 18. It carries no key:
    // 8 + 5 = 13 bytes.
    EXPECT_EQ(net::codec::loadLe16(peer->raw.data() + 18 + 2), 13);
    EXPECT_EQ(peer->got.got[1], (Got{1, 3, bodyOf(5)}));
}

// Every body length goes client -> server loop -> client and comes back unchanged, so both
// directions keep their keys in step over every length class.
TEST_F(ClientTest, EveryBodyLengthRoundTripsThroughTheServerLoop) {
    // Declared before the server so that it is destroyed after it: the loop thread writes into the
    // record until LoopRunner's destructor has joined it.
    LoopRecord record;
    // Declared apart from its creation because the echo callback captures this pointer by
    // reference and reaches the loop through it. By the time a packet arrives, the assignment is
    // long done.
    std::unique_ptr<LoopRunner> server;
    server = std::make_unique<LoopRunner>(record.callbacks([&](ConnId id, const Got& g) {
        server->loop.send(id, g.mainCmd, g.subCmd, g.body.data(), g.body.size());
    }));
    ASSERT_TRUE(server->ok);
    open("127.0.0.1", server->loop.port());
    wrapper->connect();
    // The packets are queued right after connect(), before the connection is reported, so the test
    // also covers sending early. The first has an empty body and carries the key.
    std::vector<Got> sent;
    for (size_t n = 0; n <= 300; ++n)
        sent.push_back(Got{100, static_cast<uint16_t>(n), bodyOf(n, static_cast<unsigned>(n))});
    // The longest body allowed once the key has been sent, bringing the total to 302 packets.
    sent.push_back(Got{100, 8176, bodyOf(8176)});
    for (const Got& g : sent)
        ASSERT_TRUE(wrapper->SendData(g.mainCmd, g.subCmd, g.body.data(), g.body.size()));
    ASSERT_TRUE(runUntil([&] { return packets().size() == sent.size(); }, 30.0)) << packets().size();
    // Compares whole lists, so the order of arrival counts as well as the contents.
    EXPECT_EQ(packets(), sent);
    EXPECT_EQ(wrapper->getCodec().stats().badChecks, 0u);
}
