// A short bounded run of the fuzz entry: random programs and programs that follow the prompts
// through whole hands. Run the libFuzzer target (fuzz/server_room) for the long search.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "fuzz/server_room/RoomServiceFuzz.h"

namespace server::room {
namespace {

TEST(ServerRoomFuzzSmoke, RandomPrograms) {
    EXPECT_EQ(roomServiceFuzzOne(nullptr, 0), 0);
    std::mt19937 rng(20240611);
    for (int run = 0; run < 300; ++run) {
        std::vector<std::uint8_t> input(rng() % 700);
        for (auto& b : input) b = static_cast<std::uint8_t>(rng());
        EXPECT_EQ(roomServiceFuzzOne(input.data(), input.size()), 0);
    }
}

// Mostly "play what you drew" and "answer the offer" from every seat, with drops, returns and
// time passing mixed in: these reach hand ends, later hands and the match end. (Votes and their
// time-outs are left to the random programs.)
TEST(ServerRoomFuzzSmoke, ProgramsThatPlayHands) {
    std::mt19937 rng(7);
    for (int run = 0; run < 40; ++run) {
        std::vector<std::uint8_t> input;
        for (int i = 0; i < 4000; ++i) {
            const int slot = static_cast<int>(rng() % 4);
            const unsigned roll = rng() % 100;
            int op;
            if (roll < 55) {
                op = 18;  // play the drawn tile
            } else if (roll < 85) {
                // Answer the offer: mostly a pass, else peng, gang or win (refused when not offered).
                op = rng() % 4 != 0 ? 24 : 25 + static_cast<int>(rng() % 3);
            } else if (roll < 92) {
                op = 13;  // ready for the next hand
                input.push_back(static_cast<std::uint8_t>(op * 6 + slot));
                input.push_back(0);
                continue;
            } else if (roll < 95) {
                op = 31;  // drop and come back
                input.push_back(static_cast<std::uint8_t>(op * 6 + slot));
                input.push_back(1);
                input.push_back(static_cast<std::uint8_t>(32 * 6 + slot));  // the store answers the logon
                input.push_back(static_cast<std::uint8_t>(34 * 6 + slot));  // enter the table again
                continue;
            } else {
                op = 28;  // a few seconds pass
                input.push_back(static_cast<std::uint8_t>(op * 6 + slot));
                input.push_back(static_cast<std::uint8_t>(rng() % 4));
                continue;
            }
            input.push_back(static_cast<std::uint8_t>(op * 6 + slot));
        }
        EXPECT_EQ(roomServiceFuzzOne(input.data(), input.size()), 0);
    }
}

// Hands played with the server stopping (op 37) or dying (op 38) now and then: every player
// comes back (drop and return, the store's answer, the table entered), gets ready from the idle
// scene and plays on, so the rooms taken back and their snapshots meet the leak check.
TEST(ServerRoomFuzzSmoke, ProgramsThatRestartTheServer) {
    std::mt19937 rng(11);
    for (int run = 0; run < 30; ++run) {
        std::vector<std::uint8_t> input{static_cast<std::uint8_t>(run % 2)};  // either table
        auto op = [&](int code, int slot) { input.push_back(static_cast<std::uint8_t>(code * 6 + slot)); };
        for (int i = 0; i < 3000; ++i) {
            const int slot = static_cast<int>(rng() % 4);
            const unsigned roll = rng() % 1000;
            if (roll < 8) {
                op(roll % 2 ? 38 : 37, slot);
                for (int back = 0; back < 4; ++back) {
                    op(31, back);        // return on a new connection
                    input.push_back(1);  // with the right password
                    op(32, back);        // the store answers the logon
                    op(34, back);        // enter the table
                    op(15, back);        // ready, as from the idle scene
                    input.push_back(0);
                }
            } else if (roll < 560) {
                op(18, slot);
            } else if (roll < 850) {
                op(rng() % 4 != 0 ? 24 : 25 + static_cast<int>(rng() % 3), slot);
            } else if (roll < 950) {
                op(13, slot);
                input.push_back(0);
            } else {
                op(28, slot);
                input.push_back(static_cast<std::uint8_t>(rng() % 4));
            }
        }
        EXPECT_EQ(roomServiceFuzzOne(input.data(), input.size()), 0);
    }
}

}  // namespace
}  // namespace server::room

// The seeds kept from the long fuzz runs, their cuts and mutations.
TEST(RoomServiceFuzzSeeds, SeedsCutsAndMutations) {
    const size_t seeds = fuzzseeds::forEach("fuzz_room_service", 20, [](const uint8_t* data, size_t size) {
        EXPECT_EQ(server::room::roomServiceFuzzOne(data, size), 0);
    });
    EXPECT_GT(seeds, 0u);
}
