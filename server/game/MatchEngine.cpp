/*
 * Runs a match as a state machine over MatchPhase and gathers what happens in one event queue.
 * Player moves pass through forward to the current HandEngine; an accepted move drains that hand's
 * events into the queue and, if it ended the hand, books the scores, picks the banker and either
 * waits for readiness or ends the match. Readiness, votes, connection changes and tick are the
 * other inputs, and a hand can start from setReady or from a failed vote. Callers collect the
 * outcome with takeEvents.
 */
#include "server/game/MatchEngine.h"

#include <algorithm>

namespace server::game {

namespace {

constexpr int kMaxBase = 10000;  // keeps every score far inside 32 bits

}  // namespace

// The returned views point at string literals, so they stay valid without an owner. Zero passes
// for each base value; negatives and values above kMaxBase do not.
std::optional<std::string_view> MatchEngine::ruleProblem(const MatchRule& rule) {
    if (rule.hands != 4 && rule.hands != 8) return "a match has 4 or 8 hands";
    for (int base : {rule.gangBase, rule.ciBase, rule.selfDrawMul}) {
        if (base < 0 || base > kMaxBase) return "a base value is out of range";
    }
    return std::nullopt;
}

std::unique_ptr<MatchEngine> MatchEngine::create(const MatchRule& rule, DealSource& deals,
                                                 const Clock& clock) {
    if (ruleProblem(rule)) return nullptr;
    // The constructor is private, so std::make_unique could not call it; the plain new works
    // because this is a member.
    return std::unique_ptr<MatchEngine>(new MatchEngine(rule, deals, clock));
}

std::unique_ptr<MatchEngine> MatchEngine::resume(const MatchRule& rule, DealSource& deals, const Clock& clock,
                                                 const MatchProgress& progress) {
    // At least one hand must remain: for a 4-hand match, 0 to 3 finished hands are accepted and 4
    // is refused.
    if (ruleProblem(rule) || progress.handsPlayed < 0 || progress.handsPlayed >= rule.hands ||
        !isChair(progress.banker))
        return nullptr;
    std::unique_ptr<MatchEngine> m(new MatchEngine(rule, deals, clock));
    m->handsPlayed_ = progress.handsPlayed;
    m->banker_ = progress.banker;
    m->counters_ = progress.counters;
    m->phase_ = progress.handsPlayed == 0 ? MatchPhase::Waiting : MatchPhase::BetweenHands;
    return m;
}

MatchProgress MatchEngine::progress() const {
    MatchProgress p;
    // startHand counts a hand when it is dealt, so the running one is taken off: during the third
    // hand handsPlayed_ is 3 and the progress says 2.
    p.handsPlayed = phase_ == MatchPhase::Playing ? handsPlayed_ - 1 : handsPlayed_;
    p.banker = banker_;
    p.counters = counters_;
    return p;
}

void MatchEngine::suspend() {
    if (phase_ == MatchPhase::Ended) return;
    if (vote_.running()) {
        emit(VoteChanged{vote_.status(clock_.now(), VoteMessage::Ended)});
        vote_.close();
    }
    if (phase_ == MatchPhase::Playing && hand_ && !hand_->ended()) {
        hand_->abort();
        // Archiving comes before the count is lowered, so the record carries the number of the
        // hand that was cut short. The counters stay as they were because onHandEnded is not
        // called.
        archive(*hand_, *hand_->result());
        --handsPlayed_;
        hand_.reset();
        phase_ = handsPlayed_ == 0 ? MatchPhase::Waiting : MatchPhase::BetweenHands;
    }
    ready_ = {};
}

MatchEngine::MatchEngine(const MatchRule& rule, DealSource& deals, const Clock& clock)
    : rule_(rule), deals_(deals), clock_(clock) {}

std::vector<Event> MatchEngine::takeEvents() {
    std::vector<Event> out;
    out.swap(events_);
    return out;
}

HandRule MatchEngine::handRule() const {
    // Positional initialisation: the order must follow the field order of HandRule, and swapped
    // ints would still compile.
    return HandRule{rule_.honours, rule_.hardCi, rule_.gangBase, rule_.ciBase, rule_.selfDrawMul};
}

RoomRecord MatchEngine::roomRecord() const {
    RoomRecord record;
    record.rule = rule_;
    record.handsPlayed = handsPlayed_;
    record.roomEnded = phase_ == MatchPhase::Ended;
    record.counters = counters_;
    if (phase_ != MatchPhase::Ended) {
        std::optional<Millis> earliest;
        for (Chair c = 0; c < kChairs; ++c) {
            if (!online_[c] && (!earliest || offlineSince_[c] < *earliest)) earliest = offlineSince_[c];
        }
        if (earliest) {
            // Rounds up, so 299.2 seconds left shows as 300. The floor of 1 below covers a
            // deadline already reached before the next tick has ended the match.
            const auto left =
                std::chrono::ceil<std::chrono::seconds>(*earliest + kOfflineLimit - clock_.now());
            record.countdownSeconds = static_cast<int>(std::max<std::int64_t>(left.count(), 1));
        }
    }
    return record;
}

std::optional<VoteStatus> MatchEngine::vote() const {
    if (!vote_.running()) return std::nullopt;
    return vote_.status(clock_.now(), VoteMessage::Update);
}

int MatchEngine::sceneStatus() const {
    switch (phase_) {
        case MatchPhase::Waiting:
            return 0;
        case MatchPhase::Playing:
            return 102;
        default:
            // Covers both BetweenHands and Ended. The last hand is kept after it ends so that
            // endScene can still show it; after resume or suspend there is none.
            return hand_ ? 103 : 0;
    }
}

PlayScene MatchEngine::playScene(Chair chair) const {
    return hand_ ? hand_->playScene(chair) : PlayScene{};
}

EndScene MatchEngine::endScene() const {
    return hand_ ? hand_->endScene() : EndScene{};
}

Refusal MatchEngine::setReady(Chair chair, bool ready) {
    if (!isChair(chair)) return Refusal::BadChair;
    if (phase_ == MatchPhase::Ended) return Refusal::MatchEnded;
    if (phase_ == MatchPhase::Playing) return Refusal::HandInProgress;
    if (ready_[chair] != ready) {
        ready_[chair] = ready;
        emit(ReadyChanged{ready_});
    }
    // Tested even when the flag did not change, so a repeated ready call tries again after
    // startHand was refused for want of a deal, which leaves all flags set.
    const bool all = std::all_of(ready_.begin(), ready_.end(), [](bool r) { return r; });
    if (all && !vote_.running()) return startHand();
    return Refusal::None;
}

Refusal MatchEngine::startHand() {
    std::optional<Deal> deal = deals_.nextDeal(rule_.honours);
    // The deal is checked before any state changes, so a refusal leaves phase, count and readiness
    // untouched.
    if (!deal || dealProblem(*deal, rule_.honours)) return Refusal::NoDeal;

    ++handsPlayed_;
    ready_ = {};
    phase_ = MatchPhase::Playing;
    hand_ = std::make_unique<HandEngine>(handRule(), banker_);
    emit(RoomRecordChanged{roomRecord()});
    emit(GameBegun{});
    hand_->start(*deal);  // cannot be refused: a fresh hand and a checked deal
    // Drained after GameBegun is queued, so listeners hear of the new hand before its first
    // events.
    drainHand();
    if (hand_->ended()) onHandEnded();  // the banker's deal never ends a hand by itself, but be safe
    return Refusal::None;
}

void MatchEngine::drainHand() {
    for (Event& e : hand_->takeEvents()) emit(std::move(e));
}

// The hand has already acted by the time this runs; the argument is its answer. Its events are
// drained before onHandEnded, so the final move precedes the archive and the new totals in the
// queue.
Refusal MatchEngine::forward(Refusal result) {
    if (!accepted(result)) return result;
    drainHand();
    if (hand_->ended()) onHandEnded();
    return result;
}

Refusal MatchEngine::playTile(Chair chair, Tile tile) {
    if (phase_ == MatchPhase::Ended) return Refusal::MatchEnded;
    if (phase_ != MatchPhase::Playing) return Refusal::HandNotRunning;
    return forward(hand_->playTile(chair, tile));
}

Refusal MatchEngine::operate(Chair chair, std::uint16_t code, Tile tile, bool fromWin) {
    if (phase_ == MatchPhase::Ended) return Refusal::MatchEnded;
    if (phase_ != MatchPhase::Playing) return Refusal::HandNotRunning;
    return forward(hand_->operate(chair, code, tile, fromWin));
}

void MatchEngine::onHandEnded() {
    // A reference into hand_, so hand_ must not be replaced or reset while this method runs.
    const HandResult& result = *hand_->result();
    for (Chair c = 0; c < kChairs; ++c) counters_[c][counter::kTotal] += result.handScore[c];
    if (isChair(result.winner)) {
        SeatCounters& w = counters_[result.winner];
        switch (result.winKind[result.winner]) {
            case win::kSelfDraw:
                ++w[counter::kSelfDraw];
                break;
            case win::kPiCi:
                ++w[counter::kPiCi];
                break;
            case win::kMingCiExposed:
            case win::kMingCiAdded:
                ++w[counter::kMingCi];
                break;
            case win::kAnCi:
                ++w[counter::kAnCi];
                break;
            default:
                break;
        }
        // The winner is banker of the next hand; a drawn hand has no winner and leaves the banker
        // in place.
        banker_ = result.winner;
    }
    if (isChair(result.baoCiPayer)) ++counters_[result.baoCiPayer][counter::kBaoCi];
    // Must follow the counter updates, since archive copies the totals as they stand after this
    // hand.
    archive(*hand_, result);

    // The count already includes the hand just finished, so a 4-hand match ends here when it reads
    // 4.
    if (handsPlayed_ >= rule_.hands) {
        if (vote_.running()) {
            emit(VoteChanged{vote_.status(clock_.now(), VoteMessage::Ended)});
            vote_.close();
        }
        endMatch(MatchEnd::AllHandsPlayed);
        return;
    }
    phase_ = MatchPhase::BetweenHands;
    emit(RoomRecordChanged{roomRecord()});
    emitCounters();
}

void MatchEngine::archive(const HandEngine& hand, const HandResult& result) {
    HandArchived record;
    record.handNumber = handsPlayed_;
    // Taken from the hand, because banker_ may already name the next hand's banker.
    record.banker = hand.banker();
    record.rule = rule_;
    record.result = result;
    record.replay = hand.replay();
    for (Chair c = 0; c < kChairs; ++c) record.totalsAfter[c] = counters_[c][counter::kTotal];
    emit(std::move(record));
}

void MatchEngine::endMatch(MatchEnd reason) {
    // When the last hand has ended normally the phase is still Playing, but ended() is true, so it
    // is not aborted or archived a second time.
    if (phase_ == MatchPhase::Playing && hand_ && !hand_->ended()) {
        hand_->abort();
        archive(*hand_, *hand_->result());
    }
    // Set before the room record is built, so that the record says the room has ended and gets no
    // countdown.
    phase_ = MatchPhase::Ended;
    end_ = reason;
    emit(RoomRecordChanged{roomRecord()});
    emitCounters();
    emit(MatchEnded{reason, handsPlayed_, counters_});
}

Refusal MatchEngine::requestDissolve(Chair chair) {
    if (!isChair(chair)) return Refusal::BadChair;
    if (phase_ == MatchPhase::Ended) return Refusal::MatchEnded;
    if (handsPlayed_ == 0) return Refusal::MatchNotStarted;
    if (vote_.running()) return Refusal::VoteRunning;
    if (!online_[chair]) return Refusal::Offline;
    vote_.start(chair, online_, clock_.now());
    emit(VoteChanged{vote_.status(clock_.now(), VoteMessage::NewRequest)});
    // Checked at once instead of at the next tick, in case the vote is already decided.
    checkVote();
    return Refusal::None;
}

Refusal MatchEngine::voteDissolve(Chair chair, bool agree) {
    if (phase_ == MatchPhase::Ended) return Refusal::MatchEnded;
    const Refusal r = vote_.vote(chair, agree);
    if (!accepted(r)) return r;
    emit(VoteChanged{vote_.status(clock_.now(), VoteMessage::Update)});
    checkVote();
    return Refusal::None;
}

void MatchEngine::checkVote() {
    switch (vote_.outcome(clock_.now())) {
        case DissolveVote::Outcome::Passed:
            // The status is taken before close, while the vote still holds its state.
            emit(VoteChanged{vote_.status(clock_.now(), VoteMessage::Ended)});
            vote_.close();
            endMatch(MatchEnd::Dissolved);
            return;
        case DissolveVote::Outcome::Failed: {
            vote_.close();
            const bool all = std::all_of(ready_.begin(), ready_.end(), [](bool r) { return r; });
            // Chairs that became ready during the vote were held back by setReady, and no further
            // ready call may come, so the hand is started from here.
            if (all && phase_ != MatchPhase::Playing) startHand();
            return;
        }
        case DissolveVote::Outcome::Pending:
            return;
    }
}

Refusal MatchEngine::setOnline(Chair chair, bool online) {
    if (!isChair(chair)) return Refusal::BadChair;
    if (phase_ == MatchPhase::Ended) return Refusal::MatchEnded;
    // A repeated report changes nothing; in particular a second drop does not restart the
    // countdown.
    if (online_[chair] == online) return Refusal::None;
    online_[chair] = online;
    if (!online) offlineSince_[chair] = clock_.now();
    std::array<bool, kChairs> offline{};
    for (Chair c = 0; c < kChairs; ++c) offline[c] = !online_[c];
    emit(OfflineChanged{offline});
    emit(RoomRecordChanged{roomRecord()});
    if (vote_.running()) {
        vote_.setOnline(chair, online);
        emit(VoteChanged{vote_.status(clock_.now(), VoteMessage::Update)});
        checkVote();
    }
    return Refusal::None;
}

void MatchEngine::tick() {
    if (phase_ == MatchPhase::Ended) return;
    if (vote_.running()) {
        checkVote();
        // The vote may just have passed and ended the match; going on could end it a second time.
        if (phase_ == MatchPhase::Ended) return;
    }
    for (Chair c = 0; c < kChairs; ++c) {
        // A chair dropped at second 1000 ends the match at the first tick from second 1300 on.
        // Coming back earlier sets online_ and so cancels this, and a later drop gets the full
        // limit again.
        if (!online_[c] && clock_.now() >= offlineSince_[c] + kOfflineLimit) {
            endMatch(MatchEnd::OfflineTimeout);
            return;
        }
    }
}

}  // namespace server::game
