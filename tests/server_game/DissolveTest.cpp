/*
 * Tests how a match is dissolved, by vote or by a player staying offline too long. The vote object
 * is tried alone first, with the time passed into each query, then inside a whole match engine
 * that reads a manual clock. In the engine tests time moves only through advance(), and tick() is
 * what makes the engine act on a deadline when no player does anything. Results are read from the
 * queued events, which takeEvents() hands over and empties, and from the engine's phase, vote and
 * room record.
 */
#include <gtest/gtest.h>

#include "server/game/DissolveVote.h"
#include "server/game/MatchEngine.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;
using std::chrono::seconds;
using VS = VoteState;

constexpr std::array<bool, kChairs> kAllOnline{true, true, true, true};

// Chair 0 asks at time 0 in each row and the outcome is read one second later, far ahead of the
// 120 second limit, so the votes alone decide it.
TEST(ServerGameDissolveVote, OutcomeByVotes) {
    struct Case {
        const char* name;
        std::array<bool, kChairs> online;
        std::vector<std::pair<Chair, bool>> votes;
        DissolveVote::Outcome outcome;
        // Expected state by chair. The asker shows as Asked, not Agreed, although asking counts as
        // agreement.
        std::array<VS, kChairs> states;
    };
    using O = DissolveVote::Outcome;
    const Case cases[] = {
        {"all agree",
         kAllOnline,
         {{1, true}, {2, true}, {3, true}},
         O::Passed,
         {VS::Asked, VS::Agreed, VS::Agreed, VS::Agreed}},
        {"one still waiting",
         kAllOnline,
         {{1, true}, {3, true}},
         O::Pending,
         {VS::Asked, VS::Agreed, VS::Waiting, VS::Agreed}},
        {"one refusal ends it",
         kAllOnline,
         {{2, false}},
         O::Failed,
         {VS::Asked, VS::Waiting, VS::Refused, VS::Waiting}},
        {"a refusal after agreements",
         kAllOnline,
         {{1, true}, {2, true}, {3, false}},
         O::Failed,
         {VS::Asked, VS::Agreed, VS::Agreed, VS::Refused}},
        {"offline players do not hold it up",
         {true, true, false, true},
         {{1, true}, {3, true}},
         O::Passed,
         {VS::Asked, VS::Agreed, VS::Offline, VS::Agreed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DissolveVote vote;
        vote.start(0, c.online, Millis{0});
        // Each listed vote must be accepted. A refusal therefore stands last in its row, since it
        // ends the vote at once.
        for (const auto& [chair, agree] : c.votes) EXPECT_EQ(vote.vote(chair, agree), Refusal::None);
        EXPECT_EQ(vote.outcome(Millis{1000}), c.outcome);
        EXPECT_EQ(vote.status(Millis{1000}, VoteMessage::Update).states, c.states);
    }
}

// Starts at 5000 ms rather than zero to show that the limit runs from the start of the vote: it
// falls at 5000 + 120000 = 125000 ms. Chairs 2 and 3 never answer.
TEST(ServerGameDissolveVote, WaitingVotesCountAsAgreementWhenTimeRunsOut) {
    DissolveVote vote;
    vote.start(1, kAllOnline, Millis{5000});
    EXPECT_EQ(vote.status(Millis{5000}, VoteMessage::NewRequest).secondsLeft, 120);
    EXPECT_EQ(vote.vote(0, true), Refusal::None);
    // At 124999 ms the vote is still open; at 125000 ms exactly it has run out, so the limit
    // itself belongs to the expired side.
    EXPECT_EQ(vote.outcome(Millis{5000} + seconds(120) - Millis{1}), DissolveVote::Outcome::Pending);
    // After 59.5 seconds 60.5 remain, reported as 61: a part of a second is rounded up.
    EXPECT_EQ(vote.status(Millis{5000} + seconds(59) + Millis{500}, VoteMessage::Update).secondsLeft, 61);
    EXPECT_EQ(vote.outcome(Millis{5000} + seconds(120)), DissolveVote::Outcome::Passed);
}

TEST(ServerGameDissolveVote, EachPlayerVotesOnce) {
    DissolveVote vote;
    EXPECT_EQ(vote.vote(1, true), Refusal::NoVote);
    vote.start(0, {true, true, false, true}, Millis{0});
    EXPECT_EQ(vote.vote(0, true), Refusal::AlreadyVoted);  // the asker agreed by asking
    EXPECT_EQ(vote.vote(1, true), Refusal::None);
    // A changed mind is refused just like a repeated answer; the first vote stands.
    EXPECT_EQ(vote.vote(1, false), Refusal::AlreadyVoted);
    EXPECT_EQ(vote.vote(2, true), Refusal::Offline);
    EXPECT_EQ(vote.vote(9, true), Refusal::BadChair);
    vote.setOnline(2, true);  // back before voting: waited for again
    EXPECT_EQ(vote.status(Millis{0}, VoteMessage::Update).states[2], VS::Waiting);
    // Chairs 2 and 3 are both unanswered here. Chair 2 would not have counted had it stayed
    // offline.
    EXPECT_EQ(vote.outcome(Millis{0}), DissolveVote::Outcome::Pending);
}

// Runs a match up to the start of its first hand, so each test begins with chair 0 on turn and an
// empty event queue.
class ServerGameMatchDissolve : public testing::Test {
  protected:
    void SetUp() override {
        MatchRule rule;
        rule.hands = 4;
        match = MatchEngine::create(rule, source, clock);
        // The match starts by itself once all four chairs are ready; there is no separate start
        // call.
        for (Chair c = 0; c < kChairs; ++c) match->setReady(c, true);
        ASSERT_EQ(match->phase(), MatchPhase::Playing);
        // Drops the events of the start, so that later batches hold only what the test caused.
        match->takeEvents();
    }

    // The source and clock are declared before the match because members are destroyed in reverse
    // order: the match goes first, while both still exist.
    ScriptedDeals source{{buildDeal(pengScript()), buildDeal(drawnScript(0))}};
    ManualClock clock;
    std::unique_ptr<MatchEngine> match;
};

TEST_F(ServerGameMatchDissolve, PassingEndsTheMatchAndAbortsTheHand) {
    // Chair 0's 7z leaves chair 2 with an open peng offer, so the vote cuts the hand off in the
    // middle of a claim.
    run(*match, {play(0, "7z")});
    ASSERT_EQ(match->requestDissolve(2), Refusal::None);
    auto ev = match->takeEvents();
    ASSERT_EQ(only<VoteChanged>(ev).size(), 1u);
    const VoteStatus opened = only<VoteChanged>(ev)[0].status;
    EXPECT_EQ(opened.message, VoteMessage::NewRequest);
    EXPECT_EQ(opened.states, (std::array<VS, kChairs>{VS::Waiting, VS::Waiting, VS::Asked, VS::Waiting}));
    EXPECT_EQ(opened.secondsLeft, 120);
    // One vote at a time: a second request is refused even from another chair.
    EXPECT_EQ(match->requestDissolve(1), Refusal::VoteRunning);

    // Two agreements plus the asker make three of four, so the match must still be playing
    // afterwards.
    for (Chair c : {0, 1}) ASSERT_EQ(match->voteDissolve(c, true), Refusal::None);
    EXPECT_EQ(match->phase(), MatchPhase::Playing);
    match->takeEvents();
    ASSERT_EQ(match->voteDissolve(3, true), Refusal::None);
    ev = match->takeEvents();
    // The last agreement sends two vote events, first the full set of answers and then the end of
    // the vote. The hand is archived before the room record and counters change, and MatchEnded
    // closes the batch.
    ASSERT_EQ(names(ev), (std::vector<std::string>{"VoteChanged", "VoteChanged", "HandArchived",
                                                   "RoomRecordChanged", "CountersChanged", "MatchEnded"}));
    EXPECT_EQ(std::get<VoteChanged>(ev[0]).status.states,
              (std::array<VS, kChairs>{VS::Agreed, VS::Agreed, VS::Asked, VS::Agreed}));
    EXPECT_EQ(std::get<VoteChanged>(ev[1]).status.message, VoteMessage::Ended);
    const HandArchived& aborted = std::get<HandArchived>(ev[2]);
    EXPECT_TRUE(aborted.result.aborted);
    EXPECT_EQ(aborted.result.handScore, SeatScores{});
    // A hand cut short ends its play record with M00, where a drawn hand ends with N00.
    EXPECT_TRUE(aborted.replay.playRecord.ends_with(",M00,")) << aborted.replay.playRecord;
    EXPECT_TRUE(std::get<RoomRecordChanged>(ev[3]).record.roomEnded);
    EXPECT_EQ(std::get<MatchEnded>(ev[5]).reason, MatchEnd::Dissolved);
    // The peng offer from before the vote dies with the match, and the reason given is the ended
    // match, not a missing offer.
    EXPECT_EQ(match->operate(2, op::kPeng, tile("7z"), false), Refusal::MatchEnded);
}

TEST_F(ServerGameMatchDissolve, ARefusalEndsTheVoteAndPlayGoesOn) {
    ASSERT_EQ(match->requestDissolve(0), Refusal::None);
    ASSERT_EQ(match->voteDissolve(1, true), Refusal::None);
    ASSERT_EQ(match->voteDissolve(2, false), Refusal::None);
    const auto ev = match->takeEvents();
    const VoteStatus last = only<VoteChanged>(ev).back().status;
    // A failed vote closes with an Update carrying the refusal, not with the Ended message that a
    // passed vote sends. The engine then holds no vote at all, so chair 3's late answer finds
    // none.
    EXPECT_EQ(last.message, VoteMessage::Update);
    EXPECT_EQ(last.states[2], VS::Refused);
    EXPECT_FALSE(match->vote());
    EXPECT_EQ(match->voteDissolve(3, true), Refusal::NoVote);
    EXPECT_EQ(match->phase(), MatchPhase::Playing);
    EXPECT_EQ(match->playTile(0, tile("7z")), Refusal::None);
    EXPECT_EQ(match->requestDissolve(1), Refusal::None);  // a new vote may be asked
}

TEST_F(ServerGameMatchDissolve, TimeRunsOutAndWaitingVotesAgree) {
    ASSERT_EQ(match->requestDissolve(0), Refusal::None);
    ASSERT_EQ(match->voteDissolve(1, true), Refusal::None);
    // Chairs 2 and 3 stay silent. At 119 seconds one second is left and the tick changes nothing;
    // at 120 the tick takes their silence as agreement.
    clock.advance(seconds(119));
    match->tick();
    EXPECT_EQ(match->phase(), MatchPhase::Playing);
    EXPECT_EQ(match->vote()->secondsLeft, 1);
    clock.advance(seconds(1));
    match->tick();
    EXPECT_EQ(match->phase(), MatchPhase::Ended);
    EXPECT_EQ(match->endReason(), MatchEnd::Dissolved);
}

TEST_F(ServerGameMatchDissolve, AnOfflinePlayerDoesNotHoldTheVoteUp) {
    ASSERT_EQ(match->setOnline(3, false), Refusal::None);
    // An offline chair is left out of the count and may not ask for a vote either.
    EXPECT_EQ(match->requestDissolve(3), Refusal::Offline);
    ASSERT_EQ(match->requestDissolve(0), Refusal::None);
    EXPECT_EQ(match->vote()->states[3], VS::Offline);
    ASSERT_EQ(match->voteDissolve(1, true), Refusal::None);
    ASSERT_EQ(match->voteDissolve(2, true), Refusal::None);
    // Chair 2's answer is the last one needed, so the match ends inside that call, without a tick.
    EXPECT_EQ(match->endReason(), MatchEnd::Dissolved);
}

TEST_F(ServerGameMatchDissolve, APlayerComingBackIsWaitedFor) {
    ASSERT_EQ(match->setOnline(3, false), Refusal::None);
    ASSERT_EQ(match->requestDissolve(0), Refusal::None);
    ASSERT_EQ(match->voteDissolve(1, true), Refusal::None);
    // The return has to come before chair 2 votes: with chair 3 offline, that vote would already
    // have passed the request.
    ASSERT_EQ(match->setOnline(3, true), Refusal::None);
    ASSERT_EQ(match->voteDissolve(2, true), Refusal::None);
    EXPECT_EQ(match->phase(), MatchPhase::Playing);
    EXPECT_EQ(match->vote()->states[3], VS::Waiting);
}

// Stands outside the fixture, whose SetUp starts the match. The empty list of deals is enough
// because no hand is dealt.
TEST(ServerGameMatchDissolveBeforeStart, NeedsAStartedMatch) {
    ScriptedDeals source({});
    ManualClock clock;
    auto match = MatchEngine::create(MatchRule{}, source, clock);
    EXPECT_EQ(match->requestDissolve(0), Refusal::MatchNotStarted);
    EXPECT_TRUE(match->takeEvents().empty());
}

// A drop starts a countdown of 300 seconds that ends the match without any vote.
TEST_F(ServerGameMatchDissolve, OfflineCountdownDissolvesTheRoom) {
    ASSERT_EQ(match->setOnline(2, false), Refusal::None);
    auto ev = match->takeEvents();
    ASSERT_EQ(names(ev), (std::vector<std::string>{"OfflineChanged", "RoomRecordChanged"}));
    EXPECT_EQ(std::get<OfflineChanged>(ev[0]).offline,
              (std::array<bool, kChairs>{false, false, true, false}));
    EXPECT_EQ(std::get<RoomRecordChanged>(ev[1]).record.countdownSeconds, 300);

    clock.advance(seconds(299));
    match->tick();
    EXPECT_EQ(match->phase(), MatchPhase::Playing);
    EXPECT_EQ(match->roomRecord().countdownSeconds, 1);

    ASSERT_EQ(match->setOnline(2, true), Refusal::None);  // back in time: the countdown stops
    EXPECT_EQ(match->roomRecord().countdownSeconds, 0);
    // This is 309 seconds after the drop, so a countdown that had merely been hidden would end the
    // match here.
    clock.advance(seconds(10));
    match->tick();
    EXPECT_EQ(match->phase(), MatchPhase::Playing);

    ASSERT_EQ(match->setOnline(1, false), Refusal::None);  // a new drop starts a new countdown
    // The new drop gets the full 300 seconds, not the single second left over from the first.
    clock.advance(seconds(300));
    match->takeEvents();
    match->tick();
    EXPECT_EQ(match->phase(), MatchPhase::Ended);
    EXPECT_EQ(match->endReason(), MatchEnd::OfflineTimeout);
    ev = match->takeEvents();
    // Must stop the test on an empty list, because back() on an empty vector is undefined.
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(std::get<MatchEnded>(ev.back()).reason, MatchEnd::OfflineTimeout);
}

// Chair 3 drops 100 seconds after chair 0, and 300 - 100 = 200 remain; the second drop does not
// restart the countdown.
TEST_F(ServerGameMatchDissolve, TheEarliestDropSetsTheCountdown) {
    ASSERT_EQ(match->setOnline(0, false), Refusal::None);
    clock.advance(seconds(100));
    ASSERT_EQ(match->setOnline(3, false), Refusal::None);
    EXPECT_EQ(match->roomRecord().countdownSeconds, 200);
}

}  // namespace
}  // namespace server::game
