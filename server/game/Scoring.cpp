/*
 * Turns gangs and wins into transfers between the four seats, kept in three separate columns.
 * Gangs and ordinary wins go through collect, which charges the other three seats equally; totals
 * adds the columns on demand, so voiding gangs needs no recalculation.
 */
#include "server/game/Scoring.h"

namespace server::game {

std::int32_t winShare(const HandRule& rule, std::uint32_t kind) {
    switch (kind) {
        case win::kSelfDraw:
            return rule.selfDrawMul;
        case win::kPiCi:
        case win::kMingCiExposed:
        case win::kMingCiAdded:
            return rule.ciBase;
        case win::kAnCi:
            return 2 * rule.ciBase;
        default:
            return 0;
    }
}

// The receiver must be a seat, as it indexes the column directly. With each = 2 and receiver 1,
// the column changes by -2, +6, -2, -2.
void ScoreSheet::collect(SeatScores& column, Chair receiver, std::int32_t each) {
    for (Chair c = 0; c < kChairs; ++c) {
        if (c == receiver) continue;
        column[c] -= each;
        column[receiver] += each;
    }
}

void ScoreSheet::exposedGang(Chair maker) {
    collect(exposed_, maker, rule_.gangBase);
}

void ScoreSheet::concealedGang(Chair maker) {
    collect(concealed_, maker, 2 * rule_.gangBase);
}

void ScoreSheet::win(Chair winner, std::uint32_t kind, Chair baoCiPayer) {
    const std::int32_t share = winShare(rule_, kind);
    if (isChair(baoCiPayer) && baoCiPayer != winner) {
        // One seat pays for all three, so the winner gets the same amount as from a shared
        // payment.
        wins_[baoCiPayer] -= 3 * share;
        wins_[winner] += 3 * share;
        return;
    }
    collect(wins_, winner, share);
}

void ScoreSheet::voidGangs() {
    exposed_ = {};
    concealed_ = {};
}

SeatScores ScoreSheet::totals() const {
    SeatScores sum{};
    for (Chair c = 0; c < kChairs; ++c) sum[c] = exposed_[c] + concealed_[c] + wins_[c];
    return sum;
}

}  // namespace server::game
