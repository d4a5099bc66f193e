/*
 * Plays matches through MatchEngine with scripted deals and checks the events, scores, banker and
 * phases that come out. A hand starts inside the setReady call that makes the last chair ready;
 * operate and playTile then drive it until it is archived, and takeEvents hands over what has
 * gathered since the last call. The deal source is shared by the hands of a match, so the scripts
 * must stand in playing order and name the banker the previous result leads to. The later tests
 * rebuild a match from a MatchProgress and cut one short with suspend.
 */
#include <gtest/gtest.h>

#include <functional>

#include "server/game/MatchEngine.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;

// Copies the three bases 2, 3 and 5 from kRule, because the expected scores are worked out from
// them: a pi ci costs each loser 3 and a self-draw 5. The other fields keep the defaults of
// MatchRule.
MatchRule matchRule(int hands) {
    MatchRule r;
    r.hands = hands;
    r.gangBase = kRule.gangBase;
    r.ciBase = kRule.ciBase;
    r.selfDrawMul = kRule.selfDrawMul;
    return r;
}

// Needs a match that is waiting or between hands, as a chair is refused while a hand runs. The
// fourth call deals the hand, so the returned events hold the four ready changes followed by the
// start of the hand.
std::vector<Event> readyAll(MatchEngine& match) {
    for (Chair c = 0; c < kChairs; ++c) EXPECT_EQ(match.setReady(c, true), Refusal::None);
    return match.takeEvents();
}

bool isBaoCi(const Event& e) {
    return std::holds_alternative<BaoCiStarted>(e);
}

// One scripted hand of a match: its deal, how it is played, the banker it was dealt to and the
// hand score it must give.
struct MatchHand {
    const char* name;
    Script script;
    // Plays the dealt hand to its end and returns the last batch of events, which must contain the
    // archive and record events checked afterwards.
    std::function<std::vector<Event>(MatchEngine&)> play;
    SeatScores score;
};

