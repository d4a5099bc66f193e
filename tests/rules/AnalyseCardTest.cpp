// Shape analysis: hand sizes, which tiles form melds, result order, duplicates and appending.

#include <gtest/gtest.h>

#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;
using L = LocalGameLogic;
using rules::kOpChiLeft;
using rules::kOpGang;
using rules::kOpPeng;

namespace {

// Runs analyseCard on hands written as tile values and compares the decompositions it lists, in
// order, with expected ones. Most tables go through runCase, which turns a hand into a count
// array, compares results as text and checks that the counts are left alone; the last test calls
// analyseCard directly on a list that already holds an entry. In a result the laid-down melds come
// first, then those found in the hand, with a run named by its lowest tile.
constexpr uint8_t P = kOpPeng;
constexpr uint8_t G = kOpGang;
constexpr uint8_t S = kOpChiLeft;

// Expected results go through the same describe as the actual ones, so a mismatch shows up as two
// texts.
std::string R(uint8_t eye, std::array<uint8_t, 4> kinds, std::array<uint8_t, 4> centres) {
    return describe(item(eye, kinds, centres));
}

// Three melds on the table leave one meld and a pair to find, so the matching hand has 14 - 3 * 3
// = 5 tiles.
const std::vector<_tagWeaveItem> kThreePengs = {weave(P, 0x21), weave(P, 0x22), weave(P, 0x23)};

struct Case {
    const char* name;
    std::vector<uint8_t> hand;
    std::vector<_tagWeaveItem> weaves;
    bool found;
    std::vector<std::string> results;  // in the order they are listed
};

void runCase(const Case& k) {
    SCOPED_TRACE(k.name);
    Counts c = countsOf(k.hand);
    Counts before = c;
    L::AnalyseItemArray list;
    EXPECT_EQ(L::analyseCard(c.data(), k.weaves.data(), static_cast<uint8_t>(k.weaves.size()), list),
              k.found);
    EXPECT_EQ(describeAll(list), k.results);
    // The caller's counts must read the same after the search; the last test relies on this when
    // it analyses one count array twice.
    EXPECT_EQ(c, before);
    for (const auto& p : list) {
        _tagAnalyseItem it = p->getStructFun();
        // The expected text is not relied on for these members: each listed result is checked here
        // to leave bMagicEye and the whole card table at zero.
        EXPECT_EQ(it.bMagicEye, 0);
        for (const auto& row : p->cbCardDataFun())
            for (uint8_t t : row) EXPECT_EQ(t, 0);
    }
}

}  // namespace

TEST(RulesAnalyseCard, HandsOfTheWrongSizeAreNotAnalysed) {
    std::vector<_tagWeaveItem> four = {weave(P, 0x21), weave(P, 0x22), weave(P, 0x23), weave(P, 0x24)};
    // A hand is searched only if it has 14 - 3 * (laid-down melds) tiles, and each row breaks that
    // rule. The last three have sizes that would fit another number of melds: 11 tiles need
    // exactly one meld on the table, and 14 need none.
    const Case cases[] = {
        {"no tiles", {}, four, false, {}},
        {"1 tile", {0x11}, four, false, {}},
        {"3 tiles", {0x11, 0x11, 0x11}, kThreePengs, false, {}},
        {"4 tiles", {0x11, 0x11, 0x12, 0x12}, kThreePengs, false, {}},
        {"6 tiles", {0x11, 0x12, 0x13, 0x15, 0x15, 0x15}, {weave(P, 0x21), weave(P, 0x22)}, false, {}},
        {"15 tiles", times(3, {0x11, 0x12, 0x13, 0x14, 0x15}), {}, false, {}},
        {"11 tiles, no meld laid down",
         {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x35, 0x35},
         {},
         false,
         {}},
        {"11 tiles, two melds laid down",
         {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x35, 0x35},
         {weave(P, 0x21), weave(P, 0x22)},
         false,
         {}},
        {"14 tiles with a meld laid down",
         times(2, {0x11, 0x13, 0x15, 0x17, 0x19, 0x21, 0x23}),
         {weave(P, 0x29)},
         false,
         {}},
    };
    for (const Case& k : cases) runCase(k);
}

