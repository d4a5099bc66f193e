/*
 * Plays single hands through the engine on scripted walls, where the tests know which tiles matter
 * and when they come. Each step is a played tile or an operation; it returns a refusal or None and
 * queues events, which takeEvents() drains. After a discard that someone may claim, the engine
 * waits until every chair with an offer has answered, and otherwise the next chair draws. Scenes,
 * the result and the replay record show the state that the events leave behind.
 */
#include <gtest/gtest.h>

#include "server/game/HandEngine.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;

TEST(ServerGameHandStart, DealsThirteenEachAndFourteenToTheBanker) {
    // The banker is chair 3, so that the extra tile, the turn and the start event are seen to
    // follow the banker and not chair 0.
    Script s = drawnScript(3);
    HandEngine hand(kRule, 3);
    const Deal deal = buildDeal(s);
    ASSERT_EQ(hand.start(deal), Refusal::None);
    const auto started = only<GameStarted>(hand.takeEvents());
    ASSERT_EQ(started.size(), 1u);
    const GameStarted& g = started[0];
    EXPECT_EQ(g.banker, 3);
    EXPECT_EQ(g.dice, deal.dice);
    EXPECT_EQ(g.ciTile, tile("6z"));
    EXPECT_EQ(g.startTile, tile("5z"));
    EXPECT_EQ(g.wallLeft, 82);
    for (Chair c = 0; c < kChairs; ++c) EXPECT_EQ(g.hands[c].size(), c == 3 ? 14u : 13u);
    // The fourteenth tile stays at the end of the banker's hand and is also reported as the start
    // tile.
    EXPECT_EQ(g.hands[3].back(), tile("5z"));
    EXPECT_EQ(g.mask, 0);
    EXPECT_EQ(hand.current(), 3);
    // An engine plays one hand only: a second start is refused even with the same valid deal.
    EXPECT_EQ(hand.start(deal), Refusal::AlreadyStarted);
}

TEST(ServerGameHandStart, RefusesAWallThatIsNotTheFullSet) {
    Deal deal = buildDeal(drawnScript(0));
    // One missing tile is enough for a refusal. The engine then stays unstarted and queues
    // nothing.
    deal.wall.pop_back();
    HandEngine hand(kRule, 0);
    EXPECT_EQ(hand.start(deal), Refusal::BadDeal);
    EXPECT_EQ(hand.phase(), HandPhase::NotStarted);
    EXPECT_TRUE(hand.takeEvents().empty());
}

TEST(ServerGamePeng, ClaimerTakesTheTileThenPlaysAndPlayGoesOnFromHim) {
    HandEngine hand = startHandFor(pengScript());
    hand.takeEvents();

    ASSERT_EQ(hand.playTile(0, tile("7z")), Refusal::None);
    auto ev = hand.takeEvents();
    EXPECT_EQ(names(ev), (std::vector<std::string>{"TilePlayed", "ClaimOffered"}));
    EXPECT_EQ(offerIn(ev, 2), (OfferSeen{op::kPeng, tile("7z"), 0, 0}));
    // The turn belongs to nobody between the discard and the answer to the offer.
    EXPECT_EQ(hand.current(), kNoChair);

    ASSERT_EQ(hand.operate(2, op::kPeng, tile("7z"), false), Refusal::None);
    ev = hand.takeEvents();
    ASSERT_EQ(names(ev), (std::vector<std::string>{"OperationDone"}));  // no draw after a peng
    EXPECT_EQ(std::get<OperationDone>(ev[0]), (OperationDone{2, 0, op::kPeng, tile("7z")}));
    EXPECT_EQ(hand.current(), 2);
    const PlayScene scene = hand.playScene(2);
    // The meld is open and keeps chair 0, who played the tile, as its source.
    EXPECT_EQ(scene.weaves[2], (std::vector<Weave>{{op::kPeng, tile("7z"), true, 0}}));
    EXPECT_TRUE(scene.discards[0].empty());  // the claimed tile left the discards
    // Two of his 13 tiles went into the meld, leaving 11. He has drawn nothing, so he must now
    // play one.
    EXPECT_EQ(scene.tileCount[2], 11);
    EXPECT_EQ(scene.justDrawn, 0);
    EXPECT_EQ(scene.pendingMask, 0);
    // The peng used up the offer; a later claim on the same tile finds nothing to answer.
    EXPECT_EQ(hand.operate(2, op::kGang, tile("7z"), false), Refusal::NotOffered);

    ASSERT_EQ(hand.playTile(2, tile("5z")), Refusal::None);
    ev = hand.takeEvents();
    ASSERT_EQ(names(ev), (std::vector<std::string>{"TilePlayed", "TileDrawn"}));
    const auto& drawn = std::get<TileDrawn>(ev[1]);
    EXPECT_EQ(drawn.chair, 3);  // chair 1 was skipped by the claim
    EXPECT_EQ(drawn.tile, tile("1m"));
    EXPECT_FALSE(drawn.fromBack);
    // The wall held 82 tiles after the deal and this is the first draw, which confirms that the
    // peng took none.
    EXPECT_EQ(drawn.wallLeft, 81);
}

