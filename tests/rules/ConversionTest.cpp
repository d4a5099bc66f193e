// Tile value / index conversions, validity, removal and the shuffle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;
using L = LocalGameLogic;

// Checks the mapping between tile values and indices, and the functions that depend on it. A value
// holds a colour in its high four bits and a face in its low four, and its index is colour * 9 +
// face - 1, so 0x37 becomes 3 * 9 + 6 = 33. The later tests turn count arrays into tile lists and
// back, remove tiles from them, and compare shuffled decks with a template built here. Output
// buffers are filled with 0xEE beforehand, so a write past the expected end shows.
TEST(RulesConversion, ValueAndIndexAtTheBoundaries) {
    struct Case {
        uint8_t value;
        uint8_t index;
    } cases[] = {
        {0x01, 0},  {0x09, 8},  {0x11, 9},  {0x19, 17}, {0x21, 18}, {0x29, 26},
        {0x31, 27}, {0x35, 31}, {0x36, 32}, {0x37, 33}, {0x38, 34}, {0x3F, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.value));
        EXPECT_EQ(L::switchToCardIndex(c.value), c.index);
        EXPECT_EQ(L::switchToCardData(c.index), c.value);
    }
    // The empty slot has no index: byte arithmetic gives 255.
    EXPECT_EQ(L::switchToCardIndex(0x00), 255);
}

TEST(RulesConversion, EveryIndexRoundTripsThroughAValidValue) {
    std::set<uint8_t> values;
    for (uint8_t i = 0; i < rules::kCardKindCount; ++i) {
        uint8_t v = L::switchToCardData(i);
        EXPECT_TRUE(L::isValidCard(v)) << int(i);
        EXPECT_EQ(L::switchToCardIndex(v), i);
        values.insert(v);
    }
    // As many distinct values as indices means that no two indices share a value.
    EXPECT_EQ(values.size(), rules::kCardKindCount);
}

TEST(RulesConversion, ValidCardsAreExactlyTheTableValues) {
    struct Case {
        uint8_t value;
        bool valid;
    } cases[] = {
        {0x00, false}, {0x01, true},  {0x09, true},  {0x0A, false}, {0x10, false}, {0x11, true},
        {0x19, true},  {0x1A, false}, {0x20, false}, {0x29, true},  {0x2A, false}, {0x30, false},
        {0x31, true},  {0x37, true},  {0x3F, true},  {0x40, false}, {0x41, false}, {0xF5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(L::isValidCard(c.value), c.valid) << hex(c.value);

    int valid = 0;
    for (int v = 0; v < 256; ++v) valid += L::isValidCard(static_cast<uint8_t>(v));
    // Three colours of nine faces and the fifteen values 0x31 to 0x3F make 27 + 15 = 42.
    EXPECT_EQ(valid, 42);
}

TEST(RulesConversion, CountArrayToValuesIsSortedByIndex) {
    Counts c = countsOf({0x35, 0x11, 0x29, 0x01, 0x11, 0x3F, 0x29, 0x29});
    uint8_t out[rules::kMaxHandCount + 2];
    std::memset(out, 0xEE, sizeof out);
    uint8_t n = L::switchToCardData(c.data(), out);
    ASSERT_EQ(n, 8);
    const uint8_t expected[] = {0x01, 0x11, 0x11, 0x29, 0x29, 0x29, 0x35, 0x3F};
    EXPECT_TRUE(std::equal(expected, expected + 8, out));
    // The slot after the eighth tile keeps its fill, so the function writes no terminator and
    // callers must use the returned count.
    EXPECT_EQ(out[8], 0xEE);
}

TEST(RulesConversion, CountArrayToValuesStopsAtTheBufferSize) {
    struct Case {
        uint8_t capacity;
        uint8_t written;
    } cases[] = {{0, 0}, {3, 3}, {14, 14}, {20, 18}};
    // 18 tiles: a hand plus laid-down gangs counted together.
    Counts c{};
    // Indices 9 to 17 with two tiles each give 18 in all. Capacities 3 and 14 cut the list short,
    // while 20 leaves room for all 18.
    for (int i = 9; i < 18; ++i) c[i] = 2;
    for (const Case& k : cases) {
        uint8_t out[32];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(L::switchToCardData(c.data(), out, k.capacity), k.written) << int(k.capacity);
        EXPECT_EQ(out[k.written], 0xEE);
    }
}

TEST(RulesConversion, ValuesToCountArrayZeroesFirstAndSkipsInvalidValues) {
    Counts c;
    // Starting from nines shows that old counts are cleared rather than added to.
    c.fill(9);
    const uint8_t tiles[] = {0x11, 0x11, 0x37, 0x00, 0x0A, 0x45, 0x3F};
    // The return value is the number of tiles passed in, not the number counted: 0x00, 0x0A and
    // 0x45 are skipped, yet the result is 7 and not 4.
    EXPECT_EQ(L::switchToCardIndex(tiles, 7, c.data()), 7);
    Counts expected{};
    expected[9] = 2;
    expected[33] = 1;
    expected[41] = 1;
    EXPECT_EQ(c, expected);
}

TEST(RulesRemoveCard, SingleTile) {
    struct Case {
        uint8_t tile;
        bool removed;
        uint8_t countAfter;  // of index 9 (0x11)
    } cases[] = {{0x11, true, 1}, {0x12, false, 2}, {0x00, false, 2}, {0x4A, false, 2}};
    // 0x12 is a valid tile that is not held, while 0x00 and 0x4A are not valid at all. Each must
    // answer false and change no count, not just that of 0x11.
    for (const Case& k : cases) {
        Counts c = countsOf({0x11, 0x11});
        Counts before = c;
        EXPECT_EQ(L::removeCard(c.data(), k.tile), k.removed) << hex(k.tile);
        EXPECT_EQ(c[9], k.countAfter);
        if (!k.removed) {
            EXPECT_EQ(c, before);
        }
    }
}

TEST(RulesRemoveCard, ListRemovesAllOrNothing) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        std::vector<uint8_t> remove;
        bool removed;
        std::vector<uint8_t> left;  // hand after a successful removal
    } cases[] = {
        {"second tile missing", {0x11, 0x21}, {0x11, 0x12}, false, {}},
        {"third copy missing", {0x11, 0x11, 0x35}, {0x11, 0x11, 0x11}, false, {}},
        {"last tile missing", {0x11, 0x12, 0x13}, {0x13, 0x12, 0x11, 0x14}, false, {}},
        {"empty list", {0x11}, {}, true, {0x11}},
        {"all held", {0x11, 0x11, 0x12, 0x37}, {0x37, 0x11, 0x12}, true, {0x11}},
    };
    // Each failing list starts with tiles that are held, so a removal that stopped halfway would
    // leave changed counts. In the second row two copies of 0x11 could be taken before the third
    // is missed, and both must still be there afterwards. An empty list succeeds and changes
    // nothing.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Counts c = countsOf(k.hand);
        Counts before = c;
        EXPECT_EQ(L::removeCard(c.data(), k.remove.data(), static_cast<uint8_t>(k.remove.size())), k.removed);
        EXPECT_EQ(c, k.removed ? countsOf(k.left) : before);
    }
}

