// The replay text fuzz entry over its seeds, their mutations and random inputs, so that every
// test run exercises it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "fuzz/replay/ReplayTextFuzz.h"

namespace {

// Loads every file of the seed folder as raw bytes, below MJ_SOURCE_DIR or else the working
// directory. A missing folder makes the iterator throw, so a wrong path fails the test.
std::vector<std::vector<uint8_t>> seeds() {
    const char* src = std::getenv("MJ_SOURCE_DIR");
    const auto dir = std::filesystem::path(src ? src : ".") / "fuzz" / "seeds" / "fuzz_replay_texts";
    std::vector<std::vector<uint8_t>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

TEST(ReplayTextFuzz, SeedsAndMutations) {
    const auto all = seeds();
    ASSERT_GE(all.size(), 3u);
    std::mt19937 rng(1);
    for (const auto& s : all) {
        EXPECT_EQ(replayTextFuzzOne(s.data(), s.size()), 0);
        // Each mutant starts from the untouched seed and gets one to four edits, each overwriting,
        // removing or inserting one byte.
        for (int k = 0; k < 2000; ++k) {
            std::vector<uint8_t> m = s;
            const int edits = 1 + int(rng() % 4);
            // Removals can empty a short input; the check stops before the modulo by a size of
            // zero.
            for (int e = 0; e < edits && !m.empty(); ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 3) {
                    case 0:
                        m[at] = uint8_t(rng());
                        break;
                    case 1:
                        m.erase(m.begin() + long(at));
                        break;
                    default:
                        m.insert(m.begin() + long(at), uint8_t(rng()));
                        break;
                }
            }
            // The result is not compared here: a mutant fails the test only by crashing or
            // throwing.
            replayTextFuzzOne(m.data(), m.size());
        }
    }
    for (int k = 0; k < 2000; ++k) {
        // Lengths run from 0 to 199, so the empty input is covered as well.
        std::vector<uint8_t> r(rng() % 200);
        for (auto& b : r) b = uint8_t(rng());
        replayTextFuzzOne(r.data(), r.size());
    }
}

}  // namespace
