// The fuzz entry over random and scripted inputs, so that every test run exercises it (with
// -DMJ_SANITIZE=ON it also catches reads outside a buffer).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "fuzz/net/StreamFuzz.h"
#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"

TEST(NetStreamFuzz, EmptyAndTinyInputs) {
    EXPECT_EQ(netStreamFuzzOne(nullptr, 0), 0);
    for (uint8_t mode = 0; mode < 3; ++mode) EXPECT_EQ(netStreamFuzzOne(&mode, 1), 0);
}

TEST(NetStreamFuzz, RandomInputsInEveryMode) {
    std::mt19937 rng(20240611u);
    for (int iter = 0; iter < 6000; ++iter) {
        std::vector<uint8_t> in(1 + rng() % 3000);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        in[0] = static_cast<uint8_t>(iter % 3);
        // Raw streams: plant plausible headers so that frames are cut and opened.
        if (iter % 3 != 2)
            for (size_t at = 6; at + 8 < in.size(); at += 4 + rng() % 300) {
                in[at] = 0x66;
                in[at + 2] = static_cast<uint8_t>(rng() % 64);
                in[at + 3] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 0);
            }
        ASSERT_EQ(netStreamFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

// The raw server mode starting from a real first packet, so that the keyed path is reached.
TEST(NetStreamFuzz, RawServerStreamsAfterAValidFirstPacket) {
    std::mt19937 rng(7);
    for (int iter = 0; iter < 2000; ++iter) {
        net::codec::ClientCodec client;
        uint8_t out[net::codec::kPacketBufferSize];
        uint8_t body[100] = {};
        std::vector<uint8_t> in = {1, 0, 0, 0, 0, static_cast<uint8_t>(iter % 5)};
        for (int k = 0; k < 1 + iter % 6; ++k) {
            const size_t n = client.encode(1, static_cast<uint16_t>(k), body, rng() % 100, out);
            if (rng() % 4 == 0) out[rng() % n] ^= static_cast<uint8_t>(1 + rng() % 255);
            in.insert(in.end(), out, out + n);
        }
        ASSERT_EQ(netStreamFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

// The seeds kept from the long fuzz runs, their cuts and mutations.
TEST(NetStreamFuzzSeeds, SeedsCutsAndMutations) {
    const size_t seeds = fuzzseeds::forEach("fuzz_stream", 100, [](const uint8_t* data, size_t size) {
        EXPECT_EQ(netStreamFuzzOne(data, size), 0);
    });
    EXPECT_GT(seeds, 0u);
}
