// The client's receive path: packets cut from an arbitrary chunking of the stream, and what
// happens to bad packets and bad size fields.

#include <gtest/gtest.h>

#include <functional>

#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"
#include "tests/net/CodecTestUtil.h"

using namespace net::codec;
using net::server::EncodeStatus;
using net::server::ServerCodec;
using nettest::bodyOf;
using nettest::Collect;
using nettest::Got;

namespace {

// A client whose key the server already knows, and the server's packets for it.
struct Link {
    explicit Link(uint32_t key = 77) {
        client.setKeySource([key] { return key; });
        uint8_t out[kPacketBufferSize];
        const size_t n = client.encode(1, 1, nullptr, 0, out);
        Collect ignore;
        server.receive(out, n, ignore);
    }
    std::vector<uint8_t> packet(uint16_t m, uint16_t s, size_t bodyLength) {
        std::vector<uint8_t> wire;
        EXPECT_EQ(server.encode(m, s, bodyOf(bodyLength, s).data(), bodyLength, wire), EncodeStatus::Ok);
        return wire;
    }
    ClientCodec client;
    ServerCodec server;
};

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A frame that no scrambler produced: its size field and kind as given, zero filler.
std::vector<uint8_t> junk(uint8_t kind, uint16_t size) {
    std::vector<uint8_t> f(std::max<size_t>(size, 8), 0);
    f[0] = kind;
    storeLe16(f.data() + 2, size);
    return f;
}

std::vector<uint16_t> subsOf(const Collect& c) {
    std::vector<uint16_t> s;
    for (const Got& g : c.got) s.push_back(g.subCmd);
    return s;
}

}  // namespace

TEST(Reassembly, EverySplitPointOfTheStream) {
    for (size_t cut = 0;; ++cut) {
        Link link;
        const std::vector<uint8_t> a = link.packet(100, 1, 0), b = link.packet(100, 2, 5),
                                   c = link.packet(100, 3, 300);
        const std::vector<uint8_t> stream = cat({a, b, c});
        if (cut > stream.size()) break;

        Collect got;
        link.client.receive(stream.data(), cut, got);
        size_t complete = 0;
        for (size_t end : {a.size(), a.size() + b.size(), stream.size()})
            if (cut >= end) ++complete;
        ASSERT_EQ(got.got.size(), complete) << "cut at " << cut;
        link.client.receive(stream.data() + cut, stream.size() - cut, got);
        ASSERT_EQ(subsOf(got), (std::vector<uint16_t>{1, 2, 3})) << "cut at " << cut;
        EXPECT_EQ(got.got[2].body, bodyOf(300, 3));
        EXPECT_EQ(link.client.bufferedBytes(), 0u);
    }
}

TEST(Reassembly, TwoPacketsInOneChunkAndOneByteChunks) {
    Link link, again;
    const std::vector<uint8_t> stream = cat({link.packet(100, 1, 3), link.packet(100, 2, 4)});
    const std::vector<uint8_t> same = cat({again.packet(100, 1, 3), again.packet(100, 2, 4)});
    ASSERT_EQ(stream, same);
    Collect one, bytewise;
    link.client.receive(stream.data(), stream.size(), one);
    EXPECT_EQ(subsOf(one), (std::vector<uint16_t>{1, 2}));
    for (uint8_t byte : same) again.client.receive(&byte, 1, bytewise);
    EXPECT_EQ(subsOf(bytewise), (std::vector<uint16_t>{1, 2}));
}

