// Loops on several threads: the close deadlines in due order, the connection caps they share,
// connections handed from one loop to another with their stream and output, and accepted
// connections spread over the loops.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "net/server/CloseDeadlines.h"
#include "net/server/ConnectionQuota.h"
#include "net/server/ServerLoop.h"
#include "tests/net/LoopTestUtil.h"

using namespace nettest;
using net::server::CloseDeadlines;
using net::server::ConnectionQuota;
using net::server::LoopCallbacks;
using net::server::ServerLoop;

TEST(CloseDeadlines, HandsOutOnlyWhatIsDueEarliestFirst) {
    CloseDeadlines d;
    EXPECT_EQ(d.msUntilNext(0), -1);
    d.add(30, 5000);
    d.add(10, 1000);
    d.add(20, 1000);
    d.add(40, 9000);
    EXPECT_EQ(d.msUntilNext(400), 600);
    EXPECT_TRUE(d.takeDue(999).empty());
    EXPECT_EQ(d.takeDue(1000), (std::vector<ConnId>{10, 20}));
    EXPECT_TRUE(d.takeDue(1000).empty());  // each once
    EXPECT_EQ(d.msUntilNext(6000), 0);      // one is overdue
    EXPECT_EQ(d.takeDue(100000), (std::vector<ConnId>{30, 40}));
    EXPECT_EQ(d.size(), 0u);
    EXPECT_EQ(d.msUntilNext(100000), -1);
}

TEST(ConnectionQuota, CapsInAllAndPerAddressUntilReleased) {
    ConnectionQuota q(3, 2);
    using V = ConnectionQuota::Verdict;
    EXPECT_EQ(q.admit("10.0.0.1"), V::Admitted);
    EXPECT_EQ(q.admit("10.0.0.1"), V::Admitted);
    EXPECT_EQ(q.admit("10.0.0.1"), V::TooManyFromAddress);
    EXPECT_EQ(q.admit("10.0.0.2"), V::Admitted);
    EXPECT_EQ(q.admit("10.0.0.3"), V::TooMany);
    q.release("10.0.0.1");
    EXPECT_EQ(q.fromAddress("10.0.0.1"), 1u);
    EXPECT_EQ(q.admit("10.0.0.3"), V::Admitted);
    EXPECT_EQ(q.total(), 3u);
    ConnectionQuota open(10, 0);  // no cap per address
    for (int i = 0; i < 10; ++i) EXPECT_EQ(open.admit("::1"), V::Admitted);
    EXPECT_EQ(open.admit("::1"), V::TooMany);
}

namespace {

// Two loops on their threads, the first listening; `a` and `b` record what each one's
// callbacks saw.
struct TwoLoops {
    TwoLoops(std::function<void(ConnId, const Got&)> onA, std::function<void(ConnId, const Got&)> onB,
             std::shared_ptr<ConnectionQuota> quota = nullptr)
        : loopA(a.callbacks(std::move(onA)), {}, quota), loopB(b.callbacks(std::move(onB)), {}, quota) {
        loopA.setIdSpace(16, 2);
        loopB.setIdSpace(17, 2);
        ok = loopA.listen("127.0.0.1", 0);
    }
    void start() {
        ta = std::thread([this] { loopA.run(); });
        tb = std::thread([this] { loopB.run(); });
    }
    ~TwoLoops() {
        loopA.stop();
        loopB.stop();
        if (ta.joinable()) ta.join();
        if (tb.joinable()) tb.join();
    }
    LoopRecord a, b;
    ServerLoop loopA, loopB;
    std::thread ta, tb;
    bool ok = false;
};

}  // namespace