TEST(RulesShuffle, GetRandomStaysInRange) {
    // A limit of 0 has no value below it and still answers 0; for other limits the result lies
    // between 0 and limit - 1.
    EXPECT_EQ(GetRandom(0), 0u);
    EXPECT_EQ(GetRandom(1), 0u);
    std::set<unsigned> seen;
    for (int i = 0; i < 2000; ++i) {
        unsigned r = GetRandom(7);
        ASSERT_LT(r, 7u);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 7u);  // fails only if the draw is stuck
}

// The deck template: 0x11..0x19 four times, 0x21..0x29 four times, 0x35/0x36/0x37 four each, then zeros.
static std::vector<uint8_t> templatePrefix(int n) {
    std::vector<uint8_t> t;
    for (int colour : {0x10, 0x20})
        for (int r = 0; r < 4; ++r)
            for (int f = 1; f <= 9; ++f) t.push_back(static_cast<uint8_t>(colour | f));
    for (int h : {0x35, 0x36, 0x37})
        for (int r = 0; r < 4; ++r) t.push_back(static_cast<uint8_t>(h));
    // The real tiles number 36 + 36 + 12 = 84, so 52 zeros fill the template up to 136 before it
    // is cut to n.
    t.resize(136, 0);
    t.resize(n);
    return t;
}

TEST(RulesShuffle, DealsAPermutationOfTheTemplatePrefix) {
    struct Case {
        uint8_t asked;
        int dealt;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {40, 40}, {84, 84}, {136, 136}, {200, 136}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.asked));
        std::vector<uint8_t> out(256, 0xEE);
        // A short request shuffles only the front of the template instead of drawing from the full
        // deck: asking for 9 gives one each of 0x11 to 0x19. A request for 200 is held to the 136
        // template places.
        L::randCardData(out.data(), k.asked);
        std::vector<uint8_t> dealt(out.begin(), out.begin() + k.dealt);
        std::vector<uint8_t> expected = templatePrefix(k.dealt);
        // Both sides are sorted because the order is random; what must match is which tiles appear
        // and how often.
        std::sort(dealt.begin(), dealt.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dealt, expected);
        EXPECT_EQ(out[k.dealt], 0xEE);
    }
}

TEST(RulesShuffle, FullDeckHoldsFourOfEachTileAndIsNotInTemplateOrder) {
    std::vector<uint8_t> out(84);
    L::randCardData(out.data(), 84);
    std::map<uint8_t, int> count;
    for (uint8_t t : out) ++count[t];
    // Nine faces in each of two colours and three honours make 21 kinds, and four of each fill the
    // 84 places with no zeros.
    EXPECT_EQ(count.size(), 21u);
    for (const auto& [tile, n] : count) EXPECT_EQ(n, 4) << hex(tile);
    // The chance that a fair shuffle of 84 tiles reproduces the template order is negligible.
    EXPECT_NE(out, templatePrefix(84));
}
