// The fuzz entry over every decoder: structured and random inputs (run under ASan with
// -DMJ_SANITIZE=ON to catch reads outside the body).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "room/wire/RoomMessages.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/room_wire/RoomWireFuzz.h"

using namespace room::wire;

namespace {

// Builds an input as the fuzz entry reads it: the first byte selects the decoder and the rest is
// the body.
int fuzzExact(uint8_t selector, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> in;
    in.reserve(body.size() + 1);
    in.push_back(selector);
    in.insert(in.end(), body.begin(), body.end());
    std::vector<uint8_t> exact(in);  // exact-size allocation
    return roomWireFuzzOne(exact.data(), exact.size());
}

}  // namespace

TEST(RoomWireFuzzEntry, EmptyInputIsFine) {
    EXPECT_EQ(roomWireFuzzOne(nullptr, 0), 0);
    // A selector with no body behind it.
    const uint8_t one = 3;
    EXPECT_EQ(roomWireFuzzOne(&one, 1), 0);
}

TEST(RoomWireFuzzEntry, EveryRecordWithEveryShortLength) {
    const size_t count = roomWireFuzzRecordCount();
    // Without this check an empty or shrunken decoder table would let the loops below pass while
    // testing little or nothing.
    ASSERT_GT(count, 40u);
    for (size_t sel = 0; sel < count; ++sel) {
        // 470 goes past the largest fixed record, StatusPlay with 456 bytes, so these decoders are
        // seen both refusing and accepting.
        for (size_t n = 0; n <= 470; ++n) {
            std::vector<uint8_t> body(n);
            for (size_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>(i * 37 + sel);
            EXPECT_EQ(fuzzExact(static_cast<uint8_t>(sel), body), 0);
        }
    }
}

TEST(RoomWireFuzzEntry, RandomInputs) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(20240607u);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> len(0, 600);
    for (int iter = 0; iter < 20000; ++iter) {
        // The added 1 leaves room for the selector, so sizes run from 1 to 601.
        std::vector<uint8_t> in(static_cast<size_t>(len(rng)) + 1);
        for (auto& b : in) b = static_cast<uint8_t>(byte(rng));
        // bias towards small length fields so the variable records decode often
        if (in.size() > 4 && (iter % 3) == 0) {
            // Bytes 3 and 4 of the input are bytes 2 and 3 of the body, where SystemMessage keeps
            // its length. An input of 20 bytes has a body of 19 and gets the length 15, which is
            // 19 less the 4-byte head. Above 260 bytes the cast wraps and the length no longer
            // fits.
            in[3] = static_cast<uint8_t>(in.size() - 5);
            in[4] = 0;
        }
        EXPECT_EQ(roomWireFuzzOne(in.data(), in.size()), 0);
    }
}

TEST(RoomWireFuzzEntry, WellFormedVariableBodies) {
    const size_t count = roomWireFuzzRecordCount();
    std::vector<std::vector<uint8_t>> bodies = {
        encode(SitDownRequest{1, 2, "pw"}),     encode(LogonError{101, "relogon"}),
        encode(SystemMessage{SMT_INFO, "hi"}),  encode(TableStatusList{{{1, 0}, {0, 1}}}),
        encode(OnlineCountList{{{106, 1, 5}}}),
    };
    // A body that is valid for one record also goes to the decoders of the others, which must cope
    // with it.
    for (const auto& b : bodies)
        for (size_t sel = 0; sel < count; ++sel) EXPECT_EQ(fuzzExact(static_cast<uint8_t>(sel), b), 0);
}

// The seeds kept from the long fuzz runs, their cuts and mutations.
TEST(RoomWireFuzzSeeds, SeedsCutsAndMutations) {
    const size_t seeds = fuzzseeds::forEach("fuzz_room_wire", 200, [](const uint8_t* data, size_t size) {
        EXPECT_EQ(roomWireFuzzOne(data, size), 0);
    });
    // Fails when no seeds were found, which would otherwise pass unnoticed.
    EXPECT_GT(seeds, 0u);
}
