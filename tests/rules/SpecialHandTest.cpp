// Special-hand predicates and the per-seat flags they read and record.

#include <gtest/gtest.h>

#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;
using L = LocalGameLogic;

namespace {
constexpr uint8_t P = rules::kOpPeng;
constexpr uint8_t G = rules::kOpGang;
// The sequence kind of the tables. Its centre is the lowest tile of the run, so S on 0x14 means
// 4-5-6.
constexpr uint8_t S = rules::kOpChiLeft;

// Owns one logic object. Some seat flags stay set once recorded, so the cases that read them build
// a new object each time; sharing one would carry flags from case to case.
struct Logic {
    LocalGameLogic* p = LocalGameLogic::createWithNoAutoRelease();
    ~Logic() { p->release(); }
    LocalGameLogic* operator->() { return p; }
};
}  // namespace

// The rule is the absence of sequence kinds, not the presence of pengs: four zero kinds pass, as
// does 0x40, while a single 0x02 or 0x04 in any position fails. The caller must therefore pass a
// filled decomposition for the answer to mean anything.
TEST(RulesSpecialHand, PengPengHasNoSequence) {
    struct Case {
        std::array<uint8_t, 4> kinds;
        bool expected;
    } cases[] = {
        {{P, P, G, P}, true},     {{P, P, P, S}, false}, {{0x02, P, P, P}, false},
        {{P, 0x04, P, P}, false}, {{0, 0, 0, 0}, true},  {{P, P, P, 0x40}, true},
    };
    for (const auto& k : cases) {
        _tagAnalyseItem it = item(0x11, k.kinds, {0x12, 0x13, 0x14, 0x15});
        EXPECT_EQ(L::isPengPeng(it), k.expected) << describe(it);
    }
}

// The counts stay empty, so the answer can come only from the four centres and the eye. Honours
// count as a colour of their own: 0x35, 0x36, 0x31, 0x32 with eye 0x37 pass, but one honour among
// 0x1x tiles fails.
TEST(RulesSpecialHand, OneColourChecksCentresAndEye) {
    struct Case {
        const char* name;
        uint8_t eye;
        std::array<uint8_t, 4> centres;
        bool expected;
    } cases[] = {
        {"one colour", 0x19, {0x11, 0x14, 0x17, 0x12}, true},
        {"eye of another colour", 0x29, {0x11, 0x14, 0x17, 0x12}, false},
        {"meld of another colour", 0x19, {0x11, 0x14, 0x27, 0x12}, false},
        {"honour meld", 0x19, {0x11, 0x14, 0x35, 0x12}, false},
        {"all honours", 0x37, {0x35, 0x36, 0x31, 0x32}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Logic logic;
        Counts c{};
        EXPECT_EQ(logic->isQYS(c.data(), nullptr, 0, item(k.eye, {P, P, P, P}, k.centres), 1), k.expected);
    }
}

// A laid-down peng is extendable when its tile is also in the hand, as with a peng of 0x11 and one
// 0x11 held. The last case meets both flag conditions, with four 0x14 and a spare 0x11, but eye
// 0x29 breaks the colour, so neither flag may be recorded.
TEST(RulesSpecialHand, OneColourRecordsFlagsOnlyWhenTrue) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hand;
        std::vector<_tagWeaveItem> weaves;
        uint8_t eye;  // 0x29 breaks the colour
        bool extendable, four;
    } cases[] = {
        {"peng tile in hand", {0x14, 0x15, 0x16, 0x19, 0x19, 0x11}, {weave(P, 0x11)}, 0x19, true, false},
        {"peng tile not in hand", {0x14, 0x15, 0x16, 0x19, 0x19}, {weave(P, 0x11)}, 0x19, false, false},
        {"gang laid down is not extendable",
         {0x14, 0x15, 0x16, 0x19, 0x19, 0x11},
         {weave(G, 0x11)},
         0x19,
         false,
         false},
        {"four in hand", {0x14, 0x14, 0x14, 0x14, 0x19, 0x19}, {weave(P, 0x11)}, 0x19, false, true},
        {"not one colour", {0x14, 0x14, 0x14, 0x14, 0x11}, {weave(P, 0x11)}, 0x29, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Logic logic;
        Counts c = countsOf(k.hand);
        // The first position repeats the kind and centre of the laid-down meld, so the
        // decomposition and the weave list describe the same hand.
        _tagAnalyseItem it = item(k.eye, {k.weaves[0].cbWeaveKind, S, P, P}, {0x11, 0x14, 0x17, 0x12});
        logic->isQYS(c.data(), k.weaves.data(), static_cast<uint8_t>(k.weaves.size()), it, 3);
        EXPECT_EQ(logic->getSeatFlags(3).qysPengExtendable, k.extendable);
        EXPECT_EQ(logic->getSeatFlags(3).qysFour, k.four);
        // Only the tested seat may be marked; seat 0 stays untouched by a call for seat 3.
        EXPECT_FALSE(logic->getSeatFlags(0).qysFour);
    }

    // Flags, once set, are not cleared by a later hand without them.
    Logic logic;
    Counts four = countsOf({0x14, 0x14, 0x14, 0x14});
    // A single 0x14 still passes as one colour through the item, but has no four to record, so the
    // second call is a successful test that must not clear the flag.
    Counts none = countsOf({0x14});
    _tagAnalyseItem it = item(0x19, {P, P, P, P}, {0x11, 0x14, 0x17, 0x12});
    ASSERT_TRUE(logic->isQYS(four.data(), nullptr, 0, it, 0));
    ASSERT_TRUE(logic->isQYS(none.data(), nullptr, 0, it, 0));
    EXPECT_TRUE(logic->getSeatFlags(0).qysFour);
}

