// The answer fuzz entry over its seeds, their mutations and random inputs, so that every test run
// exercises it (with -DMJ_SANITIZE=ON it also catches memory faults). Its own binary: the entry
// keeps one engine and one web client for the whole process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/web/WebAnswerFuzz.h"

namespace {

// Reads each file of the seed directory whole, as bytes. The directory hangs off MJ_SOURCE_DIR, or
// off the working directory when that is unset. A directory that is not there makes the iterator
// throw, which fails the test. The order of the files is unspecified, so an index into the result
// may mean another seed on another machine.
std::vector<std::vector<uint8_t>> seeds() {
    const char* src = std::getenv("MJ_SOURCE_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(src ? src : ".") / "fuzz" / "seeds" / "fuzz_web_answer";
    std::vector<std::vector<uint8_t>> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

int run(const std::vector<uint8_t>& in) {
    return webAnswerFuzzOne(in.data(), in.size());
}

}  // namespace

TEST(WebAnswerFuzz, TinyInputs) {
    EXPECT_EQ(webAnswerFuzzOne(nullptr, 0), 0);
    for (uint8_t tag = 0; tag < webAnswerFuzzTagCount(); ++tag)
        for (uint8_t mode = 0; mode < 4; ++mode) {
            const uint8_t in[] = {tag, mode};
            EXPECT_EQ(webAnswerFuzzOne(in, 2), 0) << int(tag) << " " << int(mode);
        }
}

TEST(WebAnswerFuzz, EverySeedForEveryTagAndMode) {
    const auto all = seeds();
    ASSERT_GE(all.size(), 20u);
    for (const auto& seed : all) {
        ASSERT_EQ(run(seed), 0);
        for (uint8_t tag = 0; tag < webAnswerFuzzTagCount(); ++tag)
            for (uint8_t mode = 0; mode < 4; ++mode) {
                auto in = seed;
                // These two writes are unchecked, so a seed file needs at least two bytes. The
                // rest of the seed stays and is read under the new tag and mode.
                in[0] = tag;
                in[1] = mode;
                ASSERT_EQ(run(in), 0) << int(tag) << " " << int(mode);
            }
    }
}

TEST(WebAnswerFuzz, MutatedSeeds) {
    static const char kBytes[] = "{}[]\":,01-.etrufalsn<>&;/ \\\x80\xff";
    const auto all = seeds();
    // A fixed start value repeats the same random sequence on each run, so a reported iteration
    // can be reached again as long as the seeds are listed in the same order.
    std::mt19937 rng(0x7eb5);
    for (int iter = 0; iter < 4000; ++iter) {
        auto in = all[rng() % all.size()];
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits && in.size() > 2; ++e) {
            // Edits start at index 2 and leave the tag and mode alone: with 10 bytes, 2 + 0..7
            // gives 2..9. The loop's size check keeps the divisor above zero after erasures.
            const size_t at = 2 + rng() % (in.size() - 2);
            switch (rng() % 3) {
                case 0:
                    // The - 1 leaves out the literal's terminating NUL.
                    in[at] = static_cast<uint8_t>(kBytes[rng() % (sizeof kBytes - 1)]);
                    break;
                case 1:
                    in.erase(in.begin() + long(at));
                    break;
                default:
                    in.insert(in.begin() + long(at),
                              static_cast<uint8_t>(kBytes[rng() % (sizeof kBytes - 1)]));
            }
        }
        ASSERT_EQ(run(in), 0) << "iteration " << iter;
    }
}

TEST(WebAnswerFuzz, RandomInputs) {
    std::mt19937 rng(0x3b1d);
    for (int iter = 0; iter < 2000; ++iter) {
        // Lengths run from 0 to 199, so empty and one-byte inputs without a mode can occur too.
        std::vector<uint8_t> in(rng() % 200);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        ASSERT_EQ(run(in), 0) << "iteration " << iter;
    }
}
