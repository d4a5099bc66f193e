// When the server gives a client's stream up, and what it still delivers before that.

#include <gtest/gtest.h>

#include <functional>

#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"
#include "tests/net/CodecTestUtil.h"

using namespace net::codec;
using net::server::ServerCodec;
using net::server::StreamFault;
using nettest::bodyOf;
using nettest::Collect;

namespace {

// The codec's keys roll with each packet, so packets must be built in the order they are sent. The
// braced lists below keep that order, as their elements are evaluated left to right.
struct Client {
    ClientCodec codec;
    std::vector<uint8_t> packet(uint16_t m, uint16_t s, size_t n = 4) {
        uint8_t out[kPacketBufferSize];
        const size_t size = codec.encode(m, s, bodyOf(n).data(), n, out);
        return std::vector<uint8_t>(out, out + size);
    }
    std::vector<uint8_t> badCheck(uint16_t m, uint16_t s) {
        auto p = packet(m, s);
        // Changed after encoding, so the client's keys have moved on and a server that skips this
        // packet can still open the next one.
        p[1] ^= 0x33;
        return p;
    }
};

std::vector<uint8_t> frame(uint8_t kind, uint16_t size) {
    // At least 8 bytes long whatever the size field says: size 3 still yields a whole header whose
    // field reads 3.
    std::vector<uint8_t> f(std::max<size_t>(size, 8), 0);
    f[0] = kind;
    storeLe16(f.data() + 2, size);
    return f;
}

using Pieces = std::vector<std::vector<uint8_t>>;

struct TrustCase {
    const char* name;
    // The number of bad packets at which the server gives up; 0 sets no limit.
    unsigned maxBad;
    std::function<std::vector<std::vector<uint8_t>>(Client&)> stream;  // fed piece by piece
    StreamFault fault;
    // Packets handed on before the extra one that the test itself sends.
    size_t delivered;
};

void PrintTo(const TrustCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerTrust : public ::testing::TestWithParam<TrustCase> {};

}  // namespace

TEST_P(ServerTrust, GivesUpOnlyOnUntrustworthyStreams) {
    const TrustCase& c = GetParam();
    Client client;
    ServerCodec server(c.maxBad);
    Collect got;
    StreamFault last = StreamFault::None;
    // Only the result of the last piece is kept, so a fault raised earlier has to be reported
    // again by later calls.
    for (const auto& piece : c.stream(client)) last = server.receive(piece.data(), piece.size(), got);
    EXPECT_EQ(last, c.fault);
    EXPECT_EQ(got.got.size(), c.delivered);
    // Once given up, nothing more gets through.
    const auto more = client.packet(1, 99);
    EXPECT_EQ(server.receive(more.data(), more.size(), got), c.fault);
    // A stream without a fault delivers this packet too: Healthy goes from 2 to 3, while a
    // given-up stream keeps its count.
    EXPECT_EQ(got.got.size(), c.delivered + (c.fault == StreamFault::None ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerTrust,
    ::testing::Values(
        TrustCase{"Healthy", 3,
                  [](Client& c) {
                      return Pieces{c.packet(1, 1), c.packet(1, 2)};
                  },
                  StreamFault::None, 2},
        TrustCase{"FirstPacketTooShortForKey", 3,
                  [](Client&) {
                      // A first packet needs 12 bytes, 8 of header and 4 of key, so 11 is one
                      // short.
                      return Pieces{frame(0x66, 8), frame(0x66, 11)};
                  },
                  StreamFault::BadFirstPacket, 0},
        TrustCase{"FirstPacketWrongKind", 3, [](Client&) { return Pieces{frame(0x42, 16)}; },
                  StreamFault::BadFirstPacket, 0},
        TrustCase{"FirstPacketBadCheck", 3, [](Client& c) { return Pieces{c.badCheck(1, 1)}; },
                  StreamFault::BadFirstPacket, 0},
        TrustCase{"SizeBelowHeader", 3,
                  [](Client& c) {
                      return Pieces{c.packet(1, 1), frame(0x66, 3)};
                  },
                  StreamFault::LostFraming, 1},
        TrustCase{"TwoBadChecksAreTolerated", 3,
                  [](Client& c) {
                      // Two bad packets stay below the limit of 3, and the keys advanced over
                      // both, so the first and last packets are delivered.
                      return Pieces{c.packet(1, 1), c.badCheck(1, 2), c.badCheck(1, 3), c.packet(1, 4)};
                  },
                  StreamFault::None, 2},
        TrustCase{"ThirdBadPacketGivesUp", 3,
                  [](Client& c) {
                      // A wrong kind counts together with bad check codes: the third fault reaches
                      // the limit, and the good packet after it is lost.
                      return Pieces{c.packet(1, 1), c.badCheck(1, 2), frame(0x11, 12), c.badCheck(1, 3),
                                    c.packet(1, 4)};
                  },
                  StreamFault::TooManyBadPackets, 1},
        TrustCase{"NoLimit", 0,
                  [](Client& c) {
                      std::vector<std::vector<uint8_t>> s{c.packet(1, 1)};
                      // Ten bad packets, well past the limit of 3 used in the other cases.
                      for (int i = 0; i < 10; ++i) s.push_back(c.badCheck(1, 2));
                      s.push_back(c.packet(1, 3));
                      return s;
                  },
                  StreamFault::None, 2}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

TEST(ServerCodec, ReadsTheKeyAndStripsIt) {
    ClientCodec client;
    client.setKeySource([] { return 0xCAFEF00Du; });
    uint8_t out[kPacketBufferSize];
    const std::vector<uint8_t> body = bodyOf(9);
    const size_t n = client.encode(3, 4, body.data(), body.size(), out);
    ServerCodec server;
    Collect got;
    // The key field arrives split from the rest of the packet.
    server.receive(out, 10, got);
    EXPECT_FALSE(server.hasKey());
    server.receive(out + 10, n - 10, got);
    EXPECT_TRUE(server.hasKey());
    EXPECT_EQ(server.clientKey(), 0xCAFEF00Du);
    ASSERT_EQ(got.got.size(), 1u);
    EXPECT_EQ(got.got[0].body, body) << "the key is not part of the body";
}
