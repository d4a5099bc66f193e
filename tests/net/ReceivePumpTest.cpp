// The receive pump on the virtual clock: what is dispatched in which tick, keep-alive probes,
// bad check codes, the message hold, and data that arrived just before a drop.

#include <gtest/gtest.h>

#include "tests/net/ClientFixture.h"

using namespace nettest;

namespace {
std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

class ReceivePump : public ClientTest {
  protected:
    // The greeting leaves one connection event at log[0], so the tests find their first packet at
    // log[1].
    void SetUp() override {
        ClientTest::SetUp();
        peer = connectAndGreet(listener);
        ASSERT_TRUE(peer);
    }
    // Waits, with virtual time frozen, until the network thread has queued `count` raw chunks.
    void waitChunks(size_t count) {
        // The count is what is queued now, not a total: chunks a tick has already taken no longer
        // count.
        ASSERT_TRUE(waitFrozen([&] { return wrapper->pendingReceiveChunks() == count; }));
    }
    RawListener listener;
    std::unique_ptr<RawPeer> peer;
};

TEST_F(ReceivePump, TwoPacketsInOneReadAreDispatchedInOneTick) {
    // A single write, so that both packets land in one raw chunk.
    peer->write(cat({peer->packet(100, 1, bodyOf(3)), peer->packet(100, 2, bodyOf(300))}));
    waitChunks(1);
    clock().advance(0.05);
    ASSERT_EQ(packets(), (std::vector<Got>{{100, 1, bodyOf(3)}, {100, 2, bodyOf(300)}}));
    EXPECT_EQ(log[1].frame, log[2].frame);
}

TEST_F(ReceivePump, EachTickTakesOneRawChunk) {
    peer->write(peer->packet(100, 1));
    // The first chunk must be queued before the second write, or one read could merge both
    // packets.
    waitChunks(1);
    peer->write(peer->packet(100, 2));
    waitChunks(2);
    clock().advance(0.05);
    EXPECT_EQ(packets().size(), 1u);
    clock().advance(0.05);
    EXPECT_EQ(packets().size(), 2u);
}

TEST_F(ReceivePump, APacketSplitAcrossReadsWaitsForItsLastByte) {
    const std::vector<uint8_t> p = peer->packet(100, 7, bodyOf(41));
    // Preset to a nonzero value so that the reset to 0 by the read can be seen.
    g_fSocketTimer = 100.0f;
    peer->write(std::vector<uint8_t>(p.begin(), p.end() - 1));
    ASSERT_TRUE(waitFrozen([] { return g_fSocketTimer.load() == 0.0f; }))
        << "a read resets the silence timer";
    waitChunks(1);
    // The tick takes the 48 of 49 bytes out of the raw queue, and the codec keeps them until the
    // last one comes.
    clock().advance(0.5);
    EXPECT_EQ(wrapper->pendingReceiveChunks(), 0u);
    EXPECT_TRUE(packets().empty());
    peer->write(std::vector<uint8_t>(p.end() - 1, p.end()));
    ASSERT_TRUE(runUntil([&] { return !packets().empty(); }));
    EXPECT_EQ(packets(), (std::vector<Got>{{100, 7, bodyOf(41)}}));
}

TEST_F(ReceivePump, ACorruptedCheckCodeDropsOnlyThatPacket) {
    auto a = peer->packet(100, 1, bodyOf(9));
    auto b = peer->packet(100, 2, bodyOf(10));
    auto c = peer->packet(100, 3, bodyOf(11));
    // Byte 1 is the check code. The packet was encoded before this change, so the keys still
    // advance over it and c opens.
    b[1] ^= 0x44;
    peer->write(cat({a, b, c}));
    ASSERT_TRUE(runUntil([&] { return packets().size() == 2; }));
    EXPECT_EQ(packets(), (std::vector<Got>{{100, 1, bodyOf(9)}, {100, 3, bodyOf(11)}}));
    EXPECT_EQ(wrapper->getCodec().stats().badChecks, 1u);
}

TEST_F(ReceivePump, KeepAliveProbesAreAnsweredAndRaiseNothing) {
    // Main command 0 alone does not make a probe: (0, 1) with no body is answered, (0, 7) with a
    // body is not.
    peer->write(cat({peer->packet(0, 1), peer->packet(0, 7, bodyOf(4))}));
    // One packet from the greeting is already there, so the answer is the second.
    ASSERT_TRUE(runUntil([&] { return peer->poll() && peer->got.got.size() == 2; }));
    EXPECT_EQ(peer->got.got[1], (Got{0, 1, {}}));
    clock().advance(0.5);
    peer->poll();
    EXPECT_EQ(peer->got.got.size(), 2u) << "only the probe is answered";
    EXPECT_TRUE(packets().empty());
    EXPECT_EQ(events(), std::vector<std::string>{"EVENT_SERVER_DidConnection"});
}

TEST_F(ReceivePump, TheMessageHoldStopsDispatch) {
    BQT_MessageHold::set(true);
    peer->write(peer->packet(100, 1));
    waitChunks(1);
    // Many ticks pass here, yet the chunk stays raw in the queue; after the hold ends, one short
    // advance dispatches it.
    clock().advance(2.0);
    EXPECT_TRUE(packets().empty());
    EXPECT_EQ(wrapper->pendingReceiveChunks(), 1u) << "held messages wait in the queue";
    BQT_MessageHold::set(false);
    clock().advance(0.05);
    EXPECT_EQ(packets().size(), 1u);
}

TEST_F(ReceivePump, DataBeforeAServerCloseIsDispatchedBeforeTheDrop) {
    peer->write(peer->packet(100, 1, bodyOf(20)));
    // Expected log: the connection at 0, the packet at 1, then three events from the drop at 2 to
    // 4. That makes four events and five entries.
    peer->close();
    // No timer fires at frozen time: only the drop's own delivery can dispatch the packet.
    ASSERT_TRUE(waitFrozen([&] { return events().size() == 4; }));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1].what, "packet");
    EXPECT_EQ(log[1].packet, (Got{100, 1, bodyOf(20)}));
    EXPECT_EQ(log[2].what, "EVENT_SERVER_DROPPED");
    EXPECT_EQ(log[4].what, "EVENT_Disconnection");
}

// A dispatcher that closes the connection stops the rest of its chunk and raises no event.
class ClosingDispatcher : public ReceivePump {
  protected:
    bool OnEventTCPSocketReadWithCommand(_CMD_Command cmd, void* body, uint16_t length) override {
        // The base call records the packet, so it has to come before the wrapper is given up.
        ReceivePump::OnEventTCPSocketReadWithCommand(cmd, body, length);
        wrapper->disConnection();
        wrapper->release();  // the owner lets go from inside the dispatch
        // Cleared so that the fixture keeps no pointer to what it has released.
        wrapper = nullptr;
        return true;
    }
};

TEST_F(ClosingDispatcher, MayDisconnectAndReleaseMidChunk) {
    peer->write(cat({peer->packet(100, 1), peer->packet(100, 2)}));
    ASSERT_TRUE(runUntil([&] { return !packets().empty(); }));
    // Extra time in which the second packet of the chunk, or a drop event, would show up.
    clock().advance(1.0);
    EXPECT_EQ(packets().size(), 1u);
    EXPECT_EQ(events(), std::vector<std::string>{"EVENT_SERVER_DidConnection"});
}