// The bankers in the scripts form a chain: 0 loses to 1, the drawn hand leaves 1 in place, 1 keeps
// it by winning, then it goes to 3, stays with 3, returns to 1 and ends with 3. Changing the
// winner of one hand therefore means changing the banker of the next script too.
TEST(ServerGameMatch, EightHandsCountersBankerAndRecords) {
    const std::vector<MatchHand> hands = {
        {"pi ci by 1",
         piCiScript(0, 1),
         [](MatchEngine& m) {
             return run(m, {play(0, "6z"), act(1, op::kWin, "6z", true)});
         },
         {-3, 9, -3, -3}},
        {"drawn",
         drawnScript(1),
         [](MatchEngine& m) { return playOn(m, 1000, [](const Event&) { return false; }); },
         {0, 0, 0, 0}},
        {"self-draw by the banker",
         selfDrawAtStartScript(1),
         [](MatchEngine& m) { return run(m, {act(1, op::kWin, "5z", true)}); },
         {-5, 15, -5, -5}},
        {"pi ci by 3",
         piCiScript(1, 3),
         [](MatchEngine& m) {
             return run(m, {play(1, "6z"), act(3, op::kWin, "6z", true)});
         },
         {-3, -3, -3, 9}},
        {"an ci by 3",
         anCiScript(3),
         [](MatchEngine& m) { return run(m, {act(3, op::kGang, "5z", true)}); },
         {-10, -10, -10, 30}},
        {"ming ci by 1",
         exposedMingCiScript(3, 1),
         [](MatchEngine& m) {
             return run(m, {play(3, "7z"), act(1, op::kGang, "7z", true)});
         },
         {-5, 15, -5, -5}},
        {"bao ci paid by 2",
         baoPiCiScript(1),
         [](MatchEngine& m) {
             // Stops as soon as bao ci starts. The script puts the 5p in the hand of chair 2 at
             // that point; he lets it go and chair 3 wins on it, so chair 2 pays 9, the 3 of each
             // of the three losers, alone.
             playOn(m, 1000, isBaoCi);
             return run(m, {play(2, "5p"), act(3, op::kWin, "5p", true)});
         },
         {0, 0, -9, 9}},
        {"self-draw by 3",
         selfDrawAtStartScript(3),
         [](MatchEngine& m) { return run(m, {act(3, op::kWin, "5z", true)}); },
         {-5, -5, -5, 15}},
    };
    // The deals are built before the match starts and served one per hand, in the order of the
    // table above.
    std::vector<Deal> deals;
    for (const MatchHand& h : hands) deals.push_back(buildDeal(h.script));
    ScriptedDeals source(deals);
    ManualClock clock;
    auto match = MatchEngine::create(matchRule(8), source, clock);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->banker(), 0);
    EXPECT_EQ(match->sceneStatus(), 0);

    // Running sums of the expected scores, kept apart from the engine so that its totals are
    // checked against an independent count.
    std::array<std::int32_t, kChairs> totals{};
    for (std::size_t i = 0; i < hands.size(); ++i) {
        const MatchHand& h = hands[i];
        SCOPED_TRACE(h.name);
        EXPECT_EQ(match->banker(), h.script.banker);
        auto ev = readyAll(*match);
        // The room record counting this hand and "game begun" come before the game start.
        const std::vector<std::string> all = names(ev);
        // The events are indexed up to 6 below, so a shorter list must stop the test here. Indexes
        // 0 to 3 are the four ready changes, which is why the lead starts at 4.
        ASSERT_GE(all.size(), 7u);
        const std::vector<std::string> lead(all.begin() + 4, all.begin() + 7);
        EXPECT_EQ(lead, (std::vector<std::string>{"RoomRecordChanged", "GameBegun", "GameStarted"}));
        // The record already counts the hand that is about to run: it says 1 before the first tile
        // is played.
        EXPECT_EQ(std::get<RoomRecordChanged>(ev[4]).record.handsPlayed, static_cast<int>(i + 1));
        EXPECT_EQ(std::get<GameStarted>(ev[6]).banker, h.script.banker);
        EXPECT_EQ(match->sceneStatus(), 102);

        ev = h.play(*match);
        const auto archived = only<HandArchived>(ev);
        ASSERT_EQ(archived.size(), 1u);
        EXPECT_EQ(archived[0].handNumber, static_cast<int>(i + 1));
        EXPECT_EQ(archived[0].banker, h.script.banker);
        EXPECT_EQ(archived[0].result.handScore, h.score);
        EXPECT_FALSE(archived[0].replay.playRecord.empty());
        // The score is added before the comparison because totalsAfter includes the hand just
        // archived. After the third hand chair 1 stands at 9 + 0 + 15 = 24.
        for (Chair c = 0; c < kChairs; ++c) totals[c] += h.score[c];
        EXPECT_EQ(archived[0].totalsAfter, totals);

        const auto records = only<RoomRecordChanged>(ev);
        ASSERT_EQ(records.size(), 1u);
        // Only the eighth hand may close the room and send MatchEnded; the seven before it must
        // leave the match open.
        const bool last = i + 1 == hands.size();
        EXPECT_EQ(records[0].record.roomEnded, last);
        EXPECT_EQ(only<CountersChanged>(ev).size(), 1u);
        EXPECT_EQ(only<MatchEnded>(ev).size(), last ? 1u : 0u);
        EXPECT_EQ(match->sceneStatus(), 103);
    }
    EXPECT_EQ(match->phase(), MatchPhase::Ended);
    EXPECT_EQ(match->endReason(), MatchEnd::AllHandsPlayed);
    EXPECT_EQ(match->banker(), 3);

    //                    unused total ming an  pi  self bao
    const SeatCounters c0{0, -31, 0, 0, 0, 0, 0};
    const SeatCounters c1{0, 21, 1, 0, 1, 1, 0};
    // The bao counter belongs to the chair that paid, not to the winner.
    const SeatCounters c2{0, -40, 0, 0, 0, 0, 1};
    // The two pi wins are the fourth hand and the bao ci hand, so a win under bao ci still counts
    // as pi for the winner.
    const SeatCounters c3{0, 50, 0, 1, 2, 1, 0};
    // The four totals, -31, 21, -40 and 50, add up to zero.
    EXPECT_EQ(match->counters(), (std::array<SeatCounters, kChairs>{c0, c1, c2, c3}));
    EXPECT_TRUE(match->roomRecord().roomEnded);
    EXPECT_EQ(match->setReady(0, true), Refusal::MatchEnded);
}

