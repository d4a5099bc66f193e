// The one-tile win test and the seven-pairs test.

#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;
using L = LocalGameLogic;
using rules::kOpHu;
using rules::kOpPeng;

namespace {
// Three melds stand for nine tiles, so the cases that win with them hold four more and the tested
// tile makes fourteen. Their tiles appear in none of the hands used with them.
const std::vector<_tagWeaveItem> kThreePengs = {weave(kOpPeng, 0x21), weave(kOpPeng, 0x22),
                                                weave(kOpPeng, 0x23)};
}

// The tested tile is joined to the hand by the function: 0x11, 0x12, 0x13, 0x35 with 0x35 splits
// into a run and a pair. Colour 0 tiles can form neither runs nor triples, so 0x01, 0x03 with 0x02
// fails, yet they may serve as pairs in the seven-pairs hand.
TEST(RulesWinTest, AnswersHuForShapesAndSevenPairs) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        std::vector<_tagWeaveItem> weaves;
        // The tile tested for the win, not included in hand. Zero means no tile and answers 0.
        uint8_t current;
        uint8_t expected;
    } cases[] = {
        {"no tile", {0x11, 0x12, 0x13, 0x35}, kThreePengs, 0x00, 0},
        {"waiting on the pair", {0x11, 0x12, 0x13, 0x35}, kThreePengs, 0x35, kOpHu},
        {"wrong tile", {0x11, 0x12, 0x13, 0x35}, kThreePengs, 0x36, 0},
        {"closed wait in the middle", {0x11, 0x13, 0x35, 0x35}, kThreePengs, 0x12, kOpHu},
        {"edge wait", {0x18, 0x19, 0x35, 0x35}, kThreePengs, 0x17, kOpHu},
        {"colour 0 cannot complete a run", {0x01, 0x03, 0x35, 0x35}, kThreePengs, 0x02, 0},
        {"colour 0 cannot complete a triple", {0x01, 0x01, 0x35, 0x35}, kThreePengs, 0x01, 0},
        {"honour triple", {0x36, 0x36, 0x35, 0x35}, kThreePengs, 0x36, kOpHu},
        {"full hand, 13 + 1",
         {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x21, 0x21, 0x21, 0x27, 0x28, 0x37, 0x37},
         {},
         0x29,
         kOpHu},
        {"full hand, wrong tile",
         {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x21, 0x21, 0x21, 0x27, 0x28, 0x37, 0x37},
         {},
         0x25,
         0},
        {"seven pairs",
         {0x01, 0x01, 0x11, 0x11, 0x13, 0x13, 0x24, 0x24, 0x29, 0x29, 0x35, 0x35, 0x37},
         {},
         0x37,
         kOpHu},
        {"seven pairs with a four",
         {0x11, 0x11, 0x11, 0x13, 0x13, 0x24, 0x24, 0x29, 0x29, 0x35, 0x35, 0x37, 0x37},
         {},
         0x11,
         kOpHu},
        {"pairs with a meld laid down",
         {0x01, 0x01, 0x13, 0x13, 0x24, 0x24, 0x29, 0x29, 0x35, 0x35},
         {weave(kOpPeng, 0x21)},
         0x01,
         0},
        {"too many tiles", {0x11, 0x12, 0x13, 0x35}, {weave(kOpPeng, 0x21), weave(kOpPeng, 0x22)}, 0x35, 0},
        {"invalid tile", {0x11, 0x12, 0x13, 0x35}, kThreePengs, 0x3A + 0x10, 0},
    };
    auto* right = BQT_CChiHuRight::createWithNoAutoRelease();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Counts c = countsOf(k.hand);
        Counts before = c;
        // Seeds the shared set with a non-empty value before each call. Without it, the check for
        // emptiness below would pass even if the function never cleared the set.
        right->assignmentWithRightData(0x0ABCDEF);
        EXPECT_EQ(L::analyseChiHuCard(c.data(), k.weaves.data(), static_cast<uint8_t>(k.weaves.size()),
                                      k.current, *right),
                  k.expected);
        // The set comes back empty for winning and losing hands alike, so the win is told only by
        // the return value.
        EXPECT_TRUE(right->isEmpty());
        // The caller's counts must come back as they went in, although the tested tile takes part
        // in the analysis.
        EXPECT_EQ(c, before);
    }
    right->release();
}

