// Random hands of colours 1-2 and honour tiles: the shape analysis against a brute-force search that
// works on tile values and always places the lowest remaining tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;
using L = LocalGameLogic;

namespace {

using ByValue = std::array<int, 256>;
using Meld = std::pair<uint8_t, uint8_t>;  // kind, lowest tile
// eye, melds found in the hand (sorted)
using Decomposition = std::pair<uint8_t, std::vector<Meld>>;

// Builds 4000 seeded random hands and compares the decompositions listed by analyseCard with those
// of a separate recursive search. HandMaker supplies the hands, bruteForce tries each possible
// pair and leaves the remaining tiles to meldsOf, and checkResult takes a listed result apart
// against the hand and returns it in the same sorted form. The comparison is between sets, so list
// order and repeats play no part. Each hand, less its last tile, also goes through
// analyseChiHuCard to check that the win test agrees.
bool isSuit(uint8_t v) {
    return (v >> 4) == 1 || (v >> 4) == 2;
}

// The lowest remaining tile can only be part of a triple or the start of a run, since nothing
// lower is left to go with it, so two branches cover all cases. The counts and the path are shared
// by the whole recursion, and each branch must undo its changes before the next one starts. With
// three each of 0x11, 0x12 and 0x13 and three melds to place, the result is three triples or three
// equal runs.
void meldsOf(ByValue& c, int melds, std::vector<Meld>& path, uint8_t eye, std::set<Decomposition>& out) {
    int v = 0;
    while (v < 256 && c[v] == 0) ++v;
    if (v == 256) {
        if (melds == 0) {
            // The path is ordered by tile, but results are compared by kind first, so a sorted
            // copy is stored and the path itself stays intact for backtracking.
            std::vector<Meld> sorted = path;
            std::sort(sorted.begin(), sorted.end());
            out.insert({eye, sorted});
        }
        return;
    }
    // Tiles are left but no meld may be added, so this branch fails.
    if (melds == 0) return;
    if (c[v] >= 3) {
        c[v] -= 3;
        path.push_back({rules::kOpPeng, static_cast<uint8_t>(v)});
        meldsOf(c, melds - 1, path, eye, out);
        path.pop_back();
        c[v] += 3;
    }
    // Face 7 is the last that can start a run: 0x17 reaches 0x19, while 0x18 would need 0x1A. The
    // limit also keeps v + 2 inside the array.
    if (isSuit(static_cast<uint8_t>(v)) && (v & 0x0F) <= 7 && c[v + 1] > 0 && c[v + 2] > 0) {
        --c[v], --c[v + 1], --c[v + 2];
        path.push_back({rules::kOpChiLeft, static_cast<uint8_t>(v)});
        meldsOf(c, melds - 1, path, eye, out);
        path.pop_back();
        ++c[v], ++c[v + 1], ++c[v + 2];
    }
}

// Each value held at least twice is tried once as the pair, even with four copies. Since meldsOf
// must use up all other tiles, a hand of any size but 3 * melds + 2 gives an empty set.
std::set<Decomposition> bruteForce(const std::vector<uint8_t>& hand, int melds) {
    ByValue c{};
    for (uint8_t t : hand) ++c[t];
    std::set<Decomposition> out;
    std::vector<Meld> path;
    for (int v = 0; v < 256; ++v) {
        if (c[v] < 2) continue;
        c[v] -= 2;
        meldsOf(c, melds, path, static_cast<uint8_t>(v), out);
        c[v] += 2;
    }
    return out;
}

// Checks one listed result against the hand itself and returns it in the brute-force form.
Decomposition checkResult(const _tagAnalyseItem& it, const std::vector<uint8_t>& hand,
                          const std::vector<_tagWeaveItem>& weaves) {
    // The first w places must repeat the laid-down melds in their order; the places from w to 3
    // hold melds taken from the hand.
    size_t w = weaves.size();
    for (size_t k = 0; k < w; ++k) {
        EXPECT_EQ(it.cbWeaveKind[k], weaves[k].cbWeaveKind);
        EXPECT_EQ(it.cbCenterCard[k], weaves[k].cbCenterCard);
    }
    EXPECT_EQ(it.bMagicEye, 0);
    for (const auto& row : it.cbCardData)
        for (uint8_t t : row) EXPECT_EQ(t, 0);

    ByValue c{};
    for (uint8_t t : hand) ++c[t];
    std::vector<Meld> melds;
    for (size_t k = w; k < 4; ++k) {
        uint8_t kind = it.cbWeaveKind[k], v = it.cbCenterCard[k];
        melds.push_back({kind, v});
        if (kind == rules::kOpPeng) {
            c[v] -= 3;
        } else {
            EXPECT_EQ(kind, rules::kOpChiLeft);
            EXPECT_TRUE(isSuit(v) && (v & 0x0F) <= 7) << hex(v);
            --c[v], --c[v + 1], --c[v + 2];
        }
    }
    c[it.cbCardEye] -= 2;
    // The counts are plain ints, so a meld using a tile that is not held shows as a negative count
    // and an unused tile as a positive one. Only zero everywhere means the hand was used up
    // exactly.
    EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](int n) { return n == 0; })) << describe(it);
    std::sort(melds.begin(), melds.end());
    return {it.cbCardEye, melds};
}

struct HandMaker {
    // The fixed seed gives the same engine sequence on each run, so a failing round can be
    // repeated with the same standard library.
    std::mt19937 rng{20240605u};
    std::vector<uint8_t> kinds;