TEST(RulesAnalyseCard, WhichTilesFormMelds) {
    // Triples count in colours 1 and 2 and among the honours, runs in colours 1 and 2 only, and a
    // colour 0 tile can serve only as the pair. The run across two colours matters because 0x18,
    // 0x19 and 0x21 have the neighbouring indices 16, 17 and 18, so a test on indices alone would
    // accept it. Seven pairs have the right size but still give no entry, as this search wants
    // four melds and one pair.
    const Case cases[] = {
        {"11 tiles, one meld laid down",
         {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x35, 0x35},
         {weave(P, 0x21)},
         true,
         {R(0x35, {P, S, S, S}, {0x21, 0x11, 0x14, 0x17})}},
        {"colour 0 triple", {0x01, 0x01, 0x01, 0x11, 0x11}, kThreePengs, false, {}},
        {"colour 0 triple of nines", {0x09, 0x09, 0x09, 0x11, 0x11}, kThreePengs, false, {}},
        {"lowest honour triple",
         {0x31, 0x31, 0x31, 0x11, 0x11},
         kThreePengs,
         true,
         {R(0x11, {P, P, P, P}, {0x21, 0x22, 0x23, 0x31})}},
        {"colour 1 triple of ones",
         {0x11, 0x11, 0x11, 0x29, 0x29},
         kThreePengs,
         true,
         {R(0x29, {P, P, P, P}, {0x21, 0x22, 0x23, 0x11})}},
        {"honour triple",
         {0x35, 0x35, 0x35, 0x11, 0x11},
         kThreePengs,
         true,
         {R(0x11, {P, P, P, P}, {0x21, 0x22, 0x23, 0x35})}},
        {"colour 0 run", {0x01, 0x02, 0x03, 0x11, 0x11}, kThreePengs, false, {}},
        {"honour run", {0x35, 0x36, 0x37, 0x11, 0x11}, kThreePengs, false, {}},
        {"honour run low faces", {0x31, 0x32, 0x33, 0x11, 0x11}, kThreePengs, false, {}},
        {"colour 0 pair",
         {0x11, 0x12, 0x13, 0x01, 0x01},
         kThreePengs,
         true,
         {R(0x01, {P, P, P, S}, {0x21, 0x22, 0x23, 0x11})}},
        {"run across two colours", {0x18, 0x19, 0x21, 0x35, 0x35}, kThreePengs, false, {}},
        {"run at the top of colour 2",
         {0x27, 0x28, 0x29, 0x35, 0x35},
         kThreePengs,
         true,
         {R(0x35, {P, P, P, S}, {0x21, 0x22, 0x23, 0x27})}},
        {"four used as a triple and part of a run",
         {0x11, 0x11, 0x11, 0x11, 0x12, 0x13, 0x15, 0x15},
         {weave(P, 0x21), weave(G, 0x22)},
         true,
         {R(0x15, {P, G, P, S}, {0x21, 0x22, 0x11, 0x11})}},
        {"seven pairs do not decompose", times(2, {0x11, 0x13, 0x15, 0x17, 0x19, 0x21, 0x23}), {}, false, {}},
        {"no pair left", {0x11, 0x12, 0x13, 0x15, 0x16}, kThreePengs, false, {}},
    };
    for (const Case& k : cases) runCase(k);
}

TEST(RulesAnalyseCard, TwoTilesWithFourMeldsLaidDown) {
    // With four melds laid down only the pair is left to check. The melds are copied to the result
    // as they stand, gangs included, and even one of 0x01 is kept although a colour 0 triple in
    // the hand would form no meld.
    std::vector<_tagWeaveItem> four = {weave(P, 0x21), weave(G, 0x12), weave(P, 0x35), weave(G, 0x01)};
    const Case cases[] = {
        {"pair", {0x29, 0x29}, four, true, {R(0x29, {P, G, P, G}, {0x21, 0x12, 0x35, 0x01})}},
        {"colour 0 pair", {0x05, 0x05}, four, true, {R(0x05, {P, G, P, G}, {0x21, 0x12, 0x35, 0x01})}},
        {"two different tiles", {0x29, 0x28}, four, false, {}},
        {"pair but three melds", {0x29, 0x29}, kThreePengs, false, {}},
    };
    for (const Case& k : cases) runCase(k);
}

