/*
 * Runs one vote at a time as a small state machine. start() resets every seat's vote and sets the
 * deadline, and vote() and setOnline() change the state. outcome() only judges it, so the owner
 * has to ask again as time passes and call close() when done.
 */
#include "server/game/DissolveVote.h"

namespace server::game {

void DissolveVote::start(Chair asker, const std::array<bool, kChairs>& online, Millis now) {
    running_ = true;
    online_ = online;
    deadline_ = now + kDuration;
    for (Chair c = 0; c < kChairs; ++c) votes_[c] = c == asker ? VoteState::Asked : VoteState::Waiting;
}

Refusal DissolveVote::vote(Chair chair, bool agree) {
    if (!running_) return Refusal::NoVote;
    if (!isChair(chair)) return Refusal::BadChair;
    if (!online_[chair]) return Refusal::Offline;
    if (votes_[chair] != VoteState::Waiting) return Refusal::AlreadyVoted;
    votes_[chair] = agree ? VoteState::Agreed : VoteState::Refused;
    return Refusal::None;
}

void DissolveVote::setOnline(Chair chair, bool online) {
    if (isChair(chair)) online_[chair] = online;
}

DissolveVote::Outcome DissolveVote::outcome(Millis now) const {
    if (!running_) return Outcome::Pending;
    bool allAgreed = true;
    for (Chair c = 0; c < kChairs; ++c) {
        // One refusal decides at once, even after the deadline, so the loop runs through all seats
        // before agreement counts.
        if (votes_[c] == VoteState::Refused) return Outcome::Failed;
        if (votes_[c] == VoteState::Waiting && online_[c]) allAgreed = false;
    }
    if (allAgreed || now >= deadline_) return Outcome::Passed;
    return Outcome::Pending;
}

VoteStatus DissolveVote::status(Millis now, VoteMessage message) const {
    VoteStatus s;
    s.message = message;
    for (Chair c = 0; c < kChairs; ++c) {
        s.states[c] = votes_[c] == VoteState::Waiting && !online_[c] ? VoteState::Offline : votes_[c];
    }
    // Rounded up, so 200 ms left still shows 1 second and 0 appears only at the deadline.
    const auto left = std::chrono::ceil<std::chrono::seconds>(deadline_ - now).count();
    s.secondsLeft = running_ && left > 0 ? static_cast<int>(left) : 0;
    return s;
}

}  // namespace server::game
