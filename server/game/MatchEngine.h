#pragma once
// A private room's match: the hands one after another, the banker, the per-seat totals and
// counters, readiness, the dissolve vote and the offline countdown. Owns the running HandEngine and
// passes its events on among its own (see Events.h). Time comes from the injected clock; call
// tick() regularly (once a second is plenty).
//
// Choices where the table rules leave room:
// - A hand starts when all four chairs are ready (the room layer marks a chair ready only once it
//   is seated); it does not start while a dissolve vote runs.
// - A dissolve vote can be asked only after the first hand was dealt, by a connected player, one
//   vote at a time. A vote still running when the last hand ends is closed.
// - A refused vote ends with the status that shows the refusal (the client closes its screen after
//   its own short countdown); a passed one with a "vote ended" status.
// - A dissolve in the middle of a hand aborts it: the hand scores nothing, is archived with its
//   replay ending in 'M', and the match ends with the totals of the finished hands.
// - The offline countdown runs for every offline chair until the match ends; the room record shows
//   the seconds left of the earliest one. The hand does not play for an offline player: it waits.

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "server/game/Clock.h"
#include "server/game/Deal.h"
#include "server/game/DissolveVote.h"
#include "server/game/Events.h"
#include "server/game/HandEngine.h"
#include "server/game/MatchTypes.h"
#include "server/game/Refusal.h"

namespace server::game {

enum class MatchPhase { Waiting, Playing, BetweenHands, Ended };

// Where a match stands between two hands: what a room server keeps so that the match can go on
// after the server restarts.
struct MatchProgress {
    int handsPlayed = 0;  // hands finished
    Chair banker = 0;     // of the next hand
    std::array<SeatCounters, kChairs> counters{};
};

class MatchEngine {
  public:
    static constexpr Millis kOfflineLimit = std::chrono::seconds(300);

    // Why a rule cannot be played, or none.
    static std::optional<std::string_view> ruleProblem(const MatchRule& rule);
    // None for a rule with a problem. The deal source and the clock must outlive the match.
    static std::unique_ptr<MatchEngine> create(const MatchRule& rule, DealSource& deals, const Clock& clock);
    // A match taken back between hands (before its first when no hand was finished), with no hand
    // on the table and nobody ready. None for a rule with a problem, or for progress that is not
    // between two hands of the rule (hands played from 0 to the rule's hands less one).
    static std::unique_ptr<MatchEngine> resume(const MatchRule& rule, DealSource& deals, const Clock& clock,
                                               const MatchProgress& progress);

    // Ready for the next hand (requests 101/2 and 100/19). Starts the hand when all four are ready.
    Refusal setReady(Chair chair, bool ready);
    Refusal playTile(Chair chair, Tile tile);
    Refusal operate(Chair chair, std::uint16_t code, Tile tile, bool fromWin);
    Refusal requestDissolve(Chair chair);
    Refusal voteDissolve(Chair chair, bool agree);
    // The connection of a chair dropped (false) or came back (true).
    Refusal setOnline(Chair chair, bool online);
    // Runs out the vote and the offline countdown when their time has come.
    void tick();
    // The server is stopping and will take the match back (resume): a running hand is cut short,
    // archived as aborted (its replay ending in 'M') and not counted, so that it is dealt again; a
    // running vote ends. Readiness is forgotten. Nothing changes for a match that has ended.
    void suspend();

    std::vector<Event> takeEvents();

    MatchPhase phase() const { return phase_; }
    MatchEnd endReason() const { return end_; }
    const MatchRule& rule() const { return rule_; }
    int handsPlayed() const { return handsPlayed_; }
    Chair banker() const { return banker_; }
    // Hands finished (the running one not counted), the next banker and the counters.
    MatchProgress progress() const;
    const std::array<SeatCounters, kChairs>& counters() const { return counters_; }
    RoomRecord roomRecord() const;
    std::optional<VoteStatus> vote() const;
    const std::array<bool, kChairs>& ready() const { return ready_; }
    const std::array<bool, kChairs>& online() const { return online_; }
    // The running hand, or the last one between hands; none before the first.
    const HandEngine* hand() const { return hand_.get(); }
    // Scene status for a returning player: 0 before the first hand or with no hand on the table
    // (a resumed match), 102 in a hand, 103 otherwise.
    int sceneStatus() const;
    PlayScene playScene(Chair chair) const;
    EndScene endScene() const;

  private:
    MatchEngine(const MatchRule& rule, DealSource& deals, const Clock& clock);

    HandRule handRule() const;
    Refusal startHand();
    Refusal forward(Refusal result);
    void onHandEnded();
    void checkVote();
    void endMatch(MatchEnd reason);
    void archive(const HandEngine& hand, const HandResult& result);
    void drainHand();
    void emit(Event event) { events_.push_back(std::move(event)); }
    void emitCounters() { emit(CountersChanged{handsPlayed_, counters_}); }

    MatchRule rule_;
    DealSource& deals_;
    const Clock& clock_;
    MatchPhase phase_ = MatchPhase::Waiting;
    MatchEnd end_ = MatchEnd::None;
    int handsPlayed_ = 0;
    Chair banker_ = 0;
    std::array<SeatCounters, kChairs> counters_{};
    std::array<bool, kChairs> ready_{};
    std::array<bool, kChairs> online_{true, true, true, true};
    std::array<Millis, kChairs> offlineSince_{};
    DissolveVote vote_;
    std::unique_ptr<HandEngine> hand_;
    std::vector<Event> events_;
};

}  // namespace server::game