// Every kind of gang: its operation result, the replacement from the far end, the meld and the
// gang score once the hand is won by the replacement.
TEST(ServerGameGangs, ReplacementFromTheFarEndAndScores) {
    struct Case {
        const char* name;
        Script script;
        // Steps that bring about the gang offer. The concealed row needs none, as its offer comes
        // with the deal.
        std::vector<Act> prelude;
        Act gang;
        // The second value is the chair that supplied the tile: the discarder for an exposed gang,
        // the maker himself for the other two.
        OperationDone result;
        // An added gang keeps chair 0 as the source of its meld, from the peng it grew out of,
        // although its operation result names chair 2.
        Weave weave;
        // An open gang costs each other chair 2 and brings its maker 6. A concealed one costs them
        // 4 each and brings 12, and is booked apart from the open ones.
        SeatScores exposed;
        SeatScores concealed;
        // The tail of the play record, in pairs of chair and code. The entry for the gang differs
        // by kind: D37, X37 and A35.
        const char* replayEnd;
    };
    const Case cases[] = {
        {"exposed",
         exposedGangScript(),
         {play(0, "7z")},
         act(2, op::kGang, "7z"),
         {2, 0, op::kGang, tile("7z")},
         {op::kGang, tile("7z"), true, 0},
         {-2, -2, 6, -2},
         {},
         "0,O37,2,D37,2,S11,2,H11,"},
        {"added",
         addedGangScript(),
         addedGangPrelude(),
         act(2, op::kGang, "7z"),
         {2, 2, op::kGang, tile("7z")},
         {op::kGang, tile("7z"), true, 0},
         {-2, -2, 6, -2},
         {},
         "2,S37,2,X37,2,S11,2,H11,"},
        {"concealed",
         concealedGangScript(0, "1p"),
         {},
         act(0, op::kGang, "5z"),
         {0, 0, op::kGang, tile("5z")},
         {op::kGang, tile("5z"), false, 0},
         {},
         {12, -4, -4, -4},
         "0,S11,0,A35,0,S11,0,H11,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The deal is kept here, instead of going straight into a helper, so that the replacement
        // can be compared with the far end of its wall.
        const Deal deal = buildDeal(c.script);
        HandEngine hand(kRule, c.script.banker);
        ASSERT_EQ(hand.start(deal), Refusal::None);
        auto ev = hand.takeEvents();
        // The offer sits in the latest batch: the start events when there is no prelude, otherwise
        // those of the prelude's steps.
        if (!c.prelude.empty()) ev = run(hand, c.prelude);
        // Only the gang bit is tested, because the same offer may hold other operations too.
        EXPECT_EQ(offerIn(ev, c.gang.chair).mask & op::kGang, op::kGang);
        const int wallBefore = hand.wallLeft();

        ASSERT_EQ(hand.operate(c.gang.chair, c.gang.code, c.gang.tile, false), Refusal::None);
        ev = hand.takeEvents();
        ASSERT_EQ(names(ev), (std::vector<std::string>{"OperationDone", "TileDrawn"}));
        EXPECT_EQ(std::get<OperationDone>(ev[0]), c.result);
        const auto& drawn = std::get<TileDrawn>(ev[1]);
        EXPECT_EQ(drawn.chair, c.gang.chair);
        EXPECT_TRUE(drawn.fromBack);
        EXPECT_EQ(drawn.tile, deal.wall.back());
        EXPECT_EQ(drawn.wallLeft, wallBefore - 1);
        EXPECT_EQ(drawn.mask, op::kWin);  // the replacement completes the hand
        EXPECT_EQ(hand.gangCount(), 1);
        // Read from chair 0's scene: melds are on show to other chairs, even the concealed gang's
        // entry.
        EXPECT_EQ(hand.playScene(0).weaves[c.gang.chair], (std::vector<Weave>{c.weave}));

        ASSERT_EQ(hand.operate(c.gang.chair, op::kWin, drawn.tile, true), Refusal::None);
        ASSERT_TRUE(hand.result());
        const HandResult& r = *hand.result();
        EXPECT_EQ(r.winner, c.gang.chair);
        EXPECT_EQ(r.winKind[c.gang.chair], win::kSelfDraw);
        EXPECT_EQ(r.exposedGangScore, c.exposed);
        EXPECT_EQ(r.concealedGangScore, c.concealed);
        // Each loser pays 5 for the self-drawn win, so the winner gets 15.
        SeatScores winScore{-5, -5, -5, -5};
        winScore[c.gang.chair] = 15;
        EXPECT_EQ(r.winScore, winScore);
        for (Chair s = 0; s < kChairs; ++s) {
            // In the exposed row the winner ends on 6 + 15 = 21 and the others on -2 - 5 = -7
            // each, which sums to zero. In the concealed row it is 27 against -9 each.
            EXPECT_EQ(r.handScore[s], c.exposed[s] + c.concealed[s] + winScore[s]);
        }
        const std::string record = hand.replay().playRecord;
        EXPECT_TRUE(record.ends_with(c.replayEnd)) << record;
    }
}

// The same tiles are played under both rules. The replacement completes the hand each time, but
// with hard ci the engine makes no offer.
TEST(ServerGameSelfDraw, OfferedInSoftCiOnlyAndItsTileComesLast) {
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard ci" : "soft ci");
        HandRule rule = kRule;
        rule.hardCi = hard;
        HandEngine hand = startHandFor(exposedGangScript(), rule);
        run(hand, {play(0, "7z"), act(2, op::kGang, "7z")});
        const PlayScene scene = hand.playScene(2);
        EXPECT_EQ(scene.pendingMask, hard ? 0 : op::kWin);
        EXPECT_EQ(scene.justDrawn, tile("1p"));
        const Refusal r = hand.operate(2, op::kWin, tile("1p"), true);
        if (hard) {
            // The claim is refused for want of an offer and the hand goes on.
            EXPECT_EQ(r, Refusal::NotOffered);
            EXPECT_FALSE(hand.ended());
            continue;
        }
        ASSERT_EQ(r, Refusal::None);
        const auto ev = hand.takeEvents();
        EXPECT_EQ(names(ev), (std::vector<std::string>{"OperationDone", "HandEnded"}));
        // A self-drawn win has no supplier, hence kNoChair, while a gang made from his own tiles
        // names the maker.
        EXPECT_EQ(std::get<OperationDone>(ev[0]), (OperationDone{2, kNoChair, op::kWin, tile("1p")}));
        const HandResult& r2 = std::get<HandEnded>(ev[1]).result;
        EXPECT_EQ(r2.winningTile, tile("1p"));
        // Only 11 tiles are listed, since the gang stands for the other three; the winning 1p is
        // at the end.
        EXPECT_EQ(r2.tiles[2], tiles("123456789m1p1p"));
    }
}

