// Gang search, peng and gang estimates, and the claim ranks.

#include <gtest/gtest.h>

#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;
using L = LocalGameLogic;
using rules::kOpGang;
using rules::kOpPeng;

// Runs the gang search on hands with four of a kind or with a peng already laid down, then checks
// the peng and gang estimates by number of tiles held, and the ranks given to claims. The search
// appends the tiles it finds to a result supplied by the caller and returns kOpGang only if that
// call added something. When restricted, it takes fours only from a given list.
TEST(RulesGangSearch, AppendsFoursAndAddedGangs) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        std::vector<_tagWeaveItem> weaves;
        bool restrict;
        std::vector<uint8_t> list;
        uint8_t card;
        uint8_t expected;
        std::vector<uint8_t> appended;
    } cases[] = {
        {"two fours, unrestricted",
         {0x37, 0x37, 0x37, 0x37, 0x12, 0x12, 0x12, 0x12, 0x15},
         {},
         false,
         {},
         0x15,
         kOpGang,
         {0x12, 0x37}},
        {"a three is no gang", {0x12, 0x12, 0x12, 0x15}, {}, false, {}, 0x12, 0, {}},
        {"restricted to the given tile",
         {0x37, 0x37, 0x37, 0x37, 0x12, 0x12, 0x12, 0x12},
         {},
         true,
         {0x12},
         0x12,
         kOpGang,
         {0x12}},
        {"once per matching list entry",
         {0x12, 0x12, 0x12, 0x12},
         {},
         true,
         {0x12, 0x15, 0x12},
         0x12,
         kOpGang,
         {0x12, 0x12}},
        {"restricted, tile not in the list", {0x12, 0x12, 0x12, 0x12}, {}, true, {0x15}, 0x12, 0, {}},
        {"restricted, given tile not a four", {0x12, 0x12, 0x12, 0x12, 0x15}, {}, true, {0x15}, 0x15, 0, {}},
        {"added gang", {0x15, 0x21}, {weave(kOpPeng, 0x15)}, false, {}, 0x15, kOpGang, {0x15}},
        {"added gang needs exactly one in hand",
         {0x15, 0x15, 0x21},
         {weave(kOpPeng, 0x15)},
         false,
         {},
         0x15,
         0,
         {}},
        {"added gang only for the given tile", {0x15, 0x21}, {weave(kOpPeng, 0x15)}, false, {}, 0x21, 0, {}},
        {"no added gang on a gang", {0x15, 0x21}, {weave(kOpGang, 0x15)}, false, {}, 0x15, 0, {}},
        {"four and added gang",
         {0x15, 0x21, 0x21, 0x21, 0x21},
         {weave(kOpGang, 0x11), weave(kOpPeng, 0x15)},
         false,
         {},
         0x15,
         kOpGang,
         {0x21, 0x15}},
    };
    // Unrestricted fours are appended in index order, so 0x12 comes before 0x37 although the hand
    // names 0x37 first, and added gangs follow the fours. An added gang needs a laid-down peng of
    // the given tile and exactly one such tile in the hand.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Counts c = countsOf(k.hand);
        _tagGangCardResult result{};
        // The search appends after what the result already holds.
        result.cbCardCount = 1;
        result.cbCardData[0] = 0x99;
        EXPECT_EQ(
            L::analyseGangCard(c.data(), k.weaves.data(), static_cast<uint8_t>(k.weaves.size()), result, 0,
                               k.restrict, k.list.data(), static_cast<uint8_t>(k.list.size()), k.card),
            k.expected);
        std::vector<uint8_t> got(result.cbCardData, result.cbCardData + result.cbCardCount);
        std::vector<uint8_t> want = {0x99};
        want.insert(want.end(), k.appended.begin(), k.appended.end());
        EXPECT_EQ(got, want);
    }
}

TEST(RulesGangSearch, NeverWritesPastTheResultCapacity) {
    Counts c = countsOf({0x12, 0x12, 0x12, 0x12});
    // All 40 entries match the four in the hand, and each would append a tile, so the result's
    // capacity is what ends the writing.
    std::vector<uint8_t> list(40, 0x12);
    _tagGangCardResult result{};
    EXPECT_EQ(L::analyseGangCard(c.data(), nullptr, 0, result, 0, true, list.data(), 40, 0x12), kOpGang);
    EXPECT_EQ(result.cbCardCount, rules::kGangResultCapacity);
    // The result is still full from the first call. The four is in the hand as before, but nothing
    // can be appended, so the answer is 0.
    EXPECT_EQ(L::analyseGangCard(c.data(), nullptr, 0, result, 0, true, list.data(), 40, 0x12), 0);
}

TEST(RulesEstimate, PengNeedsTwoGangNeedsExactlyThree) {
    struct Case {
        int held;
        uint8_t peng;
        uint8_t gang;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, kOpPeng, 0}, {3, kOpPeng, kOpGang}, {4, kOpPeng, 0}};
    // The laid-down peng is of the same tile, yet holding one more gives no gang: this estimate
    // looks for three in the hand and does not count added gangs.
    _tagWeaveItem w = weave(kOpPeng, 0x26);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.held);
        Counts c = countsOf({0x11, 0x35});
        // Sets the count directly, so that the number held is the only thing that changes between
        // rows.
        c[LocalGameLogic::switchToCardIndex(0x26)] = static_cast<uint8_t>(k.held);
        EXPECT_EQ(L::estimatePengCard(c.data(), 0x26), k.peng);
        EXPECT_EQ(L::estimateGangCard(c.data(), &w, 1, 0x26, 3, true), k.gang);
    }
}

TEST(RulesRank, UserActionRankTakesTheStrongestBit) {
    struct Case {
        uint8_t code;
        uint8_t rank;
    } cases[] = {
        {0x00, 0}, {0x01, 1}, {0x02, 1}, {0x04, 1}, {0x07, 1}, {0x08, 2}, {0x0C, 2}, {0x10, 3},
        {0x18, 3}, {0x20, 0}, {0x40, 4}, {0x48, 4}, {0x7F, 4}, {0x80, 0}, {0x21, 1},
    };
    // The highest ranked bit decides and ranks are not summed: 0x18 holds bits of rank 2 and 3 and
    // gives 3. Bits 0x20 and 0x80 have no rank but do not hide others, so 0x21 still gives 1.
    for (const auto& k : cases) EXPECT_EQ(L::getUserActionRank(k.code), k.rank) << hex(k.code);

    auto* right = BQT_CChiHuRight::createWithNoAutoRelease();
    EXPECT_EQ(L::getChiHuActionRank(*right), 1);
    // The rank stays 1 after many bits are set, the same as for a newly created object.
    right->assignmentWithRightData(0x0FFFFFFF);
    EXPECT_EQ(L::getChiHuActionRank(*right), 1);
    right->release();
}