struct BadCase {
    const char* name;
    // The stream between good packets A (sub 1) and B (sub 2), and what the client then sees.
    std::function<std::vector<uint8_t>(Link&)> build;
    std::vector<uint16_t> dispatched;
    uint64_t discarded, badChecks, resets;
    size_t bufferedAfter;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReassemblyBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(ReassemblyBadInput, DropsWhatTheRulesSay) {
    const BadCase& c = GetParam();
    Link link;
    const std::vector<uint8_t> stream = c.build(link);
    Collect got;
    link.client.receive(stream.data(), stream.size(), got);
    EXPECT_EQ(subsOf(got), c.dispatched);
    EXPECT_EQ(link.client.stats().discarded, c.discarded);
    EXPECT_EQ(link.client.stats().badChecks, c.badChecks);
    EXPECT_EQ(link.client.stats().resets, c.resets);
    EXPECT_EQ(link.client.bufferedBytes(), c.bufferedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReassemblyBadInput,
    ::testing::Values(
        // A wrong data kind costs that frame only; the keys do not move, so B still opens.
        BadCase{"WrongKind",
                [](Link& l) {
                    return cat({l.packet(100, 1, 2), junk(0x65, 20), l.packet(100, 2, 2)});
                },
                {1, 2},
                1,
                0,
                0,
                0},
        BadCase{"SizeAboveLimit",
                [](Link& l) {
                    return cat({l.packet(100, 1, 2), junk(0x66, 8185), l.packet(100, 2, 2)});
                },
                {1, 2},
                1,
                0,
                0,
                0},
        // An oversized frame is waited for in full before it is dropped.
        BadCase{"SizeAboveLimitIncomplete",
                [](Link& l) {
                    auto j = junk(0x66, 9000);
                    j.resize(4000);
                    return cat({l.packet(100, 1, 2), j});
                },
                {1},
                0,
                0,
                0,
                4000},
        // A size field below 8 drops everything buffered, good packets after it included.
        BadCase{"SizeBelowHeader",
                [](Link& l) {
                    return cat({l.packet(100, 1, 2), junk(0x66, 7), l.packet(100, 2, 2)});
                },
                {1},
                0,
                0,
                1,
                0},
        // A bad check code hides that packet; the keys advanced over it, so B opens.
        BadCase{"BadCheckCode",
                [](Link& l) {
                    auto a = l.packet(100, 1, 2);
                    auto bad = l.packet(100, 9, 10);
                    bad[1] ^= 0x5A;
                    return cat({a, bad, l.packet(100, 2, 2)});
                },
                {1, 2},
                0,
                1,
                0,
                0},
        // The largest accepted packet.
        BadCase{"SizeAtLimit",
                [](Link& l) {
                    return cat({l.packet(100, 1, 8176), l.packet(100, 2, 0)});
                },
                {1, 2},
                0,
                0,
                0,
                0}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(Reassembly, MainCommandZeroNeverReachesTheDispatcher) {
    Link link;
    // Packets are scrambled in stream order: the keys roll from one to the next.
    auto probe = link.packet(0, 1, 0), other = link.packet(0, 2, 4), badProbe = link.packet(0, 1, 0);
    badProbe[1] ^= 1;
    const std::vector<uint8_t> stream =
        cat({probe, other, badProbe, link.packet(0, 1, 0), link.packet(5, 1, 0)});
    Collect got;
    link.client.receive(stream.data(), stream.size(), got);
    EXPECT_EQ(got.keepAlives, 2) << "probes are answered, a probe failing its check is not";
    ASSERT_EQ(got.got.size(), 1u);
    EXPECT_EQ(got.got[0].mainCmd, 5);
    EXPECT_EQ(link.client.stats().ignored, 1u);
}

// The one difference between the links' reassembly: a size field below 8. The room drops the
// whole buffered stream; the plaza does so only for a size of 0 and otherwise skips that many
// bytes and goes on.
struct ShortSizeCase {
    const char* name;
    std::vector<uint8_t> bytes;  // between packets A (sub 1) and B (sub 2)
    std::vector<uint16_t> room, plaza;
};

void PrintTo(const ShortSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortSizeField : public ::testing::TestWithParam<ShortSizeCase> {};

TEST_P(ShortSizeField, RoomResetsPlazaSkips) {
    const ShortSizeCase& c = GetParam();
    for (const SizeFieldRule rule : {SizeFieldRule::ResetBelowHeader, SizeFieldRule::SkipShortFrames}) {
        Link link;
        link.client.setSizeFieldRule(rule);
        const std::vector<uint8_t> stream = cat({link.packet(100, 1, 2), c.bytes, link.packet(100, 2, 2)});
        Collect got;
        link.client.receive(stream.data(), stream.size(), got);
        const bool plaza = rule == SizeFieldRule::SkipShortFrames;
        EXPECT_EQ(subsOf(got), plaza ? c.plaza : c.room) << (plaza ? "plaza" : "room");
        EXPECT_EQ(link.client.bufferedBytes(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortSizeField,
    ::testing::Values(ShortSizeCase{"ZeroSize", {0x66, 0, 0, 0}, {1}, {1}},
                      ShortSizeCase{"SizeFour", {0x66, 0, 4, 0}, {1}, {1, 2}},
                      ShortSizeCase{"SizeSeven", {0x66, 0, 7, 0, 1, 2, 3}, {1}, {1, 2}},
                      ShortSizeCase{"TwoShortFrames", {0x66, 0, 5, 0, 9, 0x66, 0, 6, 0, 9, 9}, {1}, {1, 2}}),
    [](const ::testing::TestParamInfo<ShortSizeCase>& i) { return std::string(i.param.name); });