TEST(ServerGameSelfDraw, BankerMayWinWithHisDealtTiles) {
    HandEngine hand = startHandFor(selfDrawAtStartScript(2));
    const auto ev = hand.takeEvents();
    // The start event itself carries the offer, with the fourteenth tile as the winning one.
    EXPECT_EQ(offerIn(ev, 2), (OfferSeen{op::kWin, tile("5z"), 0, 0}));
    ASSERT_EQ(hand.operate(2, op::kWin, tile("5z"), true), Refusal::None);
    EXPECT_EQ(hand.result()->winKind[2], win::kSelfDraw);
    EXPECT_EQ(hand.result()->winScore, (SeatScores{-5, -5, 15, -5}));
}

TEST(ServerGameSelfDraw, DeclinedByPlayingATile) {
    HandEngine hand = startHandFor(selfDrawAtStartScript(0));
    hand.takeEvents();
    // There is no pass on one's own turn: playing a tile gives up the win, and the turn moves on
    // to chair 1.
    ASSERT_EQ(hand.playTile(0, tile("5z")), Refusal::None);
    EXPECT_FALSE(hand.ended());
    EXPECT_EQ(hand.current(), 1);
}

TEST(ServerGameClaims, WinBeatsPengWhicheverAnswersFirst) {
    // Both orders are tried because the engine must rank the claims, not take the first to arrive.
    for (bool pengFirst : {true, false}) {
        SCOPED_TRACE(pengFirst ? "peng answered first" : "win answered first");
        HandEngine hand = startHandFor(winOverPengScript());
        hand.takeEvents();
        ASSERT_EQ(hand.playTile(0, tile("5p")), Refusal::None);
        const auto offers = hand.takeEvents();
        EXPECT_EQ(offerIn(offers, 1), (OfferSeen{op::kPeng, tile("5p"), 0, 0}));
        EXPECT_EQ(offerIn(offers, 2), (OfferSeen{op::kWin, tile("5p"), extra::kPiCi, 0}));

        const Act peng = act(1, op::kPeng, "5p");
        const Act winClaim = act(2, op::kWin, "5p", true);
        const Act& first = pengFirst ? peng : winClaim;
        const Act& second = pengFirst ? winClaim : peng;
        ASSERT_EQ(hand.operate(first.chair, first.code, first.tile, first.fromWin), Refusal::None);
        // This holds for the win too: though nothing here can beat it, it is not carried out
        // before chair 1 has answered.
        EXPECT_TRUE(hand.takeEvents().empty());  // waits for the other answer
        EXPECT_EQ(hand.phase(), HandPhase::AwaitClaims);
        ASSERT_EQ(hand.operate(second.chair, second.code, second.tile, second.fromWin), Refusal::None);
        ASSERT_TRUE(hand.ended());
        EXPECT_EQ(hand.result()->winner, 2);
        // The losing peng leaves no trace, so chair 1 has no meld.
        EXPECT_TRUE(hand.playScene(1).weaves[1].empty());
    }
}