// Four successive triples and a pair: 12 candidate melds, every combination walked in order.
TEST(RulesAnalyseCard, WorstCaseHandListsEveryDecompositionInOrder) {
    // The 12 candidates are four triples, three runs from 0x11, three from 0x12 and two from 0x13,
    // the last limited by the two 0x15 tiles. Choosing four of them gives 495 combinations, of
    // which six use up the hand except for a pair. The expected order has the triple before the
    // run at the same tile, so 0x11 and 0x12 as triples precede 0x11 with runs from 0x12.
    Case k{"3-3-3-3-2",
           [] {
               auto h = times(3, {0x11, 0x12, 0x13, 0x14});
               h.push_back(0x15);
               h.push_back(0x15);
               return h;
           }(),
           {},
           true,
           {
               R(0x15, {P, P, P, P}, {0x11, 0x12, 0x13, 0x14}),
               R(0x15, {P, S, S, S}, {0x11, 0x12, 0x12, 0x12}),
               // One of the three identical 2-3-4 candidates each time: three equal results.
               R(0x12, {P, S, S, S}, {0x11, 0x12, 0x13, 0x13}),
               R(0x12, {P, S, S, S}, {0x11, 0x12, 0x13, 0x13}),
               R(0x12, {P, S, S, S}, {0x11, 0x12, 0x13, 0x13}),
               R(0x15, {S, S, S, P}, {0x11, 0x11, 0x11, 0x14}),
           }};
    runCase(k);
}

TEST(RulesAnalyseCard, IdenticalCandidatesGiveDuplicateResults) {
    // The run from 0x11 can be formed twice, as there are two each of 0x12 and 0x13. Either copy
    // joined with the run from 0x12 leaves the pair 0x11, so the same decomposition is listed
    // twice; callers that need distinct results must drop repeats themselves.
    Case k{
        "run held twice, used once",
        {0x11, 0x11, 0x11, 0x12, 0x12, 0x13, 0x13, 0x14},
        {weave(P, 0x21), weave(P, 0x22)},
        true,
        {R(0x11, {P, P, S, S}, {0x21, 0x22, 0x11, 0x12}), R(0x11, {P, P, S, S}, {0x21, 0x22, 0x11, 0x12})}};
    runCase(k);
}

TEST(RulesAnalyseCard, ResultsAreAppendedToTheGivenList) {
    // The marker's values match none of the hands below, so it can be told apart from a real
    // result.
    _tagAnalyseItem marker = item(0x99, {1, 2, 3, 4}, {5, 6, 7, 8});
    struct ListCase {
        const char* name;
        std::vector<uint8_t> hand;
        bool found;
        size_t size;
    } cases[] = {
        {"winning hand", {0x35, 0x35, 0x35, 0x11, 0x11}, true, 2},
        // The early size checks answer false whatever the list holds ...
        {"wrong size", {0x35, 0x35, 0x11, 0x11}, false, 1},
        // ... but a searched hand answers whether the list is non-empty.
        {"right size, no decomposition", {0x01, 0x01, 0x01, 0x11, 0x11}, true, 1},
    };
    for (const ListCase& k : cases) {
        SCOPED_TRACE(k.name);
        L::AnalyseItemArray list;
        list.push_back(
            L::AnalyseItemArray::value_type::adopt(BQT_AnalyseItemClass::createWithNoAutoRelease(&marker)));
        Counts c = countsOf(k.hand);
        // The marker makes the return value and the list size differ in meaning: true can come
        // from the older entry alone, so with a reused list only a growth from 1 to 2 shows that
        // this hand decomposes.
        EXPECT_EQ(L::analyseCard(c.data(), kThreePengs.data(), 3, list, 2), k.found);
        // This has to be an ASSERT, because the next line reads list[0], which an empty list would
        // not have.
        ASSERT_EQ(list.size(), k.size);
        EXPECT_EQ(describe(list[0]->getStructFun()), describe(marker));
    }

    // Analysing the same hand twice lists its decomposition twice.
    L::AnalyseItemArray list;
    Counts c = countsOf({0x35, 0x35, 0x35, 0x11, 0x11});
    EXPECT_TRUE(L::analyseCard(c.data(), kThreePengs.data(), 3, list));
    EXPECT_TRUE(L::analyseCard(c.data(), kThreePengs.data(), 3, list));
    EXPECT_EQ(describeAll(list),
              std::vector<std::string>(2, R(0x11, {P, P, P, P}, {0x21, 0x22, 0x23, 0x35})));
}