    // The order matters to the test below: places 0 to 8 are 0x11 to 0x19, 9 to 17 are 0x21 to
    // 0x29, and 18 to 24 are the honours.
    HandMaker() {
        for (int colour : {0x10, 0x20})
            for (int f = 1; f <= 9; ++f) kinds.push_back(static_cast<uint8_t>(colour | f));
        for (int f = 1; f <= 7; ++f) kinds.push_back(static_cast<uint8_t>(0x30 | f));
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // n tiles drawn from four copies of each of the given kinds.
    std::vector<uint8_t> draw(const std::vector<uint8_t>& from, int n) {
        // Needs n to be at most four times the number of kinds; beyond that resize would add zero
        // tiles.
        std::vector<uint8_t> wall;
        for (uint8_t t : from)
            for (int i = 0; i < 4; ++i) wall.push_back(t);
        std::shuffle(wall.begin(), wall.end(), rng);
        wall.resize(n);
        return wall;
    }

    // melds plus a pair, at most four of a kind; half of them get one tile swapped for another.
    std::vector<uint8_t> nearWinning(int melds) {
        for (;;) {
            std::vector<uint8_t> h;
            for (int m = 0; m < melds; ++m) {
                uint8_t t = kinds[below(static_cast<int>(kinds.size()))];
                if (isSuit(t) && (t & 0x0F) <= 7 && below(2)) {
                    h.insert(h.end(), {t, static_cast<uint8_t>(t + 1), static_cast<uint8_t>(t + 2)});
                } else {
                    h.insert(h.end(), {t, t, t});
                }
            }
            uint8_t eye = kinds[below(static_cast<int>(kinds.size()))];
            h.insert(h.end(), {eye, eye});
            // The new tile may equal the old one, so a swapped hand can still decompose.
            if (below(2)) h[below(static_cast<int>(h.size()))] = kinds[below(static_cast<int>(kinds.size()))];
            ByValue c{};
            for (uint8_t t : h) ++c[t];
            // Tested after the swap, which can itself add a fifth copy. A rejected hand is built
            // again from the start.
            if (std::all_of(c.begin(), c.end(), [](int n) { return n <= 4; })) return h;
        }
    }
};

}  // namespace

TEST(RulesAnalyseProperty, MatchesBruteForceOnRandomHands) {
    HandMaker maker;
    const std::vector<uint8_t> oneColour(maker.kinds.begin(), maker.kinds.begin() + 9);
    int hands = 0, winning = 0, several = 0;
    for (int round = 0; round < 4000; ++round) {
        int w = maker.below(4);
        std::vector<_tagWeaveItem> weaves;
        for (int k = 0; k < w; ++k)
            weaves.push_back(
                weave(maker.below(2) ? rules::kOpPeng : rules::kOpGang, maker.kinds[maker.below(25)]));
        // Zero to three laid-down melds give hands of 14, 11, 8 or 5 tiles.
        int size = 14 - 3 * w;
        std::vector<uint8_t> hand;
        switch (round % 4) {
            case 0:
                hand = maker.draw(maker.kinds, size);
                break;
            case 1:
                hand = maker.draw(oneColour, size);
                break;
            case 2: {
                // Five successive faces of one suit: many candidate melds, often several answers.
                int first = maker.below(2) * 9 + maker.below(5);
                // The start is 0 to 4 or 9 to 13, so the five kinds stay within one suit. They
                // give a wall of 20 tiles, enough for the largest hand of 14.
                hand = maker.draw(
                    std::vector<uint8_t>(maker.kinds.begin() + first, maker.kinds.begin() + first + 5), size);
                break;
            }
            default:
                hand = maker.nearWinning(4 - w);
                break;
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " weaves " << w);

        std::set<Decomposition> expected = bruteForce(hand, 4 - w);
        Counts c = countsOf(hand);
        L::AnalyseItemArray list;
        bool found = L::analyseCard(c.data(), weaves.data(), static_cast<uint8_t>(w), list);
        ASSERT_EQ(found, !expected.empty());

        std::set<Decomposition> listed;
        for (const auto& p : list) listed.insert(checkResult(p->getStructFun(), hand, weaves));
        EXPECT_EQ(listed, expected);

        // The win test agrees when the last tile is the one being tested.
        Counts without = countsOf(std::vector<uint8_t>(hand.begin(), hand.end() - 1));
        // An even count of each tile in a 14-tile hand means seven pairs, four of a kind counting
        // as two. analyseCard does not list such a hand as pairs, but the win test accepts it.
        bool pairs = w == 0 && std::all_of(c.begin(), c.end(), [](uint8_t n) { return n % 2 == 0; });
        auto* right = BQT_CChiHuRight::createWithNoAutoRelease();
        EXPECT_EQ(
            L::analyseChiHuCard(without.data(), weaves.data(), static_cast<uint8_t>(w), hand.back(), *right),
            (found || pairs) ? rules::kOpHu : 0);
        right->release();

        ++hands;
        winning += found;
        several += expected.size() > 1;
    }
    // The generator must exercise both answers and hands with more than one decomposition.
    EXPECT_GT(winning, hands / 5);
    // For 4000 hands the bounds are more than 800 and fewer than 3200 decomposable, and more than
    // 80 with several decompositions.
    EXPECT_LT(winning, hands * 4 / 5);
    EXPECT_GT(several, hands / 50);
    printf("hands %d, decomposable %d, with several decompositions %d\n", hands, winning, several);
}
