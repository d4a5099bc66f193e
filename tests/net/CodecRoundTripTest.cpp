// Client and server codecs talking to each other: every body length both ways, and the largest
// bodies each side may send.

#include <gtest/gtest.h>

#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"
#include "tests/net/CodecTestUtil.h"

using namespace net::codec;
using net::server::EncodeStatus;
using net::server::ServerCodec;
using net::server::StreamFault;
using nettest::bodyOf;
using nettest::Collect;
using nettest::Got;

namespace {

// Both codecs keep state from packet to packet, so a test sends its packets through one Pair in
// the order they were encoded. An ASSERT failing in these helpers returns from the helper alone,
// and so the tests also check the count in atServer or atClient.
struct Pair {
    ClientCodec client;
    ServerCodec server;
    Collect atServer, atClient;

    void toServer(uint16_t m, uint16_t s, const std::vector<uint8_t>& body) {
        uint8_t out[kPacketBufferSize];
        const size_t n = client.encode(m, s, body.data(), body.size(), out);
        ASSERT_GT(n, 0u);
        ASSERT_EQ(server.receive(out, n, atServer), StreamFault::None);
    }
    void toClient(uint16_t m, uint16_t s, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> wire;
        ASSERT_EQ(server.encode(m, s, body.data(), body.size(), wire), EncodeStatus::Ok);
        ASSERT_TRUE(client.receive(wire.data(), wire.size(), atClient));
    }
};

}  // namespace

// The body length doubles as subcommand and seed, so a lost or swapped packet shows up as a
// mismatch. Running to 400 covers every remainder modulo 4, on which the padding of the last
// cipher word depends, and passes 255, where the length needs its second byte.
TEST(CodecRoundTrip, EveryBodyLengthBothWays) {
    Pair p;
    for (size_t n = 0; n <= 400; ++n) {
        const std::vector<uint8_t> body = bodyOf(n, static_cast<unsigned>(n));
        p.toServer(100, static_cast<uint16_t>(n), body);
        ASSERT_EQ(p.atServer.got.size(), n + 1);
        ASSERT_EQ(p.atServer.got.back(), (Got{100, static_cast<uint16_t>(n), body}))
            << "client to server, " << n;
        p.toClient(101, static_cast<uint16_t>(n), body);
        ASSERT_EQ(p.atClient.got.size(), n + 1);
        ASSERT_EQ(p.atClient.got.back(), (Got{101, static_cast<uint16_t>(n), body}))
            << "server to client, " << n;
    }
    EXPECT_EQ(p.client.stats().badChecks, 0u);
    EXPECT_EQ(p.server.stats().badChecks, 0u);
}

TEST(CodecRoundTrip, LargestBodiesFitTheReceiverLimit) {
    Pair p;
    uint8_t out[kPacketBufferSize];
    // First packet: header, key and body within 8,184 bytes.
    EXPECT_EQ(p.client.maxBody(), 8172u);
    // One byte over the limit: 8,184 - 8 header bytes - 4 key bytes = 8,172.
    EXPECT_EQ(p.client.encode(1, 1, bodyOf(8173).data(), 8173, out), 0u);
    EXPECT_EQ(p.client.sendSequence(), 0u) << "a refused packet changes nothing";
    p.toServer(1, 1, bodyOf(8172));
    // With the key delivered, its four bytes go to the body: 8,184 - 8 = 8,176.
    EXPECT_EQ(p.client.maxBody(), 8176u);
    EXPECT_EQ(p.client.encode(1, 2, bodyOf(8177).data(), 8177, out), 0u);
    p.toServer(1, 2, bodyOf(8176));
    ASSERT_EQ(p.atServer.got.size(), 2u);
    EXPECT_EQ(p.atServer.got[1].body.size(), 8176u);

    std::vector<uint8_t> wire;
    EXPECT_EQ(p.server.encode(1, 3, bodyOf(8177).data(), 8177, wire), EncodeStatus::TooLong);
    EXPECT_TRUE(wire.empty());
    // The refused encode must leave the server's key where it was, or the client could not open
    // this packet.
    p.toClient(1, 3, bodyOf(8176));
    ASSERT_EQ(p.atClient.got.size(), 1u);
    EXPECT_EQ(p.atClient.got[0].body, bodyOf(8176));
}

// The two marker bytes show that a refused encode leaves the caller's buffer untouched.
TEST(CodecRoundTrip, ServerCannotScrambleBeforeTheClientsKey) {
    ServerCodec server;
    std::vector<uint8_t> wire{9, 9};
    EXPECT_EQ(server.encode(1, 1, nullptr, 0, wire), EncodeStatus::NoKey);
    EXPECT_EQ(wire, (std::vector<uint8_t>{9, 9}));
}
