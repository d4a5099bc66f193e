/*
 * Maps each refusal code to a fixed English phrase through a single switch, without state or
 * allocation. The phrases are string literals, so the returned view stays valid for the whole run
 * of the program and may be kept.
 */
#include "server/game/Refusal.h"

namespace server::game {

std::string_view refusalText(Refusal r) {
    // There is no default case, so a compiler that checks enum switches can warn when a new
    // Refusal has no text. Add the enumerator and its phrase together.
    switch (r) {
        case Refusal::None:
            return "accepted";
        case Refusal::BadChair:
            return "no such chair";
        case Refusal::HandNotRunning:
            return "no hand is running";
        case Refusal::AlreadyStarted:
            return "the hand has already started";
        case Refusal::BadDeal:
            return "the deal is not a full wall of this rule";
        case Refusal::NotYourTurn:
            return "it is not this player's turn";
        case Refusal::WaitingForClaims:
            return "a played tile is waiting for claims";
        case Refusal::TileNotHeld:
            return "the player does not hold that tile";
        case Refusal::NotOffered:
            return "that operation was not offered to the player";
        case Refusal::AlreadyAnswered:
            return "the player has already answered this offer";
        case Refusal::WrongTile:
            return "the operation names another tile than the one offered";
        case Refusal::UnknownOperation:
            return "unknown operation code";
        case Refusal::MatchEnded:
            return "the match has ended";
        case Refusal::HandInProgress:
            return "a hand is in progress";
        case Refusal::MatchNotStarted:
            return "the match has not started";
        case Refusal::VoteRunning:
            return "a dissolve vote is already running";
        case Refusal::NoVote:
            return "no dissolve vote is running";
        case Refusal::AlreadyVoted:
            return "the player has already voted";
        case Refusal::Offline:
            return "the player is offline";
        case Refusal::NoDeal:
            return "no deal could be made";
    }
    // Reached only by a value outside the listed enumerators, such as an integer cast to Refusal;
    // it gives such a value a defined answer.
    return "unknown";
}

}  // namespace server::game