// The same hand, melds and tile win in the shorter overload, so the 0 here does not come from a
// losing hand. Both right sets keep their words, unlike the shorter overload, which clears its
// set; a caller must not expect cleared sets from this one.
TEST(RulesWinTest, ExtendedOverloadAnswersZeroAndTouchesNothing) {
    Counts c = countsOf({0x11, 0x12, 0x13, 0x35});
    auto* right = BQT_CChiHuRight::createWithNoAutoRelease();
    auto* right2 = BQT_CChiHuRight::createWithNoAutoRelease();
    right->assignmentWithRightData(0x5);
    right2->assignmentWithRightData(0x6);
    const uint8_t list[] = {0x35};
    EXPECT_EQ(L::analyseChiHuCard(c.data(), kThreePengs.data(), 3, 0x35, *right, *right2, 0, list, 1), 0);
    EXPECT_EQ(right->m_dwRightFunc(), 0x5u);
    EXPECT_EQ(right2->m_dwRightFunc(), 0x6u);
    right->release();
    right2->release();
}

// Every count must be 0, 2 or 4, and no meld may be laid down. Seven even counts with weaveCount 1
// fail, while a triple or a single fails through its odd count.
TEST(RulesSevenPairs, CountsOfZeroTwoOrFourWithoutMelds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        uint8_t weaveCount;
        bool expected;
    } cases[] = {
        {"seven pairs", times(2, {0x01, 0x11, 0x13, 0x24, 0x29, 0x35, 0x37}), 0, true},
        {"with a four",
         [] {
             // Five pairs and four of 0x11 make fourteen tiles, with the four standing for two
             // pairs.
             auto h = times(2, {0x13, 0x15, 0x24, 0x29, 0x35});
             auto f = times(4, {0x11});
             h.insert(h.end(), f.begin(), f.end());
             return h;
         }(),
         0, true},
        {"with a four and a meld laid down", times(2, {0x11, 0x11, 0x13, 0x15, 0x24}), 1, false},
        {"pairs and a meld laid down", times(2, {0x01, 0x11, 0x13, 0x24, 0x29, 0x35, 0x37}), 1, false},
        {"a triple",
         {0x11, 0x11, 0x11, 0x13, 0x13, 0x24, 0x24, 0x29, 0x29, 0x35, 0x35, 0x37, 0x37, 0x12},
         0,
         false},
        {"a single",
         {0x11, 0x13, 0x13, 0x24, 0x24, 0x29, 0x29, 0x35, 0x35, 0x37, 0x37, 0x12, 0x12, 0x16},
         0,
         false},
        // The number of tiles plays no part.
        {"four pairs", times(2, {0x11, 0x13, 0x24, 0x29}), 0, true},
    };
    auto* logic = LocalGameLogic::createWithNoAutoRelease();
    // The same one-element list is passed in each case, so weaveCount alone tells the function
    // whether a meld is laid down.
    std::vector<_tagWeaveItem> weaves = {weave(kOpPeng, 0x21)};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Counts c = countsOf(k.hand);
        EXPECT_EQ(L::isQiXiaoDui(c.data(), weaves.data(), k.weaveCount), k.expected);
        // The static form and the seat form must agree. Sharing one logic object is fine here
        // because only the return value is checked, not the flags that build up in it.
        EXPECT_EQ(logic->isQiXiaoDui(c.data(), weaves.data(), k.weaveCount, 1), k.expected);
    }
    logic->release();
}