// The winning tile must be a 5 and the tile just above a sequence's centre: centre 0x14 and win
// 0x15 pass, centre 0x15 puts the 5 at the edge. The search starts at position first, so a
// matching sequence at 0 is skipped when first is 2, and first 4 leaves nothing to search. Kinds
// are matched by bit, so 0x03 counts as a sequence.
TEST(RulesSpecialHand, BianQiaQiaNeedsTheFiveInTheMiddleOfASequence) {
    struct Case {
        const char* name;
        uint8_t first;
        std::array<uint8_t, 4> kinds;
        std::array<uint8_t, 4> centres;
        uint8_t win;
        bool expected;
    } cases[] = {
        {"4-5-6 completed by the 5", 0, {P, P, P, S}, {0x21, 0x22, 0x23, 0x14}, 0x15, true},
        {"colour 2 and colour 0", 0, {S, S, P, P}, {0x24, 0x04, 0x11, 0x12}, 0x05, true},
        {"5 at the edge of 5-6-7", 0, {P, P, P, S}, {0x21, 0x22, 0x23, 0x15}, 0x15, false},
        {"middle tile is not a 5", 0, {P, P, P, S}, {0x21, 0x22, 0x23, 0x13}, 0x14, false},
        {"a peng of 4", 0, {P, P, P, P}, {0x21, 0x22, 0x23, 0x14}, 0x15, false},
        {"sequence before the first position", 2, {S, P, P, P}, {0x14, 0x22, 0x23, 0x26}, 0x15, false},
        {"sequence at the first position", 2, {P, P, S, P}, {0x21, 0x22, 0x14, 0x26}, 0x15, true},
        {"kind with bit 0x01 among others", 3, {P, P, P, 0x03}, {0x21, 0x22, 0x23, 0x24}, 0x25, true},
        {"first position past the melds", 4, {S, S, S, S}, {0x14, 0x14, 0x14, 0x14}, 0x15, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Logic logic;
        _tagAnalyseItem it = item(0x11, k.kinds, k.centres);
        EXPECT_EQ(logic->isBQQ(k.first, it, k.win, 1), k.expected);
        // Exclusion overrides the shape for its own seat only; seat 2 still gets the normal answer
        // for the same hand.
        logic->setSeatExcluded(1, true);
        EXPECT_FALSE(logic->isBQQ(k.first, it, k.win, 1));
        EXPECT_EQ(logic->isBQQ(k.first, it, k.win, 2), k.expected);
    }
}

// laidDown is how many leading positions are searched. The peng of 0x16 sits at position 1, so a
// count of 2 finds it and a count of 1 does not. A count of 9 still finds the peng at position 3,
// the last one the item has. A gang of the winning tile does not qualify.
TEST(RulesSpecialHand, MingSiGuiLooksAtTheLaidDownPengs) {
    struct Case {
        const char* name;
        uint8_t laidDown;
        std::array<uint8_t, 4> kinds;
        std::array<uint8_t, 4> centres;
        uint8_t win;
        bool expected;
    } cases[] = {
        {"peng of the winning tile laid down", 2, {P, P, S, S}, {0x21, 0x16, 0x11, 0x14}, 0x16, true},
        {"peng found in the hand", 1, {P, P, S, S}, {0x21, 0x16, 0x11, 0x14}, 0x16, false},
        {"gang of the winning tile", 2, {P, G, S, S}, {0x21, 0x16, 0x11, 0x14}, 0x16, false},
        {"peng of another tile", 4, {P, P, P, P}, {0x21, 0x22, 0x23, 0x24}, 0x16, false},
        {"count above four", 9, {S, S, S, P}, {0x11, 0x11, 0x11, 0x16}, 0x16, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Logic logic;
        _tagAnalyseItem it = item(0x11, k.kinds, k.centres);
        EXPECT_EQ(logic->isMSG(k.laidDown, it, k.win, 0), k.expected);
        logic->setSeatExcluded(0, true);
        EXPECT_FALSE(logic->isMSG(k.laidDown, it, k.win, 0));
    }
}

// The counts must already include the winning tile: three held give false, four give true.
TEST(RulesSpecialHand, AnSiGuiNeedsFourOfTheWinningTile) {
    struct Case {
        int held;
        bool expected;
    } cases[] = {{2, false}, {3, false}, {4, true}};
    for (const auto& k : cases) {
        Logic logic;
        Counts c{};
        c[LocalGameLogic::switchToCardIndex(0x27)] = static_cast<uint8_t>(k.held);
        EXPECT_EQ(logic->isASG(c.data(), 0x27, 3), k.expected) << k.held;
        logic->setSeatExcluded(3, true);
        EXPECT_FALSE(logic->isASG(c.data(), 0x27, 3));
        // Lifting the exclusion brings the normal answer back, so an earlier refusal leaves no
        // trace.
        logic->setSeatExcluded(3, false);
        EXPECT_EQ(logic->isASG(c.data(), 0x27, 3), k.expected);
    }
}

// Only the total matters: 0x11 with 0x29 passes although the two tiles form no pair.
TEST(RulesSpecialHand, ShouShuaZhuaYiHoldsExactlyTwoTiles) {
    struct Case {
        std::vector<uint8_t> hand;
        bool expected;
    } cases[] = {{{0x11, 0x11}, true},
                 {{0x11, 0x29}, true},
                 {{0x11}, false},
                 {{0x11, 0x11, 0x11}, false},
                 {{}, false}};
    for (const auto& k : cases) {
        Counts c = countsOf(k.hand);
        EXPECT_EQ(L::iSSZY(c.data()), k.expected) << k.hand.size();
    }
}

// Only 0x35, 0x36 and 0x37 count, and only as peng or gang. All three make the first hand; two of
// them plus an eye from the same three make the second. With all three melds and eye 0x35 only the
// first answers true, so the two do not overlap here. A meld of 0x31 adds nothing, which leaves
// two melds and the eye.
TEST(RulesSpecialHand, HonourMeldHands) {
    struct Case {
        const char* name;
        uint8_t eye;
        std::array<uint8_t, 4> kinds;
        std::array<uint8_t, 4> centres;
        bool da, xiao;
    } cases[] = {
        {"three honour pengs", 0x11, {P, P, P, S}, {0x35, 0x36, 0x37, 0x12}, true, false},
        {"honour gangs count", 0x11, {G, P, G, S}, {0x35, 0x36, 0x37, 0x12}, true, false},
        {"two honour pengs and an honour pair", 0x37, {P, P, S, S}, {0x35, 0x36, 0x12, 0x22}, false, true},
        {"two honour pengs, plain pair", 0x19, {P, P, S, S}, {0x35, 0x36, 0x12, 0x22}, false, false},
        {"three honour pengs and an honour pair", 0x35, {P, P, P, P}, {0x35, 0x36, 0x37, 0x12}, true, false},
        {"other honour faces do not count", 0x35, {P, P, P, S}, {0x31, 0x36, 0x37, 0x12}, false, true},
        {"a sequence kind on an honour centre", 0x11, {S, P, P, S}, {0x35, 0x36, 0x37, 0x12}, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        _tagAnalyseItem it = item(k.eye, k.kinds, k.centres);
        EXPECT_EQ(L::isDaSY(it), k.da);
        EXPECT_EQ(L::isXiaoSY(it), k.xiao);
    }
}

TEST(RulesSpecialHand, ExclusionDefaultsToFalseAndStaysPerSeat) {
    Logic logic;
    for (uint16_t s = 0; s < 4; ++s) EXPECT_FALSE(logic->getSeatFlags(s).excluded);
    logic->setSeatExcluded(2, true);
    logic->setSeatExcluded(7, true);  // no such seat: ignored
    // The range runs past seat 3 on purpose: reading a seat that does not exist must answer false,
    // also for seat 7 after the ignored write.
    for (uint16_t s = 0; s < 8; ++s) EXPECT_EQ(logic->getSeatFlags(s).excluded, s == 2) << s;
}