// The third hand is only dealt, not played: its banker is read from the running hand to show that
// the winner of the second one reached the deal.
TEST(ServerGameMatch, BankerStaysAfterADrawnHandAndFollowsTheWinner) {
    ScriptedDeals source({buildDeal(drawnScript(0)), buildDeal(piCiScript(0, 2)), buildDeal(drawnScript(2))});
    ManualClock clock;
    auto match = MatchEngine::create(matchRule(4), source, clock);
    readyAll(*match);
    playOn(*match, 1000, [](const Event&) { return false; });
    EXPECT_EQ(match->banker(), 0);
    readyAll(*match);
    run(*match, {play(0, "6z"), act(2, op::kWin, "6z", true)});
    EXPECT_EQ(match->banker(), 2);
    readyAll(*match);
    EXPECT_EQ(match->hand()->banker(), 2);
}

TEST(ServerGameMatch, BetweenHandsTheLastTableStays) {
    ScriptedDeals source({buildDeal(exposedGangScript())});
    ManualClock clock;
    auto match = MatchEngine::create(matchRule(4), source, clock);
    readyAll(*match);
    // Chair 2 takes the 7z for a gang, draws the 1p laid at the far end as replacement and wins on
    // it, which ends the hand after a single discard.
    run(*match, {play(0, "7z"), act(2, op::kGang, "7z"), act(2, op::kWin, "1p", true)});
    ASSERT_EQ(match->phase(), MatchPhase::BetweenHands);
    EXPECT_EQ(match->sceneStatus(), 103);
    const EndScene scene = match->endScene();
    EXPECT_EQ(scene.ciTile, tile("9s"));
    // Of 136 tiles, 52 go to the four hands, one is the banker's fourteenth and one the ci tile,
    // leaving 82; the gang replacement takes one more.
    EXPECT_EQ(scene.wallLeft, 81);
    // The one tile played was claimed for the gang, so no discard is left on the table.
    EXPECT_EQ(scene.discards, (std::array<std::vector<Tile>, kChairs>{}));
    EXPECT_EQ(scene.weaves[2], (std::vector<Weave>{{op::kGang, tile("7z"), true, 0}}));
    // The scene stays visible, yet the hand behind it takes no more moves.
    EXPECT_EQ(match->playTile(2, tile("1p")), Refusal::HandNotRunning);
}

TEST(ServerGameMatch, ReadinessAndTurnsAreChecked) {
    ScriptedDeals source({buildDeal(piCiScript(0, 1))});
    ManualClock clock;
    auto match = MatchEngine::create(matchRule(4), source, clock);
    EXPECT_EQ(match->playTile(0, tile("6z")), Refusal::HandNotRunning);
    for (Chair c = 0; c < 3; ++c) EXPECT_EQ(match->setReady(c, true), Refusal::None);
    EXPECT_EQ(match->phase(), MatchPhase::Waiting);
    EXPECT_EQ(match->setReady(1, false), Refusal::None);
    EXPECT_EQ(match->setReady(3, true), Refusal::None);
    EXPECT_EQ(match->phase(), MatchPhase::Waiting);  // chair 1 took his ready back
    const auto ev = match->takeEvents();
    // Each ready change carries the state of all four chairs, so the last one alone shows the
    // outcome of the calls above.
    EXPECT_EQ(only<ReadyChanged>(ev).back().ready, (std::array<bool, kChairs>{true, false, true, true}));
    EXPECT_EQ(match->setReady(1, true), Refusal::None);
    EXPECT_EQ(match->phase(), MatchPhase::Playing);
    EXPECT_EQ(match->setReady(1, true), Refusal::HandInProgress);
    // The chair number is checked before the phase: chair 7 gets BadChair although a hand is
    // running.
    EXPECT_EQ(match->setReady(7, true), Refusal::BadChair);
    // Chair 1 does hold 6z in this script, so the refusal is about the turn and not about the
    // tile.
    EXPECT_EQ(match->playTile(1, tile("6z")), Refusal::NotYourTurn);
}

// When the source has nothing to give, the fourth ready is refused and the match stays as it was:
// still waiting, with no hand counted.
TEST(ServerGameMatch, NoDealMeansNoHand) {
    ScriptedDeals source({});
    ManualClock clock;
    auto match = MatchEngine::create(matchRule(4), source, clock);
    for (Chair c = 0; c < 3; ++c) match->setReady(c, true);
    EXPECT_EQ(match->setReady(3, true), Refusal::NoDeal);
    EXPECT_EQ(match->phase(), MatchPhase::Waiting);
    EXPECT_EQ(match->handsPlayed(), 0);
}