TEST(ServerGameClaims, PengGoesThroughWhenTheWinIsPassed) {
    HandEngine hand = startHandFor(winOverPengScript());
    // The pass comes first, yet the lower claim still has to be made; the offer to chair 1 stays
    // open until he answers.
    run(hand, {play(0, "5p"), act(2, op::kPass, "5p"), act(1, op::kPeng, "5p")});
    EXPECT_EQ(hand.current(), 1);
    EXPECT_EQ(hand.playScene(1).weaves[1].size(), 1u);
}

TEST(ServerGameClaims, EqualClaimsGoToTheFirstChairAfterTheDiscarder) {
    struct Case {
        Chair banker;
        std::array<Chair, 2> waiters;
        Chair winner;
    };
    // Chairs are counted upwards from the discarder and wrap after 3. With chair 1 discarding,
    // chair 3 is two seats away and chair 0 three, so 3 wins although 0 is the lower number.
    const Case cases[] = {{0, {1, 3}, 1}, {2, {3, 1}, 3}, {1, {0, 3}, 3}, {1, {3, 0}, 3}};
    for (const Case& c : cases) {
        for (bool laterFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "banker " << c.banker << " winner " << c.winner);
            HandEngine hand = startHandFor(tieScript(c.banker, c.waiters));
            hand.takeEvents();
            ASSERT_EQ(hand.playTile(c.banker, tile("5p")), Refusal::None);
            // Swapping the order of the answers must not change the winner.
            std::array<Chair, 2> order = c.waiters;
            if (laterFirst) std::swap(order[0], order[1]);
            for (Chair w : order) ASSERT_EQ(hand.operate(w, op::kWin, tile("5p"), true), Refusal::None);
            ASSERT_TRUE(hand.ended());
            EXPECT_EQ(hand.result()->winner, c.winner);
            EXPECT_EQ(hand.result()->discarder, c.banker);
        }
    }
}

