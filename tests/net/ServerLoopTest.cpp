// The server loop over real loopback sockets: many connections, untrusted streams, back-pressure,
// flushing close, timers, posting and stopping.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>

#include "net/server/ServerLoop.h"
#include "tests/net/LoopTestUtil.h"

using namespace nettest;
using net::server::LoopLimits;
using net::server::SendStatus;
using net::server::ServerLoop;

namespace {

// Echoes every packet back to its sender.
struct EchoServer {
    // The echo calls send from inside the packet callback because send works only on the loop's
    // own thread.
    explicit EchoServer(LoopLimits limits = {})
        : runner(record.callbacks([this](ConnId id, const Got& g) {
              runner.loop.send(id, g.mainCmd, g.subCmd, g.body.data(), g.body.size());
          }),
                 limits) {}
    // Must stay above runner: the runner's callbacks use the record, so it has to be built first
    // and destroyed last.
    LoopRecord record;
    LoopRunner runner;
};

}  // namespace

TEST(ServerLoop, TwoThousandConnectionsEchoAndClose) {
    constexpr size_t kClients = 2000;
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // Client and server ends both live in this process, so each connection takes two descriptors;
    // with 64 spare that makes 4064. The soft limit can be raised only as far as the hard one,
    // hence the check afterwards.
    if (lim.rlim_cur < 2 * kClients + 64) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 2 * kClients + 64);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    ASSERT_GE(lim.rlim_cur, 2 * kClients + 64) << "not enough descriptors for the test";

    LoopLimits limits;
    // 0 switches the per-address cap off.
    limits.maxPerAddress = 0;  // every client comes from loopback
    EchoServer server(limits);
    ASSERT_TRUE(server.runner.ok);
    std::vector<std::unique_ptr<TestClient>> clients;
    // Every client connects and sends before any reply is read, so all 2000 connections are open
    // at once.
    for (size_t i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(clients.back()->connect(server.runner.loop.port())) << i;
        // The index serves as sub command and also shapes the body, whose length runs from 0 to
        // 49, so a reply sent to the wrong client would be noticed.
        ASSERT_TRUE(clients.back()->sendPacket(100, static_cast<uint16_t>(i),
                                               bodyOf(i % 50, static_cast<unsigned>(i))));
    }
    for (size_t i = 0; i < kClients; ++i) {
        ASSERT_TRUE(clients[i]->waitPackets(1)) << "client " << i;
        EXPECT_EQ(clients[i]->got.got[0],
                  (Got{100, static_cast<uint16_t>(i), bodyOf(i % 50, static_cast<unsigned>(i))}));
    }
    // The count is read on the loop's thread, through call.
    EXPECT_EQ(server.runner.call([&] { return server.runner.loop.connectionCount(); }), kClients);
    // Destroying the clients closes their sockets, which the server must report as closed by the
    // peer.
    clients.clear();
    ASSERT_TRUE(server.record.waitFor([&] { return server.record.closed.size() == kClients; }));
    for (const auto& [id, reason] : server.record.read([&] { return server.record.closed; }))
        EXPECT_EQ(reason, CloseReason::PeerClosed);
    EXPECT_EQ(server.runner.call([&] { return server.runner.loop.connectionCount(); }), 0u);
}

struct BadStreamCase {
    const char* name;
    // Gets the client because a good packet has to come from that client's own codec.
    std::function<std::vector<uint8_t>(TestClient&)> bytes;
    // Packets the server still hands on before it hangs up.
    size_t delivered;
};