// ruleProblem and create must agree on each rule: where the first reports a problem, the second
// returns null. A multiplier of 0 is allowed, while a negative base and a base of 1000000 are not.
TEST(ServerGameMatch, RulesOutsideTheRoomOptionsAreRefused) {
    struct Case {
        MatchRule rule;
        bool ok;
    };
    // Starts from a valid rule and changes one field, so that a refusal can only come from that
    // field.
    auto with = [](auto change) {
        MatchRule r = matchRule(4);
        change(r);
        return r;
    };
    const Case cases[] = {
        {matchRule(4), true},
        {matchRule(8), true},
        {matchRule(5), false},
        {matchRule(0), false},
        {with([](MatchRule& r) { r.gangBase = -1; }), false},
        {with([](MatchRule& r) { r.ciBase = 1000000; }), false},
        {with([](MatchRule& r) { r.selfDrawMul = 0; }), true},
    };
    ScriptedDeals source({});
    ManualClock clock;
    for (const Case& c : cases) {
        EXPECT_EQ(MatchEngine::ruleProblem(c.rule) == std::nullopt, c.ok);
        EXPECT_EQ(MatchEngine::create(c.rule, source, clock) != nullptr, c.ok);
    }
}

TEST(ServerGameMatch, WithoutHonoursTheWallHas108Tiles) {
    // The quiet hands hold 1z to 4z and drawnScript uses honours for the fourteenth and the ci
    // tile, so each of them has to be replaced by suit tiles here. The flag is needed both in the
    // script, for the deal, and in the rule, for the match.
    Script s = drawnScript(0);
    s.honours = false;
    s.hands = {"147m258p369s1m2m3m4m", "258m369p147s5m6m7m8m", "369m147p258s9m1p2p3p",
               "147m369p258s4p5p6p7p"};
    s.fourteenth = "9s";
    s.ci = "8s";
    ScriptedDeals source({buildDeal(s)});
    ManualClock clock;
    MatchRule rule = matchRule(4);
    rule.honours = false;
    auto match = MatchEngine::create(rule, source, clock);
    const auto ev = readyAll(*match);
    // 27 kinds of four tiles make 108; the 54 gone are 4 * 13 in the hands, the banker's
    // fourteenth and the ci tile.
    EXPECT_EQ(only<GameStarted>(ev).at(0).wallLeft, 108 - 54);
}

}  // namespace
}  // namespace server::game

namespace server::game {
namespace {

using namespace test;

// A match taken back by a restarted server: between hands, nothing on the table (the idle
// scene), totals and banker as they were, and the next hand dealt to that banker.
TEST(ServerGameMatchResume, GoesOnBetweenHandsWithItsTotalsAndBanker) {
    ScriptedDeals source({buildDeal(selfDrawAtStartScript(2))});
    ManualClock clock;
    MatchProgress at;
    at.handsPlayed = 2;
    at.banker = 2;
    at.counters[2][counter::kTotal] = 12;
    at.counters[0][counter::kTotal] = -12;
    auto m = MatchEngine::resume(MatchRule{}, source, clock, at);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->phase(), MatchPhase::BetweenHands);
    // The phase alone does not decide the status: after a hand played in this process it is 103,
    // but here there is no last table to show.
    EXPECT_EQ(m->sceneStatus(), 0);
    EXPECT_EQ(m->handsPlayed(), 2);
    EXPECT_EQ(m->roomRecord().counters[2][counter::kTotal], 12);
    EXPECT_EQ(m->progress().handsPlayed, 2);
    EXPECT_TRUE(m->takeEvents().empty());
    for (Chair c = 0; c < kChairs; ++c) EXPECT_EQ(m->setReady(c, true), Refusal::None);
    EXPECT_EQ(m->phase(), MatchPhase::Playing);
    EXPECT_EQ(m->hand()->banker(), 2);
    // handsPlayed counts a hand from its deal, while progress counts finished hands. A match saved
    // now would thus come back with 2 and play the third hand again.
    EXPECT_EQ(m->handsPlayed(), 3);
    EXPECT_EQ(m->progress().handsPlayed, 2);  // the running hand is not finished yet
    m->takeEvents();
    EXPECT_EQ(m->operate(2, op::kWin, tile("5z"), true), Refusal::None);
    const auto ended = only<HandEnded>(m->takeEvents());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_GT(ended[0].result.handScore[2], 0);
    // The score is read from the event rather than written out, because the default rule is used
    // here and not the bases of kRule.
    EXPECT_EQ(m->counters()[2][counter::kTotal], 12 + ended[0].result.handScore[2]);
    EXPECT_EQ(m->counters()[0][counter::kTotal], -12 + ended[0].result.handScore[0]);
}

TEST(ServerGameMatchResume, RefusesProgressThatIsNotBetweenTwoHands) {
    ScriptedDeals source({});
    ManualClock clock;
    // The first entry is spelled as a pair so that the type of the list can be deduced. The
    // refused cases are a negative count, 4 and 9 hands under the default rule, and a banker of 4,
    // one past the last chair.
    for (const auto& [hands, banker] : {std::pair{-1, 0}, {4, 0}, {9, 0}, {1, 4}}) {
        MatchProgress at;
        at.handsPlayed = hands;
        at.banker = static_cast<Chair>(banker);
        EXPECT_FALSE(MatchEngine::resume(MatchRule{}, source, clock, at)) << hands << " " << banker;
    }
    // A progress with nothing filled in is accepted and waits for its first hand like a new match.
    MatchProgress first;
    auto m = MatchEngine::resume(MatchRule{}, source, clock, first);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->phase(), MatchPhase::Waiting);
}