TEST(ServerGameClaims, AllPassedMeansTheNextChairDraws) {
    HandEngine hand = startHandFor(winOverPengScript());
    run(hand, {play(0, "5p"), act(1, op::kPass, "5p")});
    // One pass is not enough while chair 2 has yet to answer.
    EXPECT_EQ(hand.phase(), HandPhase::AwaitClaims);
    const auto ev = run(hand, {act(2, op::kPass, "5p")});
    ASSERT_EQ(names(ev), (std::vector<std::string>{"TileDrawn"}));
    EXPECT_EQ(std::get<TileDrawn>(ev[0]).chair, 1);
    // Nobody took the tile, so it stays among chair 0's discards, unlike after a peng.
    EXPECT_EQ(hand.playScene(0).discards[0], tiles("5p"));
}

// The phase starts when the wall is down to 9 tiles with no gang made, 8 after one and 7 after
// two.
TEST(ServerGameBaoCi, AnnouncedAtNineEightOrSevenTilesByTheGangsMade) {
    struct Case {
        const char* bankerHand;
        const char* fourteenth;
        std::vector<Act> gangs;
        int threshold;
    };
    const Case cases[] = {
        {"147m258p369s1234z", "5z", {}, 9},
        {"5555z123456789m", "1p", {act(0, op::kGang, "5z")}, 8},
        {"5555z6666z12345m", "1p", {act(0, op::kGang, "5z"), act(0, op::kGang, "6z")}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        // Starts from a script that ends in a draw, so the hand lasts long enough, and replaces
        // only the banker's tiles and the ci tile.
        Script s = drawnScript(0);
        s.hands[0] = c.bankerHand;
        s.fourteenth = c.fourteenth;
        s.ci = "9s";
        HandEngine hand = startHandFor(s);
        hand.takeEvents();
        run(hand, c.gangs);
        // Gangs lower the threshold but do not start the phase while the wall is still long.
        EXPECT_FALSE(hand.baoCiPhase());
        // Play stops at the announcement, which makes it the last event in the list and the draw
        // that caused it the one before.
        std::vector<Event> ev =
            playOn(hand, 400, [](const Event& e) { return std::holds_alternative<BaoCiStarted>(e); });
        ASSERT_FALSE(ev.empty());
        ASSERT_TRUE(std::holds_alternative<BaoCiStarted>(ev.back()));
        EXPECT_EQ(std::get<BaoCiStarted>(ev.back()).wallLeft, c.threshold);
        ASSERT_TRUE(std::holds_alternative<TileDrawn>(ev[ev.size() - 2]));  // right after the draw
        EXPECT_EQ(std::get<TileDrawn>(ev[ev.size() - 2]).wallLeft, c.threshold);
        EXPECT_TRUE(hand.baoCiPhase());
        // Announced once only.
        const auto rest = playOut(hand);
        EXPECT_TRUE(only<BaoCiStarted>(rest).empty());
    }
}

// Two gangs leave the threshold at 7; a third one made with 8 tiles in the wall raises it to 8, and
// the phase starts with that gang, before its replacement draw takes the wall to 7.
TEST(ServerGameBaoCi, AThirdGangAtEightTilesStartsThePhaseBeforeItsReplacement) {
    struct Case {
        const char* name;
        // In the concealed row chair 0 holds three 7z and draws the fourth. In the exposed row
        // chair 1 holds the three, and chair 0 draws the last one and plays it.
        std::array<std::string, kChairs> hands;
        std::vector<Act> thirdGang;  // once chair 0 has drawn the last 7z, leaving 8 tiles
        Chair maker;
    };
    const Case cases[] = {
        {"concealed",
         {"5555z6666z777z12m", std::string(kQuiet[1]), std::string(kQuiet[2]), std::string(kQuiet[3])},
         {act(0, op::kGang, "7z")},
         0},
        {"exposed",
         {"5555z6666z12358m", "777z258m369p147s9s", std::string(kQuiet[2]), std::string(kQuiet[3])},
         {play(0, "7z"), act(1, op::kGang, "7z")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.hands = c.hands;
        s.fourteenth = "3m";
        s.ci = "9p";
        s.draws.assign(71, 0);  // 82 in the wall, two replacements, then the 72nd draw is chair 0's
        // The two replacements leave 80 tiles and 72 draws leave 8. Chair 1 draws first, so every
        // fourth draw is chair 0's, and 72 = 4 * 18.
        s.draws.push_back(tile("7z"));
        HandEngine hand = startHandFor(s);
        hand.takeEvents();
        // Both gangs are made before the first discard, so that the count of ordinary draws is not
        // disturbed.
        run(hand, {act(0, op::kGang, "5z"), act(0, op::kGang, "6z")});
        ASSERT_EQ(hand.gangCount(), 2);
        // Stops on chair 0's draw with 8 tiles left, before he acts on it.
        const auto before = playOn(hand, 400, [](const Event& e) {
            const TileDrawn* d = std::get_if<TileDrawn>(&e);
            return d && d->chair == 0 && d->wallLeft == 8;
        });
        ASSERT_EQ(hand.wallLeft(), 8);
        // With two gangs the threshold is 7, so at 8 tiles nothing may have started yet.
        EXPECT_TRUE(only<BaoCiStarted>(before).empty());
        ASSERT_FALSE(hand.baoCiPhase());

        const auto ev = run(hand, c.thirdGang);
        // The order matters: the phase is announced between the gang and its replacement, still
        // counting 8 tiles.
        ASSERT_EQ(names(ev), (std::vector<std::string>{"OperationDone", "BaoCiStarted", "TileDrawn"}));
        EXPECT_EQ(std::get<BaoCiStarted>(ev[1]).wallLeft, 8);
        EXPECT_EQ(std::get<TileDrawn>(ev[2]).chair, c.maker);
        EXPECT_EQ(std::get<TileDrawn>(ev[2]).wallLeft, 7);
        EXPECT_TRUE(hand.baoCiPhase());
        // The replacement brings the wall to 7 and more draws follow, but the phase is not
        // announced again.
        EXPECT_TRUE(only<BaoCiStarted>(playOut(hand)).empty());
    }
}

// The same concealed gang pays its maker 12 when the hand is won; a drawn hand cancels it.
TEST(ServerGameDrawnHand, ScoresNothingEvenAfterAGang) {
    HandEngine hand = startHandFor(concealedGangScript(0, ""));
    run(hand, {act(0, op::kGang, "5z")});
    const auto ev = playOut(hand);
    ASSERT_TRUE(hand.ended());
    const auto ended = only<HandEnded>(ev);
    ASSERT_EQ(ended.size(), 1u);
    const HandResult& r = ended[0].result;
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(r.winner, kNoChair);
    EXPECT_EQ(r.winningTile, 0);
    EXPECT_EQ(r.winKind, (std::array<std::uint32_t, kChairs>{}));
    for (const SeatScores* s : {&r.exposedGangScore, &r.concealedGangScore, &r.winScore, &r.handScore}) {
        EXPECT_EQ(*s, SeatScores{});
    }
    // The hand is drawn only when the wall is empty, to the last tile.
    EXPECT_EQ(hand.wallLeft(), 0);
    EXPECT_EQ(hand.replay().playRecord.substr(hand.replay().playRecord.size() - 4), "N00,");
}

// A refused action leaves the hand exactly as it was and sends nothing.
struct Snapshot {
    HandPhase phase;
    std::array<PlayScene, kChairs> scenes;
    std::string record;
    // Compares every member, so one changed field in any of the four scenes counts as a change.
    bool operator==(const Snapshot&) const = default;
};

// Takes the scene of all four chairs, because each one shows only its viewer's own concealed tiles
// and offers.
Snapshot snapshot(const HandEngine& hand) {
    Snapshot s{hand.phase(), {}, hand.replay().playRecord};
    for (Chair c = 0; c < kChairs; ++c) s.scenes[c] = hand.playScene(c);
    return s;
}

// Tries one action that must fail and compares the hand before and after. The caller has to drain
// the events first, or older ones still in the queue would look like output of the refused action.
void expectRefused(HandEngine& hand, const Act& a, Refusal expected) {
    const Snapshot before = snapshot(hand);
    const Refusal r =
        a.isPlay ? hand.playTile(a.chair, a.tile) : hand.operate(a.chair, a.code, a.tile, a.fromWin);
    EXPECT_EQ(r, expected) << "chair " << a.chair << " code " << a.code << " tile " << std::hex
                           << int(a.tile);
    EXPECT_TRUE(hand.takeEvents().empty());
    EXPECT_TRUE(snapshot(hand) == before);
}

TEST(ServerGameIllegalActions, RefusedWithAReasonAndNoChange) {
    HandEngine notStarted(kRule, 0);
    expectRefused(notStarted, play(0, "5z"), Refusal::HandNotRunning);

    HandEngine hand = startHandFor(winOverPengScript());
    // Empties the queue of the start events, as expectRefused needs.
    hand.takeEvents();
    // The banker's turn.
    const std::pair<Act, Refusal> ownTurn[] = {
        {play(1, "2m"), Refusal::NotYourTurn},
        {play(0, "1p"), Refusal::TileNotHeld},
        {Act{true, 0, 0x39, 0, false}, Refusal::TileNotHeld},
        {play(4, "5z"), Refusal::BadChair},
        {act(0, op::kPeng, "5z"), Refusal::NotOffered},
        {act(0, op::kGang, "5z"), Refusal::NotOffered},
        {act(0, op::kWin, "5z", true), Refusal::NotOffered},
        {act(0, op::kCi, "5z"), Refusal::UnknownOperation},
        {act(1, op::kPass, "5z"), Refusal::NotYourTurn},
    };
    // Each refusal leaves the hand untouched, so one hand can serve the whole table.
    for (const auto& [a, r] : ownTurn) expectRefused(hand, a, r);

    // Chair 0 played 5p: chair 1 may peng, chair 2 may win.
    run(hand, {play(0, "5p")});
    // The reason depends on who acts. Any attempt to play meets the wait for claims; chairs 0 and
    // 3 have no offer to pass on; chairs 1 and 2 may not take what was offered to the other, and
    // chair 1 must name the tile that was played.
    const std::pair<Act, Refusal> claims[] = {
        {play(0, "5z"), Refusal::WaitingForClaims},     {play(1, "5p"), Refusal::WaitingForClaims},
        {act(0, op::kPass, "5p"), Refusal::NotOffered}, {act(3, op::kPass, "5p"), Refusal::NotOffered},
        {act(1, op::kGang, "5p"), Refusal::NotOffered}, {act(1, op::kWin, "5p", true), Refusal::NotOffered},
        {act(2, op::kPeng, "5p"), Refusal::NotOffered}, {act(1, op::kPeng, "4p"), Refusal::WrongTile},
    };
    for (const auto& [a, r] : claims) expectRefused(hand, a, r);
    // Chair 1's peng is held back while chair 2 is undecided, which gives the chance to try a
    // second answer.
    run(hand, {act(1, op::kPeng, "5p")});
    // An answer is final even though it has not been carried out yet.
    expectRefused(hand, act(1, op::kPass, "5p"), Refusal::AlreadyAnswered);

    run(hand, {act(2, op::kWin, "5p", true)});
    ASSERT_TRUE(hand.ended());
    // Once the hand has ended, even the winner can neither play nor pass.
    expectRefused(hand, play(2, "1m"), Refusal::HandNotRunning);
    expectRefused(hand, act(2, op::kPass, "5p"), Refusal::HandNotRunning);
}

}  // namespace
}  // namespace server::game
