// Cost of the win test and the shape analysis per call, with heap allocations counted per call:
// the client's analysis (rules/) beside the room server's own win test (server/game). Hands are
// dealt from the real deck, with honour tiles (136) and without (108), so that what each test
// rejects early shows: "honours" is the share of hands holding an honour tile, "hu/call" the share
// that wins.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/rules/AllocCounter.h"
#include "rules/LocalGameLogic.h"
#include "server/game/HandAnalysis.h"
#include "server/game/Tile.h"

namespace {

using Counts = std::array<uint8_t, rules::kCardKindCount>;

struct Hand {
    Counts counts{};  // 13 tiles
    uint8_t current;  // the 14th
    Counts full{};    // all 14
    server::game::TileCounts server{};  // all 14, as the server counts them
    bool honours = false;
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
    h.server = server::game::countTiles(tiles);
    h.honours = std::any_of(tiles.begin(), tiles.end(), [](uint8_t t) { return (t >> 4) == 3; });
    tiles.pop_back();
    h.counts = countsOf(tiles);
    return h;
}

// 14 tiles dealt from a shuffled deck as the server deals it (its own tile set), fixed seed.
std::vector<Hand> dealtHands(size_t n, bool honours) {
    std::vector<uint8_t> wall = server::game::fullTileSet(honours);
    std::mt19937 rng(honours ? 7 : 8);
    std::vector<Hand> hands;
    for (size_t i = 0; i < n; ++i) {
        std::shuffle(wall.begin(), wall.end(), rng);
        hands.push_back(makeHand(std::vector<uint8_t>(wall.begin(), wall.begin() + 14)));
    }
    return hands;
}

// Winning 14-tile hands of the deck's kinds: four melds and a pair, at most four of a kind.
std::vector<Hand> winningHands(size_t n, bool honours) {
    std::mt19937 rng(honours ? 11 : 12);
    std::vector<uint8_t> kinds;
    for (int colour : {0x00, 0x10, 0x20})
        for (int f = 1; f <= 9; ++f) kinds.push_back(static_cast<uint8_t>(colour | f));
    if (honours)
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
    static const std::vector<Hand> sets[] = {dealtHands(4096, true), dealtHands(4096, false),
                                             winningHands(4096, true), winningHands(4096, false),
                                             worstHands()};
    return sets[which];
}
const char* const kSetNames[] = {"dealt, 136-tile deck", "dealt, 108-tile deck", "winning, 136-tile deck",
                                 "winning, 108-tile deck", "worst"};

double honourShare(const std::vector<Hand>& hands) {
    return static_cast<double>(
               std::count_if(hands.begin(), hands.end(), [](const Hand& h) { return h.honours; })) /
           static_cast<double>(hands.size());
}

// The client's win test: 13 tiles and the current one.
void BM_ClientWinTest(benchmark::State& state) {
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
    state.counters["honours"] = honourShare(hands);
    state.SetLabel(kSetNames[state.range(0)]);
    right->release();
}

// The room server's win test on the same fourteen tiles.
void BM_ServerWinTest(benchmark::State& state) {
    const auto& hands = handSet(static_cast<int>(state.range(0)));
    size_t i = 0;
    long wins = 0;
    long allocBefore = allocationCount();
    for (auto _ : state) {
        const Hand& h = hands[i];
        if (++i == hands.size()) i = 0;
        const bool r = server::game::isWinningHand(h.server, 0);
        wins += r;
        benchmark::DoNotOptimize(r);
    }
    double calls = static_cast<double>(state.iterations());
    state.counters["allocs/call"] = static_cast<double>(allocationCount() - allocBefore) / calls;
    state.counters["hu/call"] = static_cast<double>(wins) / calls;
    state.counters["honours"] = honourShare(hands);
    state.SetLabel(kSetNames[state.range(0)]);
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
    state.counters["honours"] = honourShare(hands);
    state.SetLabel(kSetNames[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_ClientWinTest)->DenseRange(0, 4);
BENCHMARK(BM_ServerWinTest)->DenseRange(0, 4);
BENCHMARK(BM_AnalyseCard)->DenseRange(0, 4);

BENCHMARK_MAIN();
