// Cost of the win test and the shape analysis per call, with heap allocations counted per call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/rules/AllocCounter.h"
#include "rules/LocalGameLogic.h"

namespace {

using Counts = std::array<uint8_t, rules::kCardKindCount>;

struct Hand {
    Counts counts{};  // 13 tiles
    uint8_t current;  // the 14th
    Counts full{};    // all 14
};

Counts countsOf(const std::vector<uint8_t>& tiles) {
    Counts c{};
    for (uint8_t t : tiles) ++c[LocalGameLogic::switchToCardIndex(t)];
    return c;
}

Hand makeHand(std::vector<uint8_t> tiles) {
    Hand h;
    h.current = tiles.back();
    h.full = countsOf(tiles);
    tiles.pop_back();
    h.counts = countsOf(tiles);
    return h;
}

// 14 tiles dealt from the table's wall (colours 0-2, honours 1-7) with a fixed seed.
std::vector<Hand> randomHands(size_t n) {
    std::vector<uint8_t> wall;
    for (int colour = 0; colour < 4; ++colour)
        for (int f = 1; f <= (colour == 3 ? 7 : 9); ++f)
            for (int k = 0; k < 4; ++k) wall.push_back(static_cast<uint8_t>(colour << 4 | f));
    std::mt19937 rng(7);
    std::vector<Hand> hands;
    for (size_t i = 0; i < n; ++i) {
        std::shuffle(wall.begin(), wall.end(), rng);
        hands.push_back(makeHand(std::vector<uint8_t>(wall.begin(), wall.begin() + 14)));
    }
    return hands;
}

// Winning 14-tile hands of colours 1-2 and honours: four melds and a pair, at most four of a kind.
std::vector<Hand> winningHands(size_t n) {
    std::mt19937 rng(11);
    std::vector<uint8_t> kinds;
    for (int colour : {0x10, 0x20})
        for (int f = 1; f <= 9; ++f) kinds.push_back(static_cast<uint8_t>(colour | f));
    for (int f = 1; f <= 7; ++f) kinds.push_back(static_cast<uint8_t>(0x30 | f));
    auto pick = [&] { return kinds[std::uniform_int_distribution<size_t>(0, kinds.size() - 1)(rng)]; };
    std::vector<Hand> hands;
    while (hands.size() < n) {
        std::vector<uint8_t> t;
        for (int m = 0; m < 4; ++m) {
            uint8_t v = pick();
            bool run = (v >> 4) != 3 && (v & 0x0F) <= 7 && (rng() & 1);
            if (run)
                t.insert(t.end(), {v, uint8_t(v + 1), uint8_t(v + 2)});
            else
                t.insert(t.end(), {v, v, v});
        }
        uint8_t eye = pick();
        t.insert(t.end(), {eye, eye});
        Counts c = countsOf(t);
        if (std::any_of(c.begin(), c.end(), [](uint8_t k) { return k > 4; })) continue;
        std::shuffle(t.begin(), t.end(), rng);
        hands.push_back(makeHand(t));
    }
    return hands;
}

// Counts 3, 3, 3, 3, 2 on faces 1..5 of colour 1: the most candidate melds a hand can yield.
std::vector<Hand> worstHands() {
    std::vector<uint8_t> t;
    for (uint8_t f = 1; f <= 4; ++f) t.insert(t.end(), 3, static_cast<uint8_t>(0x10 | f));
    t.insert(t.end(), {0x15, 0x15});
    return {makeHand(t)};
}

const std::vector<Hand>& handSet(int which) {
    static const std::vector<Hand> sets[] = {randomHands(4096), winningHands(4096), worstHands()};
    return sets[which];
}
const char* const kSetNames[] = {"random", "winning", "worst"};

void BM_AnalyseChiHuCard(benchmark::State& state) {
    const auto& hands = handSet(static_cast<int>(state.range(0)));
    BQT_CChiHuRight* right = BQT_CChiHuRight::createWithNoAutoRelease();
    size_t i = 0;
    long wins = 0;
    long allocBefore = allocationCount();
    for (auto _ : state) {
        const Hand& h = hands[i];
        if (++i == hands.size()) i = 0;
        uint8_t r = LocalGameLogic::analyseChiHuCard(h.counts.data(), nullptr, 0, h.current, *right);
        wins += r != 0;
        benchmark::DoNotOptimize(r);
    }
    double calls = static_cast<double>(state.iterations());
    state.counters["allocs/call"] = static_cast<double>(allocationCount() - allocBefore) / calls;
    state.counters["hu/call"] = static_cast<double>(wins) / calls;
    state.SetLabel(kSetNames[state.range(0)]);
    right->release();
}

void BM_AnalyseCard(benchmark::State& state) {
    const auto& hands = handSet(static_cast<int>(state.range(0)));
    LocalGameLogic::AnalyseItemArray list;
    list.reserve(64);
    size_t i = 0;
    long results = 0;
    long allocBefore = allocationCount();
    for (auto _ : state) {
        const Hand& h = hands[i];
        if (++i == hands.size()) i = 0;
        bool found = LocalGameLogic::analyseCard(h.full.data(), nullptr, 0, list);
        benchmark::DoNotOptimize(found);
        results += static_cast<long>(list.size());
        list.clear();  // frees the result objects, part of the cost of a call
    }
    double calls = static_cast<double>(state.iterations());
    state.counters["allocs/call"] = static_cast<double>(allocationCount() - allocBefore) / calls;
    state.counters["results/call"] = static_cast<double>(results) / calls;
    state.SetLabel(kSetNames[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_AnalyseChiHuCard)->DenseRange(0, 2);
BENCHMARK(BM_AnalyseCard)->DenseRange(0, 2);

BENCHMARK_MAIN();
