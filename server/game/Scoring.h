#pragma once
// A hand's score sheet: per-seat nets of gangs and the win. Every entry is a transfer between
// seats, so each column sums to zero.

#include <cstdint>

#include "server/game/HandRecords.h"
#include "server/game/Tile.h"

namespace server::game {

// What each of the other three pays the winner for a win of this kind (0 for no win kind).
std::int32_t winShare(const HandRule& rule, std::uint32_t kind);

class ScoreSheet {
  public:
    explicit ScoreSheet(const HandRule& rule) : rule_(rule) {}

    // Exposed and added gangs: each other seat pays G.
    void exposedGang(Chair maker);
    // Concealed gangs: each other seat pays 2 G.
    void concealedGang(Chair maker);
    // The win: each other seat pays the share, or the bao ci payer alone pays three shares.
    void win(Chair winner, std::uint32_t kind, Chair baoCiPayer);
    // A drawn or aborted hand keeps no gang score.
    void voidGangs();

    const SeatScores& exposedGangs() const { return exposed_; }
    const SeatScores& concealedGangs() const { return concealed_; }
    const SeatScores& wins() const { return wins_; }
    SeatScores totals() const;

  private:
    static void collect(SeatScores& column, Chair receiver, std::int32_t each);

    HandRule rule_;
    SeatScores exposed_{};
    SeatScores concealed_{};
    SeatScores wins_{};
};

}  // namespace server::game
