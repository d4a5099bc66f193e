// The fast scrambler against the step-by-step model, and the packet layout of the client's
// first and later packets.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "net/codec/ClientCodec.h"
#include "net/codec/PacketFormat.h"
#include "net/codec/Scrambler.h"
#include "net/codec/ScramblerTables.h"
#include "tests/net/CodecTestUtil.h"

using namespace net::codec;
using nettest::bodyOf;

TEST(ScramblerTables, ReceiveMapInvertsSendMap) {
    // Sorting a copy proves the permutation: it gives 0 to 255 exactly when no value is missing or
    // repeated. Only then can an inverse map exist.
    std::array<uint8_t, 256> sorted = kSendMap;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sorted[i], i) << "send map is not a permutation";
        EXPECT_EQ(kRecvMap[kSendMap[i]], i);
    }
}

TEST(ScramblerTables, MixingStepKeepsBits16To31) {
    // 0xFFFF * 214013 + 2531011 wraps past 2^32: the step must wrap too.
    for (uint32_t x : {0u, 1u, 0x1234u, 0x8000u, 0xFFFFu})
        EXPECT_EQ(SeedRandMap(static_cast<uint16_t>(x)),
                  static_cast<uint16_t>((x * 214013u + 2531011u) >> 16));
    // The two 16-bit halves are stepped separately, low half 2 and high half 1, and put back in
    // their places before the XOR.
    EXPECT_EQ(nextRollingKey(0x00010002u),
              (uint32_t{SeedRandMap(2)} | uint32_t{SeedRandMap(1)} << 16) ^ 0xA55AA55Au);
}

// Every length class (mod 4) across short and long packets, from several scrambler states.
TEST(Scrambler, MatchesTheStepByStepModel) {
    // Each start is a map index followed by a rolling key.
    const CipherState starts[] = {{0, 0}, {1, 0xDEADBEEF}, {254, 0x0000FFFF}, {127, 0xA55AA55A}};
    std::vector<size_t> sizes;
    // These are whole packet sizes, so the smallest is the bare 8-byte header and the body takes
    // size - 8 bytes. 1021 to 1024 cover the four remainders once more.
    for (size_t n = 8; n <= 300; ++n) sizes.push_back(n);
    sizes.insert(sizes.end(), {1021, 1022, 1023, 1024, kMaxPacketSize});
    for (const CipherState& start : starts) {
        for (size_t size : sizes) {
            const std::vector<uint8_t> plain =
                nettest::plainPacket(7, 9, bodyOf(size - 8, static_cast<unsigned>(size)));
            CipherState modelState = start;
            const std::vector<uint8_t> expected = nettest::modelScramble(plain, modelState);

            // EncryptBuffer works in place, so it gets a copy; plain is needed again for the
            // comparison after unscrambling.
            std::vector<uint8_t> fast = plain;
            CipherState fastState = start;
            ASSERT_TRUE(EncryptBuffer(fast.data(), fast.size(), fastState));
            ASSERT_EQ(fast, expected) << "size " << size;
            EXPECT_EQ(fastState.rollingKey, modelState.rollingKey);
            EXPECT_EQ(fastState.mapIndex, modelState.mapIndex);

            // The receivers begin at the sender's starting state, not at the state it reached
            // after this packet.
            CipherState fastRecv = start, modelRecv = start;
            bool modelOk = false;
            const std::vector<uint8_t> modelPlain = nettest::modelUnscramble(expected, modelRecv, modelOk);
            ASSERT_TRUE(CrevasseBuffer(fast.data(), fast.size(), fastRecv));
            EXPECT_TRUE(modelOk);
            // Compared from byte 4, since the first four bytes hold the kind, check code and size
            // rather than scrambled content.
            EXPECT_TRUE(std::equal(fast.begin() + 4, fast.end(), plain.begin() + 4)) << "size " << size;
            EXPECT_TRUE(std::equal(modelPlain.begin() + 4, modelPlain.end(), plain.begin() + 4));
            // Both ends' keys stay in step, scratch bytes included.
            EXPECT_EQ(fastRecv.rollingKey, fastState.rollingKey);
            EXPECT_EQ(fastRecv.mapIndex, fastState.mapIndex);
        }
    }
}

TEST(Scrambler, HeaderBytesStayInClear) {
    std::vector<uint8_t> p = nettest::plainPacket(100, 101, bodyOf(13));
    CipherState st{0, 42};
    ASSERT_TRUE(EncryptBuffer(p.data(), p.size(), st));
    EXPECT_EQ(p[0], kDataKind);
    // The 8-byte header plus 13 body bytes.
    EXPECT_EQ(loadLe16(p.data() + 2), 21);
    uint8_t sum = 0;
    // Built anew because p is already scrambled and the check code covers the plain bytes from 4
    // on. The sum wraps at 256: a sum of 0x30 needs a check code of 0xD0.
    const std::vector<uint8_t> plain = nettest::plainPacket(100, 101, bodyOf(13));
    for (size_t i = 4; i < plain.size(); ++i) sum = static_cast<uint8_t>(sum + plain[i]);
    EXPECT_EQ(static_cast<uint8_t>(p[1] + sum), 0) << "check code is minus the sum of the plain bytes";
}

TEST(Scrambler, RejectsSizesOutsideThePacketRange) {
    uint8_t buf[16] = {};
    CipherState st{5, 6};
    // The buffer has room for 16 bytes, so only the size, one below the header, can be the cause.
    EXPECT_FALSE(EncryptBuffer(buf, 7, st));
    EXPECT_FALSE(CrevasseBuffer(buf, 7, st));
    EXPECT_FALSE(EncryptBuffer(nullptr, 8, st));
    // A refused call must leave the state alone, or the two ends would fall out of step.
    EXPECT_EQ(st.mapIndex, 5);
    EXPECT_EQ(st.rollingKey, 6u);
}

TEST(ClientCodec, OnlyTheFirstPacketCarriesTheKeyAtOffset8) {
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 57u}) {
        ClientCodec codec;
        codec.setKeySource([] { return 0x11223344u; });
        uint8_t out[kPacketBufferSize];
        const std::vector<uint8_t> body = bodyOf(n);

        const size_t first = codec.encode(1, 2, body.data(), n, out);
        // 8 header bytes, 4 key bytes and the body.
        ASSERT_EQ(first, 12 + n);
        EXPECT_EQ(out[0], kDataKind);
        EXPECT_EQ(loadLe16(out + 2), 12 + n) << "the size field counts the key";
        // The key is readable in the finished packet, because the server needs it before it can
        // unscramble anything.
        EXPECT_EQ(loadLe32(out + 8), 0x11223344u);
        EXPECT_EQ(codec.initialKey(), 0x11223344u);
        // The key seeds the receive direction as well.
        EXPECT_EQ(codec.recvState().rollingKey, 0x11223344u);
        // Nothing has been received yet, so the receive direction stands at its start.
        EXPECT_EQ(codec.recvState().mapIndex, 0);

        const size_t second = codec.encode(1, 2, body.data(), n, out);
        ASSERT_EQ(second, 8 + n);
        EXPECT_EQ(loadLe16(out + 2), 8 + n);
        EXPECT_EQ(codec.sendSequence(), 2u);
    }
}

TEST(ClientCodec, FreshKeysDiffer) {
    // No key source is set, so each codec has to come up with its own key.
    ClientCodec a, b;
    uint8_t out[kPacketBufferSize];
    a.encode(1, 1, nullptr, 0, out);
    b.encode(1, 1, nullptr, 0, out);
    EXPECT_NE(a.initialKey(), b.initialKey());
}