// A stop cuts the running hand: it is archived as aborted and not counted, so that the next
// hand is the same hand again with the same banker; a running vote ends with it.
TEST(ServerGameMatchResume, SuspendCutsTheRunningHandWhichIsDealtAgain) {
    // The second deal serves the repeated hand: the banker and the hand number are the same again,
    // the tiles are the next ones from the source.
    ScriptedDeals source({buildDeal(pengScript()), buildDeal(selfDrawAtStartScript(0))});
    ManualClock clock;
    auto m = MatchEngine::create(MatchRule{}, source, clock);
    for (Chair c = 0; c < kChairs; ++c) m->setReady(c, true);
    // Chair 2 holds a pair of 7z, so the hand is cut while his claim is open and, after the next
    // line, while a vote runs.
    ASSERT_EQ(m->playTile(0, tile("7z")), Refusal::None);
    ASSERT_EQ(m->requestDissolve(1), Refusal::None);
    // Empties the queue so that what is checked below comes from suspend alone.
    m->takeEvents();
    m->suspend();
    const auto events = m->takeEvents();
    const auto archived = only<HandArchived>(events);
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_TRUE(archived[0].result.aborted);
    EXPECT_EQ(archived[0].handNumber, 1);
    EXPECT_TRUE(archived[0].replay.playRecord.ends_with("M00,")) << archived[0].replay.playRecord;
    const auto votes = only<VoteChanged>(events);
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_EQ(votes[0].status.message, VoteMessage::Ended);
    EXPECT_FALSE(m->vote());
    EXPECT_EQ(m->phase(), MatchPhase::Waiting);
    EXPECT_EQ(m->handsPlayed(), 0);
    EXPECT_EQ(m->sceneStatus(), 0);
    EXPECT_TRUE(only<HandEnded>(events).empty());  // nothing for the players to show
    // Between hands a suspend changes nothing but readiness.
    for (Chair c = 0; c < kChairs; ++c) m->setReady(c, true);
    // Still 1 and not 2, since the hand that was cut has been taken out of the count.
    EXPECT_EQ(m->handsPlayed(), 1);
    ASSERT_EQ(m->operate(0, op::kWin, tile("5z"), true), Refusal::None);
    m->setReady(1, true);
    m->takeEvents();
    m->suspend();
    EXPECT_TRUE(m->takeEvents().empty());
    // Readiness is dropped without an event, so the next hand needs chair 1 to declare himself
    // again.
    EXPECT_FALSE(m->ready()[1]);
    EXPECT_EQ(m->handsPlayed(), 1);
    EXPECT_EQ(m->sceneStatus(), 103);  // the last hand is still on the table
}

}  // namespace
}  // namespace server::game
