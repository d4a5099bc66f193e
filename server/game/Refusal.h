#pragma once
// Why an engine refused a player's action. A refused action changes nothing and produces no event.

#include <string_view>

namespace server::game {

enum class Refusal {
    None,  // accepted
    BadChair,
    HandNotRunning,
    AlreadyStarted,
    BadDeal,
    NotYourTurn,
    WaitingForClaims,
    TileNotHeld,
    NotOffered,
    AlreadyAnswered,
    WrongTile,
    UnknownOperation,
    MatchEnded,
    HandInProgress,
    MatchNotStarted,
    VoteRunning,
    NoVote,
    AlreadyVoted,
    Offline,
    NoDeal,
};

constexpr bool accepted(Refusal r) {
    return r == Refusal::None;
}
std::string_view refusalText(Refusal r);

}  // namespace server::game