TEST(RulesSevenPairs, SeatOverloadRecordsFlags) {
    using F = LocalGameLogic::SeatFlags;
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        // The flags for fours build on each other: three fours set all of them. In the 0x21 hand
        // both 0x21 and 0x29 are listed twice and then doubled, giving two fours, so four and
        // twoFours are set. threeHonours needs 0x35, 0x36 and 0x37 together; two of them with 0x31
        // do not count. The last hand holds a four but fails the test, so it records nothing.
        bool qiXiaoDui, oneColour, four, twoFours, threeFours, threeHonours;
    } cases[] = {
        {"mixed colours", times(2, {0x01, 0x11, 0x13, 0x24, 0x29, 0x35, 0x37}), true, false, false, false,
         false, false},
        {"one colour", times(2, {0x11, 0x12, 0x13, 0x15, 0x16, 0x18, 0x19}), true, true, false, false, false,
         false},
        {"one colour with a four", times(2, {0x21, 0x21, 0x22, 0x25, 0x26, 0x29, 0x29}), true, true, true,
         true, false, false},
        {"three fours", times(2, {0x11, 0x11, 0x12, 0x12, 0x23, 0x23, 0x24}), true, false, true, true, true,
         false},
        {"all three honours", times(2, {0x35, 0x36, 0x37, 0x11, 0x12, 0x13, 0x14}), true, false, false, false,
         false, true},
        {"two of the honours", times(2, {0x35, 0x36, 0x31, 0x11, 0x12, 0x13, 0x14}), true, false, false,
         false, false, false},
        {"honours only", times(2, {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}), true, true, false, false,
         false, true},
        {"not seven pairs", {0x11, 0x11, 0x11, 0x11, 0x12}, false, false, false, false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new object for each case, since flags such as the one-colour flag would otherwise stay
        // set from an earlier hand.
        auto* logic = LocalGameLogic::createWithNoAutoRelease();
        Counts c = countsOf(k.hand);
        EXPECT_EQ(logic->isQiXiaoDui(c.data(), nullptr, 0, 2), k.qiXiaoDui);
        const F& f = logic->getSeatFlags(2);
        EXPECT_EQ(f.qiXiaoDui, k.qiXiaoDui);
        EXPECT_EQ(f.qiXiaoDuiOneColour, k.oneColour);
        EXPECT_EQ(f.qiXiaoDuiFour, k.four);
        EXPECT_EQ(f.qiXiaoDuiTwoFours, k.twoFours);
        EXPECT_EQ(f.qiXiaoDuiThreeFours, k.threeFours);
        EXPECT_EQ(f.qiXiaoDuiThreeHonours, k.threeHonours);
        // The other three seats must stay unmarked by a test for seat 2.
        for (uint16_t other : {0, 1, 3}) EXPECT_FALSE(logic->getSeatFlags(other).qiXiaoDui);
        logic->release();
    }
}

// The four flags follow the latest test of the seat; the other flags, once set, stay set.
TEST(RulesSevenPairs, FourFlagsAreRecomputedOtherFlagsStick) {
    auto* logic = LocalGameLogic::createWithNoAutoRelease();
    // Doubling the list gives four each of 0x11, 0x12 and 0x13 and a pair of 0x14, all in one
    // colour.
    Counts threeFours = countsOf(times(2, {0x11, 0x11, 0x12, 0x12, 0x13, 0x13, 0x14}));
    Counts plain = countsOf(times(2, {0x01, 0x11, 0x13, 0x24, 0x29, 0x35, 0x37}));
    // Contains a four but also a single tile, so it shows that a failed test clears the flags for
    // fours instead of deriving them from the counts.
    Counts broken = countsOf({0x11, 0x11, 0x11, 0x11, 0x12});
    _tagWeaveItem w = weave(kOpPeng, 0x21);
    // Taken once and read after each call below, so it must refer to the live record of the seat
    // and not to a copy.
    const auto& f = logic->getSeatFlags(0);

    ASSERT_TRUE(logic->isQiXiaoDui(threeFours.data(), nullptr, 0, 0));
    EXPECT_TRUE(f.qiXiaoDuiThreeFours && f.qiXiaoDuiOneColour);

    ASSERT_TRUE(logic->isQiXiaoDui(plain.data(), nullptr, 0, 0));
    EXPECT_FALSE(f.qiXiaoDuiFour || f.qiXiaoDuiTwoFours || f.qiXiaoDuiThreeFours);
    EXPECT_TRUE(f.qiXiaoDuiOneColour);  // not cleared by a mixed hand

    // Sets the flags for fours again, so that the failing call that follows has something to
    // clear.
    ASSERT_TRUE(logic->isQiXiaoDui(threeFours.data(), nullptr, 0, 0));
    ASSERT_FALSE(logic->isQiXiaoDui(broken.data(), nullptr, 0, 0));
    EXPECT_FALSE(f.qiXiaoDuiFour || f.qiXiaoDuiTwoFours || f.qiXiaoDuiThreeFours);

    ASSERT_TRUE(logic->isQiXiaoDui(threeFours.data(), nullptr, 0, 0));
    // The same winning counts fail because of the one laid-down meld. This path must clear the
    // flag for fours as well, while qiXiaoDui stays set from the earlier success.
    ASSERT_FALSE(logic->isQiXiaoDui(threeFours.data(), &w, 1, 0));
    EXPECT_FALSE(f.qiXiaoDuiFour);
    EXPECT_TRUE(f.qiXiaoDui);

    // Seats outside 0..3 record nothing.
    EXPECT_TRUE(logic->isQiXiaoDui(threeFours.data(), nullptr, 0, 4));
    // The answer for seat 4 is still true; only the recording is skipped, and reading that seat
    // gives unset flags.
    EXPECT_FALSE(logic->getSeatFlags(4).qiXiaoDui);
    logic->release();
}
