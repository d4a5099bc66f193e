/*
 * Checks how points move between the four seats when gangs and a win are scored under one fixed
 * rule. Tests ask winShare for a single share or record events on a ScoreSheet, then compare its
 * per-seat columns and their totals.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "server/game/Scoring.h"

namespace server::game {
namespace {

// The three amounts differ, so using the wrong one changes an expected number.
constexpr HandRule kRule{true, false, /*G*/ 2, /*C*/ 3, /*Z*/ 5};

std::int32_t sum(const SeatScores& s) {
    return std::accumulate(s.begin(), s.end(), 0);
}

TEST(ServerGameScoring, WinSharesByKind) {
    struct Case {
        std::uint32_t kind;
        std::int32_t share;
    };
    const Case cases[] = {
        {win::kSelfDraw, 5},    {win::kPiCi, 3}, {win::kMingCiExposed, 3},
        {win::kMingCiAdded, 3}, {win::kAnCi, 6}, {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(winShare(kRule, c.kind), c.share) << std::hex << c.kind;
}

TEST(ServerGameScoring, EachOtherSeatPaysTheMaker) {
    ScoreSheet sheet(kRule);
    sheet.exposedGang(1);
    sheet.concealedGang(3);
    sheet.win(2, win::kAnCi, kNoChair);
    EXPECT_EQ(sheet.exposedGangs(), (SeatScores{-2, 6, -2, -2}));
    EXPECT_EQ(sheet.concealedGangs(), (SeatScores{-4, -4, -4, 12}));
    EXPECT_EQ(sheet.wins(), (SeatScores{-6, -6, 18, -6}));
    // Totals add the three columns seat by seat: seat 0 gets -2 - 4 - 6 = -12, seat 1 gets 6 - 4 -
    // 6 = -4.
    EXPECT_EQ(sheet.totals(), (SeatScores{-12, -4, 12, 4}));
    for (const SeatScores* s : {&sheet.exposedGangs(), &sheet.concealedGangs(), &sheet.wins()})
        EXPECT_EQ(sum(*s), 0);
}

TEST(ServerGameScoring, BaoCiPayerPaysThreeSharesAlone) {
    ScoreSheet sheet(kRule);
    // Chair 2 pays for the whole table: three shares of 3 make 9.
    sheet.win(0, win::kPiCi, 2);
    EXPECT_EQ(sheet.wins(), (SeatScores{9, 0, -9, 0}));
}

TEST(ServerGameScoring, VoidedGangsLeaveTheWin) {
    ScoreSheet sheet(kRule);
    sheet.exposedGang(0);
    sheet.concealedGang(0);
    // Without this call seat 0 would stand at 6 + 12 = 18.
    sheet.voidGangs();
    EXPECT_EQ(sheet.totals(), (SeatScores{}));
}

}  // namespace
}  // namespace server::game
