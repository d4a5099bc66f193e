// The plaza stream fuzz entry over random and scripted inputs, so that every test run exercises
// both ends (with -DMJ_SANITIZE=ON it also catches reads outside a body). Its own binary: the
// entry keeps one engine for the whole process.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "fuzz/plaza/PlazaStreamFuzz.h"
#include "plaza/wire/PlazaRecords.h"

namespace {

TEST(PlazaStreamFuzz, EmptyAndTinyInputs) {
    EXPECT_EQ(plazaStreamFuzzOne(nullptr, 0), 0);
    for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(plazaStreamFuzzOne(&b, 1), 0);
}

// Random programs on both ends, the client end both directly and through the transport.
TEST(PlazaStreamFuzz, RandomInputsOnBothEnds) {
    std::mt19937 rng(7601);
    for (int iter = 0; iter < 3000; ++iter) {
        std::vector<uint8_t> in(1 + rng() % 900);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        in[0] = static_cast<uint8_t>(iter % 2);
        if (in.size() > 1) in[1] = static_cast<uint8_t>(iter / 2 % 2);
        ASSERT_EQ(plazaStreamFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

// A scripted server-end program: conversations that log on (a logon that works, a registration),
// the store answering, time passing.
TEST(PlazaStreamFuzz, ScriptedConversations) {
    std::mt19937 rng(106);
    for (int iter = 0; iter < 500; ++iter) {
        std::vector<uint8_t> in = {1, static_cast<uint8_t>(rng() % 50), static_cast<uint8_t>(rng())};
        for (int k = 0; k < 30; ++k) {
            switch (rng() % 5) {
                case 0:
                    in.insert(in.end(), {0, 0, static_cast<uint8_t>(rng())});
                    break;
                case 1:  // WeChat logon (pick 1, shape 0), the working one half the time
                    in.push_back(static_cast<uint8_t>(1 | (rng() & 0x10)));
                    in.insert(in.end(), {static_cast<uint8_t>(rng()), 1, 0});
                    in.insert(in.end(), 40, 0);
                    break;
                case 2:  // guest registration
                    in.insert(in.end(), {2, static_cast<uint8_t>(rng()), 3, 0, 1});
                    break;
                case 3:
                    in.insert(in.end(), {7, 0});
                    break;
                default:
                    in.insert(in.end(), {6, 0, static_cast<uint8_t>(rng() % 80)});
                    break;
            }
        }
        ASSERT_EQ(plazaStreamFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

// Well-formed answers through the transport, so that every dispatcher path runs.
TEST(PlazaStreamFuzz, WellFormedAnswersThroughTheTransport) {
    std::mt19937 rng(42);
    for (int iter = 0; iter < 500; ++iter) {
        std::vector<uint8_t> in = {0, 1};
        for (int k = 0; k < 10; ++k) {
            in.push_back(static_cast<uint8_t>(rng() & 0xC0));  // flags: sometimes corrupt or split
            in.push_back(static_cast<uint8_t>(rng() % 18));    // a known answer
            in.push_back(static_cast<uint8_t>((rng() % 3) | (rng() % 8) << 2));
            in.insert(in.end(), 420, static_cast<uint8_t>(rng() % 3));
            in.insert(in.end(), {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 1, 0});
        }
        ASSERT_EQ(plazaStreamFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

}  // namespace

// The seeds kept from the long fuzz runs, their cuts and mutations.
TEST(PlazaStreamFuzzSeeds, SeedsCutsAndMutations) {
    const size_t seeds = fuzzseeds::forEach("fuzz_plaza_stream", 60, [](const uint8_t* data, size_t size) {
        EXPECT_EQ(plazaStreamFuzzOne(data, size), 0);
    });
    EXPECT_GT(seeds, 0u);
}