// The first packet makes loop A answer and hand the connection to loop B; the second, sent in
// the same write, is B's. The client sees one unbroken stream, and only B hears the close.
TEST(ServerLoopHandOver, TheStreamGoesOnOnTheOtherLoop) {
    std::atomic<int> arrivals{0};
    std::unique_ptr<TwoLoops> loops;
    loops = std::make_unique<TwoLoops>(
        [&](ConnId id, const Got& g) {
            loops->loopA.send(id, 7, g.subCmd, g.body.data(), g.body.size());
            if (g.subCmd == 1) {
                EXPECT_TRUE(loops->loopA.handOver(id, loops->loopB, [&, id](bool arrived) {
                    EXPECT_TRUE(arrived);
                    EXPECT_TRUE(loops->loopB.isOpen(id));
                    ++arrivals;
                }));
                // Queued before the move: it goes out first, from wherever.
                loops->loopA.send(id, 7, 100, nullptr, 0);
            }
        },
        [&](ConnId id, const Got& g) { loops->loopB.send(id, 8, g.subCmd, g.body.data(), g.body.size()); });
    ASSERT_TRUE(loops->ok);
    loops->start();
    TestClient c;
    ASSERT_TRUE(c.connect(loops->loopA.port()));
    std::vector<uint8_t> both = c.encode(1, 1, bodyOf(30, 1));
    const std::vector<uint8_t> second = c.encode(1, 2, bodyOf(40, 2));
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(c.sendRaw(both));
    ASSERT_TRUE(c.waitPackets(3));
    ASSERT_TRUE(c.sendPacket(1, 3, bodyOf(5000, 3)));
    ASSERT_TRUE(c.waitPackets(4));
    EXPECT_EQ(c.got.got[0], (Got{7, 1, bodyOf(30, 1)}));
    EXPECT_EQ(c.got.got[1], (Got{7, 100, {}}));
    EXPECT_EQ(c.got.got[2], (Got{8, 2, bodyOf(40, 2)}));
    EXPECT_EQ(c.got.got[3], (Got{8, 3, bodyOf(5000, 3)}));
    EXPECT_EQ(arrivals.load(), 1);
    EXPECT_EQ(loops->a.read([&] { return loops->a.packets.size(); }), 1u);
    c.close();
    ASSERT_TRUE(loops->b.waitFor([&] { return loops->b.closed.size() == 1; }));
    EXPECT_TRUE(loops->a.read([&] { return loops->a.closed.empty(); }));
}

// A connection closed before it could move stays with its loop (which hears the close); the
// other loop is told it will not come.
TEST(ServerLoopHandOver, AConnectionClosedOnTheWayIsNotDelivered) {
    std::atomic<int> notDelivered{0};
    std::unique_ptr<TwoLoops> loops;
    loops = std::make_unique<TwoLoops>(
        [&](ConnId id, const Got&) {
            loops->loopA.handOver(id, loops->loopB, [&](bool arrived) {
                if (!arrived) ++notDelivered;
            });
            loops->loopA.close(id);
            EXPECT_FALSE(loops->loopA.handOver(id, loops->loopB, [](bool) {}));  // closing: refused
        },
        nullptr);
    ASSERT_TRUE(loops->ok);
    loops->start();
    TestClient c;
    ASSERT_TRUE(c.connect(loops->loopA.port()));
    ASSERT_TRUE(c.sendPacket(1, 1));
    EXPECT_TRUE(c.waitClosed());
    ASSERT_TRUE(loops->a.waitFor([&] { return loops->a.closed.size() == 1; }));
    ASSERT_TRUE(eventually([&] { return notDelivered.load() == 1; }));
    EXPECT_TRUE(loops->b.read([&] { return loops->b.opened.empty() && loops->b.closed.empty(); }));
}

// The first loop accepts and spreads the connections over both in turn; each opens, is served
// and closes on its own loop, and the caps count them all together.
TEST(ServerLoopHandOver, AcceptedConnectionsAreSpreadInTurn) {
    auto quota = std::make_shared<ConnectionQuota>(4, 0);
    std::unique_ptr<TwoLoops> loops;
    loops = std::make_unique<TwoLoops>(
        [&](ConnId id, const Got& g) { loops->loopA.send(id, 1, g.subCmd, nullptr, 0); },
        [&](ConnId id, const Got& g) { loops->loopB.send(id, 2, g.subCmd, nullptr, 0); }, quota);
    ASSERT_TRUE(loops->ok);
    loops->loopA.spreadAccepted({&loops->loopA, &loops->loopB});
    loops->start();
    std::vector<std::unique_ptr<TestClient>> clients;
    for (uint16_t i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(clients.back()->connect(loops->loopA.port()));
        ASSERT_TRUE(clients.back()->sendPacket(9, i));
        ASSERT_TRUE(clients.back()->waitPackets(1));
        // Served by A, B, A, B.
        EXPECT_EQ(clients.back()->got.got[0], (Got{static_cast<uint16_t>(i % 2 == 0 ? 1 : 2), i, {}}));
    }
    EXPECT_EQ(loops->a.read([&] { return loops->a.opened.size(); }), 2u);
    EXPECT_EQ(loops->b.read([&] { return loops->b.opened.size(); }), 2u);
    EXPECT_EQ(quota->total(), 4u);
    TestClient refused;  // a fifth is over the cap of both loops together
    ASSERT_TRUE(refused.connect(loops->loopA.port()));
    EXPECT_TRUE(refused.waitClosed());
    clients.clear();
    ASSERT_TRUE(loops->b.waitFor([&] { return loops->b.closed.size() == 2; }));
    ASSERT_TRUE(loops->a.waitFor([&] { return loops->a.closed.size() == 2; }));
    EXPECT_TRUE(eventually([&] { return quota->total() == 0; }));
}
