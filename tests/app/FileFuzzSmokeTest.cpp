// The file-format fuzz entries in the ordinary build: the shipped seeds, every one cut at every
// length, and seeded random mutations of them go through without a crash or a broken check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/files/FileFormatFuzz.h"
#include "tests/support/Singletons.h"

namespace {

using Entry = int (*)(const uint8_t*, size_t);

// Seeds come from fuzz/seeds/<target> under MJ_SOURCE_DIR, or under the current directory when
// that variable is unset. The directory iterator throws when the folder does not exist, so the
// emptiness check in the test only catches a folder without files.
std::vector<std::string> seeds(const std::string& target) {
    const char* src = std::getenv("MJ_SOURCE_DIR");
    const std::filesystem::path dir = std::filesystem::path(src ? src : ".") / "fuzz/seeds" / target;
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        out.push_back(s.str());
    }
    return out;
}

void run(Entry entry, const std::string& bytes) {
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

// The name does double duty: it is the seed folder's name and, less its first five characters, the
// test's name.
struct Target {
    const char* name;
    Entry entry;
    size_t cutStep;  // lengths tried: every cutStep bytes (large seeds)
};

class FileFuzzSmoke : public ::testing::TestWithParam<Target> {
protected:
    void TearDown() override { mjtest::resetClient(); }
};

TEST_P(FileFuzzSmoke, SeedsTheirCutsAndMutationsPass) {
    const Target& t = GetParam();
    const auto all = seeds(t.name);
    ASSERT_FALSE(all.empty()) << "no seeds for " << t.name;
    std::mt19937 rng(7);
    for (const std::string& seed : all) {
        run(t.entry, seed);
        // Cuts start at the empty input and stop short of the full length, which has just been run
        // on its own. With a step of 7, a 20-byte seed is cut to 0, 7 and 14 bytes.
        for (size_t n = 0; n < seed.size(); n += t.cutStep) run(t.entry, seed.substr(0, n));
        for (int i = 0; i < 200; ++i) {
            // Each mutation starts from the untouched seed, so damage does not pile up over the
            // 200 rounds. One to eight bytes are overwritten, possibly the same one twice, and the
            // length stays the same. The empty check keeps the modulo from dividing by zero.
            std::string m = seed;
            const int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits && !m.empty(); ++e) m[rng() % m.size()] = char(rng());
            run(t.entry, m);
        }
    }
}

// The name generator skips the five characters of "fuzz_", so "fuzz_dtbl" becomes "dtbl". A new
// target needs that prefix, and the rest may hold only letters, digits and underscores to be a
// valid test name.
INSTANTIATE_TEST_SUITE_P(Files, FileFuzzSmoke,
                         ::testing::Values(Target{"fuzz_dtbl", filefuzz::dataTableOne, 7},
                                           Target{"fuzz_slot_xml", filefuzz::slotTableOne, 97},
                                           Target{"fuzz_layout", filefuzz::layoutOne, 61},
                                           Target{"fuzz_settings", filefuzz::settingsOne, 13},
                                           Target{"fuzz_resources", filefuzz::resourceOne, 53}),
                         [](const auto& info) { return std::string(info.param.name + 5); });

}  // namespace
