// The dispatch fuzz entry over random and scripted inputs, so that every test run exercises it (with
// -DMJ_SANITIZE=ON it also catches reads outside a body). Its own binary: the entry keeps one
// engine and one set of room singletons for the whole process.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "fuzz/room/RoomDispatchFuzz.h"

namespace {

TEST(RoomDispatchFuzz, EmptyAndTinyInputs) {
    EXPECT_EQ(roomDispatchFuzzOne(nullptr, 0), 0);
    for (uint8_t mode = 0; mode < 4; ++mode) EXPECT_EQ(roomDispatchFuzzOne(&mode, 1), 0);
}

// Every known message at its rule's size, one byte less and one more, with bodies of mostly zeros and
// meaningful values, in both modes and with and without a table.
TEST(RoomDispatchFuzz, EveryKnownMessageNearItsSize) {
    static const uint8_t kValues[] = {0, 1, 3, 4, 5, 102, 103, 0xFF};
    std::mt19937 rng(0x5eed);
    const size_t pairs = roomDispatchFuzzPairCount();
    for (int iter = 0; iter < 3000; ++iter) {
        const uint8_t mode = static_cast<uint8_t>(iter & 1);
        std::vector<uint8_t> in = {mode};
        for (int k = 0; k < 12; ++k) {
            const auto pick = static_cast<uint8_t>(rng() % pairs);
            const auto shape = static_cast<uint8_t>(rng() % 3 | (rng() & 0xF8));
            in.push_back(mode == 0 && rng() % 4 == 0 ? 2 : 0);  // flags: sometimes no table
            in.push_back(pick);
            in.push_back(shape);
            for (size_t b = roomDispatchFuzzBodySize(pick, shape); b > 0; --b)
                in.push_back(rng() % 4 == 0 ? kValues[rng() % std::size(kValues)] : static_cast<uint8_t>(0));
        }
        ASSERT_EQ(roomDispatchFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

// A scene configuration of every kind of status, then a scene message of every size, directly and
// through the transport.
TEST(RoomDispatchFuzz, SceneMessagesAfterEveryStatus) {
    const auto config = static_cast<uint8_t>(roomDispatchFuzzFindPair(101, 100));
    const auto scene = static_cast<uint8_t>(roomDispatchFuzzFindPair(101, 101));  // the first of three sizes
    ASSERT_LT(scene, roomDispatchFuzzPairCount());
    for (const uint8_t mode : {0, 1})
        for (const uint8_t status : {0, 5, 101, 102, 103, 255})
            for (uint8_t size = 0; size < 3; ++size)
                for (uint8_t shape = 0; shape < 3; ++shape) {
                    const auto pick = static_cast<uint8_t>(scene + size);
                    std::vector<uint8_t> in = {mode, 0, config, 0, status, 1, 0, pick, shape};
                    in.resize(in.size() + roomDispatchFuzzBodySize(pick, shape), 0x11);
                    ASSERT_EQ(roomDispatchFuzzOne(in.data(), in.size()), 0)
                        << "status " << int(status) << " scene size " << int(size) << " shape " << int(shape);
                }
}

TEST(RoomDispatchFuzz, RandomInputs) {
    std::mt19937 rng(20240611u);
    for (int iter = 0; iter < 3000; ++iter) {
        std::vector<uint8_t> in(1 + rng() % 2500);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        ASSERT_EQ(roomDispatchFuzzOne(in.data(), in.size()), 0) << "iteration " << iter;
    }
}

}  // namespace

// The seeds kept from the long fuzz runs, their cuts and mutations.
TEST(RoomDispatchFuzzSeeds, SeedsCutsAndMutations) {
    const size_t seeds = fuzzseeds::forEach("fuzz_room_dispatch", 60, [](const uint8_t* data, size_t size) {
        EXPECT_EQ(roomDispatchFuzzOne(data, size), 0);
    });
    EXPECT_GT(seeds, 0u);
}