void PrintTo(const BadStreamCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerLoopDrops : public ::testing::TestWithParam<BadStreamCase> {};

TEST_P(ServerLoopDrops, UntrustedStreamClosesTheConnection) {
    EchoServer server;
    TestClient c;
    ASSERT_TRUE(c.connect(server.runner.loop.port()));
    ASSERT_TRUE(c.sendRaw(GetParam().bytes(c)));
    EXPECT_TRUE(c.waitClosed()) << "the server should hang up";
    ASSERT_TRUE(server.record.waitFor([&] { return server.record.closed.size() == 1; }));
    EXPECT_EQ(server.record.read([&] { return server.record.closed.begin()->second; }),
              CloseReason::BadStream);
    EXPECT_EQ(server.record.read([&] { return server.record.packets.size(); }), GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerLoopDrops,
                         ::testing::Values(BadStreamCase{"FirstPacketTooShort",
                                                         [](TestClient&) {
                                                             // The size field says 8, a bare header, which leaves
                                                             // no room for the 4-byte key that a first packet
                                                             // must carry.
                                                             return std::vector<uint8_t>{0x66, 0, 8, 0,
                                                                                         0,    0, 0, 0};
                                                         },
                                                         0},
                                           BadStreamCase{"SizeBelowHeader",
                                                         [](TestClient& c) {
                                                             // The good first packet is delivered; the size of 2
                                                             // after it is below the 8-byte header, so the next
                                                             // frame can no longer be found.
                                                             auto s = c.encode(1, 1, {});
                                                             s.insert(s.end(), {0x66, 0, 2, 0, 0, 0, 0, 0});
                                                             return s;
                                                         },
                                                         1},
                                           BadStreamCase{"RepeatedBadCheckCodes",
                                                         [](TestClient& c) {
                                                             auto s = c.encode(1, 1, {});
                                                             // Three bad packets are enough to be dropped under
                                                             // the default limits. Each is encoded before its
                                                             // check code is changed, so nothing else about it is
                                                             // wrong.
                                                             for (int i = 0; i < 3; ++i) {
                                                                 auto bad = c.encode(1, 2, bodyOf(5));
                                                                 bad[1] ^= 0x10;
                                                                 s.insert(s.end(), bad.begin(), bad.end());
                                                             }
                                                             return s;
                                                         },
                                                         1}),
                         [](const ::testing::TestParamInfo<BadStreamCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ServerLoop, SendWaitsForTheClientsKeyAndChecksItsThread) {
    LoopRecord record;
    LoopRunner runner(record.callbacks());
    TestClient c;
    ASSERT_TRUE(c.connect(runner.loop.port()));
    ASSERT_TRUE(record.waitFor([&] { return record.opened.size() == 1; }));
    const ConnId id = record.read([&] { return record.opened[0]; });
    // The key comes with the client's first packet, and this client has sent nothing yet.
    EXPECT_EQ(runner.call([&] { return runner.loop.send(id, 1, 1, nullptr, 0); }), SendStatus::NoKey);
    // The same call from the test's thread. The thread is checked before the key, which is still
    // missing here.
    EXPECT_EQ(runner.loop.send(id, 1, 1, nullptr, 0), SendStatus::WrongThread);
    ASSERT_TRUE(c.sendPacket(1, 1));
    // Once this packet is recorded, the server must have the key.
    ASSERT_TRUE(record.waitFor([&] { return record.packets.size() == 1; }));
    // One byte too many: 8176 body bytes and the 8-byte header make the largest packet, 8184
    // bytes.
    EXPECT_EQ(runner.call([&] { return runner.loop.send(id, 1, 1, bodyOf(8177).data(), 8177); }),
              SendStatus::TooLong);
    EXPECT_EQ(runner.call([&] { return runner.loop.send(id, 2, 3, bodyOf(8176).data(), 8176); }),
              SendStatus::Ok);
    EXPECT_EQ(runner.call([&] { return runner.loop.send(99999, 2, 3, nullptr, 0); }),
              SendStatus::NoConnection);
    // Of all the sends above only the one that returned Ok may reach the client, so it has to be
    // the first packet.
    ASSERT_TRUE(c.waitPackets(1));
    EXPECT_EQ(c.got.got[0], (Got{2, 3, bodyOf(8176)}));
}

TEST(ServerLoop, CloseSendsWhatIsQueuedFirst) {
    LoopRecord record;
    // Declared empty so that the callback can capture it by reference before the runner exists. No
    // packet can arrive until the client connects, and by then it is set.
    std::unique_ptr<LoopRunner> runner;
    runner = std::make_unique<LoopRunner>(record.callbacks([&](ConnId id, const Got&) {
        for (uint16_t s = 1; s <= 3; ++s) runner->loop.send(id, 7, s, bodyOf(2000, s).data(), 2000);
        // Only asks for the close: the three packets queued before it still go out, while a send
        // after it is refused.
        runner->loop.close(id);
        EXPECT_EQ(runner->loop.send(id, 7, 4, nullptr, 0), SendStatus::Closing);
    }));
    TestClient c;
    ASSERT_TRUE(c.connect(runner->loop.port()));
    ASSERT_TRUE(c.sendPacket(1, 1));
    EXPECT_TRUE(c.waitClosed());
    // All 6000 body bytes came through whole before the connection ended.
    ASSERT_EQ(c.got.got.size(), 3u);
    EXPECT_EQ(c.got.got[2], (Got{7, 3, bodyOf(2000, 3)}));
    ASSERT_TRUE(record.waitFor([&] { return record.closed.size() == 1; }));
    EXPECT_EQ(record.read([&] { return record.closed.begin()->second; }), CloseReason::Requested);
}

// A client that sends but does not read: the server stops reading it while its output is piled
// up, refuses packets beyond the queue limit, and resumes once the client reads.
TEST(ServerLoop, BackPressureOnAClientThatDoesNotRead) {
    LoopLimits limits;
    limits.pauseReadingAbove = 64 * 1024;
    limits.maxQueuedBytes = 256 * 1024;
    LoopRecord record;
    std::unique_ptr<LoopRunner> runner;
    std::atomic<int> queuedPackets{0};
    // Starts at the largest value so that the check at the end fails if the late packet's callback
    // never stored a real one.
    std::atomic<size_t> queuedWhenLateArrived{SIZE_MAX};
    runner = std::make_unique<LoopRunner>(record.callbacks([&](ConnId id, const Got& g) {
        // Main command 1 makes the server pile up output; the later packet, with main command 2,
        // only records how much is still queued.
        if (g.mainCmd == 1) {
            const std::vector<uint8_t> body = bodyOf(8000);
            // Output is written when the turn ends; write it now and queue more until the socket
            // buffers are full and the queue stays above the pause limit.
            for (int round = 0; round < 1000; ++round) {
                // The running count is used as sub command, which numbers the packets 0, 1, 2 and
                // so on for the order check at the end. The loop ends at the first send that the
                // queue limit refuses.
                while (runner->loop.send(id, 9, static_cast<uint16_t>(queuedPackets.load()), body.data(),
                                         body.size()) == SendStatus::Ok)
                    ++queuedPackets;
                runner->loop.flush();
                // After a flush, more than 64 KiB left means that the socket takes no more, so
                // reading from this client is now paused.
                if (runner->loop.queuedBytes(id) > limits.pauseReadingAbove) break;
            }
        } else {
            queuedWhenLateArrived = runner->loop.queuedBytes(id);
        }
    }),
                                          limits);
    TestClient c;
    ASSERT_TRUE(c.connect(runner->loop.port()));
    ASSERT_TRUE(c.sendPacket(1, 1));
    ASSERT_TRUE(record.waitFor([&] { return record.packets.size() == 1; }));
    const ConnId id = record.read([&] { return record.packets[0].first; });
    // This runs on the loop's thread, so it cannot start before the filling callback has returned.
    // From here on queuedPackets no longer changes.
    const size_t queued = runner->call([&] { return runner->loop.queuedBytes(id); });
    EXPECT_GT(queued, limits.pauseReadingAbove);
    EXPECT_LE(queued, limits.maxQueuedBytes);

    ASSERT_TRUE(c.sendPacket(2, 1));  // arrives while the server is not reading
    // Reading on the client's side drains the server's queue, which is what lets it read again.
    ASSERT_TRUE(c.waitPackets(static_cast<size_t>(queuedPackets.load())))
        << c.got.got.size() << " of " << queuedPackets.load() << " packets arrived";
    ASSERT_TRUE(record.waitFor([&] { return record.packets.size() == 2; }));
    // Reading resumes only once the queue is down to half the pause limit, here 32 KiB, not as
    // soon as it falls below 64 KiB.
    EXPECT_LE(queuedWhenLateArrived.load(), limits.pauseReadingAbove / 2)
        << "the late packet was read before the client had taken its output";
    // No gap and no swap: the refused sends did not use up a number.
    for (size_t i = 0; i < c.got.got.size(); ++i) ASSERT_EQ(c.got.got[i].subCmd, i);
}

TEST(ServerLoop, TimersPostAndUserData) {
    LoopRecord record;
    LoopRunner runner(record.callbacks());
    std::atomic<int> fired{0};
    std::thread::id timerThread, postThread;
    const net::server::TimerId timer = runner.call([&] {
        // One call must keep firing, since the test waits for three runs of the same timer.
        return runner.loop.addTimer(5, [&] {
            timerThread = std::this_thread::get_id();
            ++fired;
        });
    });
    ASSERT_NE(timer, 0u);
    ASSERT_TRUE(eventually([&] { return fired.load() >= 3; }));
    // Cancelled before timerThread is read, because each firing writes it from the loop's thread.
    EXPECT_TRUE(runner.call([&] { return runner.loop.cancelTimer(timer); }));
    runner.call([&] { postThread = std::this_thread::get_id(); });
    EXPECT_EQ(timerThread, runner.thread.get_id());
    EXPECT_EQ(postThread, runner.thread.get_id());

    TestClient c;
    ASSERT_TRUE(c.connect(runner.loop.port()));
    ASSERT_TRUE(record.waitFor([&] { return record.opened.size() == 1; }));
    const ConnId id = record.read([&] { return record.opened[0]; });
    int tag = 0;
    runner.call([&] { runner.loop.setUserData(id, &tag); });
    EXPECT_EQ(runner.call([&] { return runner.loop.userData(id); }), &tag);
    // An id without a connection gives null rather than another connection's pointer.
    EXPECT_EQ(runner.call([&] { return runner.loop.userData(id + 1); }), nullptr);
}

TEST(ServerLoop, StopClosesOpenConnections) {
    LoopRecord record;
    LoopRunner runner(record.callbacks());
    TestClient c;
    ASSERT_TRUE(c.connect(runner.loop.port()));
    ASSERT_TRUE(record.waitFor([&] { return record.opened.size() == 1; }));
    runner.stop();
    EXPECT_FALSE(runner.loop.isRunning());
    // Read without waiting: the close callback must already have run when stop returns.
    EXPECT_EQ(record.read([&] { return record.closed.begin()->second; }), CloseReason::LoopStopped);
    EXPECT_TRUE(c.waitClosed());
}

TEST(ServerLoop, RefusesConnectionsAboveTheLimit) {
    LoopLimits limits;
    limits.maxConnections = 2;
    LoopRecord record;
    LoopRunner runner(record.callbacks(), limits);
    TestClient a, b, third;
    ASSERT_TRUE(a.connect(runner.loop.port()));
    ASSERT_TRUE(b.connect(runner.loop.port()));
    ASSERT_TRUE(record.waitFor([&] { return record.opened.size() == 2; }));
    // Connecting succeeds even for a refused client, because the system completes the TCP
    // handshake before the server decides. The refusal shows only as the close that follows.
    ASSERT_TRUE(third.connect(runner.loop.port()));
    EXPECT_TRUE(third.waitClosed());
    // A refused connection is never announced as opened.
    EXPECT_EQ(record.read([&] { return record.opened.size(); }), 2u);
}

// One address cannot take every slot: above its cap its connections are refused as they come,
// while another address still gets in, and a closed connection frees its slot.
TEST(ServerLoop, RefusesConnectionsAboveTheCapOfTheirAddress) {
    LoopLimits limits;
    limits.maxPerAddress = 2;
    LoopRecord record;
    LoopRunner runner(record.callbacks(), limits);
    TestClient a, b, third, other;
    ASSERT_TRUE(a.connect(runner.loop.port()));
    ASSERT_TRUE(b.connect(runner.loop.port()));
    ASSERT_TRUE(record.waitFor([&] { return record.opened.size() == 2; }));
    ASSERT_TRUE(third.connect(runner.loop.port()));
    EXPECT_TRUE(third.waitClosed());
    // A different loopback address has its own count, so it gets in while the first address is
    // still at its cap of 2.
    ASSERT_TRUE(other.connect(runner.loop.port(), "127.0.0.2"));
    ASSERT_TRUE(record.waitFor([&] { return record.opened.size() == 3; }));
    a.close();
    // The server must have noticed the close first, or the slot could still be taken when the next
    // client arrives.
    ASSERT_TRUE(record.waitFor([&] { return record.closed.size() == 1; }));
    TestClient again;
    ASSERT_TRUE(again.connect(runner.loop.port()));
    // opened only grows: a, b, other and again make 4, although a is already closed.
    EXPECT_TRUE(record.waitFor([&] { return record.opened.size() == 4; }));
}
