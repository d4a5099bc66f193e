#pragma once
// The seeds a fuzz target keeps in fuzz/seeds/<target> (found through MJ_SOURCE_DIR), for the
// ordinary tests that run a target's entry briefly: every seed, cut short at a few lengths, and
// seeded random byte edits of it. Header only, standard library only.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fuzzseeds {

inline std::vector<std::string> load(const std::string& target) {
    const char* src = std::getenv("MJ_SOURCE_DIR");
    const std::filesystem::path dir = std::filesystem::path(src ? src : ".") / "fuzz/seeds" / target;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& path : files) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        out.push_back(s.str());
    }
    return out;
}

// Calls `one` with every seed, its cuts and `mutations` edits of it; the number of seeds.
inline size_t forEach(const std::string& target, int mutations,
                      const std::function<void(const std::uint8_t*, std::size_t)>& one) {
    const auto all = load(target);
    std::mt19937 rng(20251226u);
    auto run = [&](const std::string& s) { one(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    for (const std::string& seed : all) {
        run(seed);
        for (size_t n = 0; n < seed.size(); n += 1 + seed.size() / 8) run(seed.substr(0, n));
        for (int i = 0; i < mutations; ++i) {
            std::string m = seed;
            const int edits = 1 + static_cast<int>(rng() % 6);
            for (int e = 0; e < edits && !m.empty(); ++e) m[rng() % m.size()] = static_cast<char>(rng());
            run(m);
        }
    }
    return all.size();
}

}  // namespace fuzzseeds
