/*
 * Drives HandEngine through scripted hands up to a ci win and checks the offer, the events and the
 * settlement. A Script fixes the deal, run or playOn brings the hand to the offer, and operate or
 * a further act answers it, after which the HandResult is read. The engine's events are drained by
 * takeEvents, so tests that compare event lists first clear away those of the deal. The later
 * tests cover a declined win, a plain win request, and who pays once the bao ci phase has begun.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "server/game/HandEngine.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;

// One win from deal to settlement: the script and prelude lead to the offer, the answer takes it,
// and the remaining fields are what the hand must end with. Scores are listed by chair and add up
// to zero.
struct CiCase {
    const char* name;
    bool hardCi;
    Script script;
    // May be empty, in which case the offer is expected among the events of the deal itself.
    std::vector<Act> prelude;  // ends with the offer
    Chair winner;
    OfferSeen offer;
    Act answer;
    OperationDone result;  // the operation result sent before the hand end
    std::uint32_t kind;
    Tile winningTile;
    // kNoChair when the win did not come from another chair's discard.
    Chair discarder;
    SeatScores exposed;
    SeatScores concealed;
    SeatScores winScore;
    std::vector<Tile> winnerTiles;  // the winning tile left out
    const char* replayEnd;
};

// Builds every win once with soft and once with hard ci. The expected values do not depend on the
// flag, so both rules must settle these hands alike.
std::vector<CiCase> ciCases() {
    const Tile z6 = tile("6z"), z7 = tile("7z"), z5 = tile("5z"), p1 = tile("1p");
    std::vector<CiCase> cases;
    for (bool hard : {false, true}) {
        // Chair 1 wins on the 6z that chair 0 plays. Each of the others pays 3, giving 3 * 3 = 9,
        // and no gang score arises.
        cases.push_back({"pi ci",
                         hard,
                         piCiScript(0, 1),
                         {play(0, "6z")},
                         1,
                         {op::kPeng | op::kWin, z6, extra::kPiCi, 0},
                         act(1, op::kWin, "6z", true),
                         {1, 0, op::kWin, z6},
                         win::kPiCi,
                         z6,
                         0,
                         {},
                         {},
                         {-3, 9, -3, -3},
                         tiles("123456789m11p66z"),
                         "0,S36,0,O36,1,T36,"});
        // The gang is made with the discarded 7z, but the winning tile is the 1p that pairs the
        // one left in hand. Chair 0 counts as discarder for having played the 7z. The gang brings
        // 3 * 2 = 6 apart from the 9 for the win.
        cases.push_back({"ming ci by exposed gang",
                         hard,
                         exposedMingCiScript(0, 2),
                         {play(0, "7z")},
                         2,
                         {op::kPeng | op::kGang | op::kWin, z7, extra::kMingCi, z7},
                         act(2, op::kGang, "7z", true),
                         {2, 0, op::kGang, z7},
                         win::kMingCiExposed,
                         p1,
                         0,
                         {-2, -2, 6, -2},
                         {},
                         {-3, -3, 9, -3},
                         tiles("123456789m1p"),
                         "0,S37,0,O37,2,Q37,"});
        // The fourth 7z is chair 2's own, so the operation names chair 2 on both sides and there
        // is no discarder. The scores match the exposed gang.
        cases.push_back({"ming ci by added gang",
                         hard,
                         addedMingCiScript(),
                         addedGangPrelude(),
                         2,
                         {op::kGang | op::kWin, z7, extra::kMingCi, z7},
                         act(2, op::kGang, "7z", true),
                         {2, 2, op::kGang, z7},
                         win::kMingCiAdded,
                         p1,
                         kNoChair,
                         {-2, -2, 6, -2},
                         {},
                         {-3, -3, 9, -3},
                         tiles("123456789m1p"),
                         "1,O36,2,S37,2,F37,"});
        // The offer comes with the deal, hence no prelude. Its two tiles differ here: 1p is the
        // winning tile and 5z the gang tile, and the answer must name the 5z. Each other chair
        // pays 4 for the concealed gang and 6 for the win.
        cases.push_back({"an ci",
                         hard,
                         anCiScript(0),
                         {},
                         0,
                         {op::kGang | op::kWin, p1, extra::kAnCi, z5},
                         act(0, op::kGang, "5z", true),
                         {0, 0, op::kGang, z5},
                         win::kAnCi,
                         p1,
                         kNoChair,
                         {},
                         {12, -4, -4, -4},
                         {18, -6, -6, -6},
                         tiles("123456789m1p"),
                         "0,S11,0,R35,"});
    }
    return cases;
}

TEST(ServerGameCiWins, OfferedWithTheirFlagsAndScored) {
    for (const CiCase& c : ciCases()) {
        SCOPED_TRACE(testing::Message() << c.name << (c.hardCi ? " (hard ci)" : " (soft ci)"));
        HandRule rule = kRule;
        rule.hardCi = c.hardCi;
        HandEngine hand(rule, c.script.banker);
        ASSERT_EQ(hand.start(buildDeal(c.script)), Refusal::None);
        auto ev = hand.takeEvents();
        // Replaces the deal's events with those of the prelude; without a prelude the deal's
        // events are kept, since the offer is in them.
        if (!c.prelude.empty()) ev = run(hand, c.prelude);
        EXPECT_EQ(offerIn(ev, c.winner), c.offer);
        // The offer must also show in the winner's scene, not only in the event.
        EXPECT_EQ(hand.playScene(c.winner).pendingMask, c.offer.mask);

        ASSERT_EQ(hand.operate(c.answer.chair, c.answer.code, c.answer.tile, c.answer.fromWin),
                  Refusal::None);
        ev = hand.takeEvents();
        // No TileDrawn may stand between the two: a gang that wins ends the hand without an
        // ordinary replacement draw.
        ASSERT_EQ(names(ev), (std::vector<std::string>{"OperationDone", "HandEnded"}));
        EXPECT_EQ(std::get<OperationDone>(ev[0]), c.result);
        const HandResult& r = std::get<HandEnded>(ev[1]).result;
        EXPECT_EQ(r.winner, c.winner);
        // The other chairs stay at zero, so the comparison also fails if a second winner is
        // marked.
        std::array<std::uint32_t, kChairs> kinds{};
        kinds[c.winner] = c.kind;
        EXPECT_EQ(r.winKind, kinds);
        EXPECT_EQ(r.winningTile, c.winningTile);
        EXPECT_EQ(r.discarder, c.discarder);
        EXPECT_EQ(r.baoCiPayer, kNoChair);
        EXPECT_EQ(r.exposedGangScore, c.exposed);
        EXPECT_EQ(r.concealedGangScore, c.concealed);
        EXPECT_EQ(r.winScore, c.winScore);
        EXPECT_EQ(r.tiles[c.winner], c.winnerTiles);
        EXPECT_EQ(r.ciTile, tile(c.script.ci));
        EXPECT_TRUE(hand.replay().playRecord.ends_with(c.replayEnd)) << hand.replay().playRecord;
        // The ci tile went into the winner's hand; nothing was lost or made.
        std::vector<Tile> all = hand.everyTile();
        // Sorted because the engine gathers tiles by where they lie; the comparison then finds any
        // tile missing or doubled.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, fullTileSet(true));
    }
}

TEST(ServerGameCiWins, GangCiDeclinedByAPlainGangDrawsTheReplacement) {
    HandEngine hand = startHandFor(anCiScript(0));
    hand.takeEvents();
    // The same gang on the same offer, but with the last argument false, gives up the win: the
    // hand goes on with a replacement from the back of the wall.
    const auto ev = run(hand, {act(0, op::kGang, "5z", false)});
    ASSERT_EQ(names(ev), (std::vector<std::string>{"OperationDone", "TileDrawn"}));
    EXPECT_TRUE(std::get<TileDrawn>(ev[1]).fromBack);
    EXPECT_FALSE(hand.ended());
}

TEST(ServerGameCiWins, AWinRequestMakesTheGangCiWhenThatIsTheOnlyWin) {
    HandEngine hand = startHandFor(exposedMingCiScript(0, 2));
    // Chair 2 asks for a win on the 7z instead of naming the gang, and the engine settles it as
    // the gang ci.
    run(hand, {play(0, "7z"), act(2, op::kWin, "7z", true)});
    ASSERT_TRUE(hand.ended());
    EXPECT_EQ(hand.result()->winKind[2], win::kMingCiExposed);
}

TEST(ServerGameBaoCi, ThePlayerWhoseTileGivesTheCiPaysThreeSharesAlone) {
    struct Case {
        const char* name;
        Script script;
        Act claim;
        std::uint32_t kind;
        SeatScores exposed;
        SeatScores winScore;
    };
    // The usual three shares of 3 all fall on chair 1, so it loses 9 and chairs 0 and 3 pay
    // nothing for the win.
    const Case cases[] = {
        {"pi ci", baoPiCiScript(0), act(2, op::kWin, "5p", true), win::kPiCi, {}, {0, -9, 9, 0}},
        {"ming ci by exposed gang",
         baoMingCiScript(0),
         act(2, op::kGang, "7z", true),
         win::kMingCiExposed,
         {-2, -2, 6, -2},
         {0, -9, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandEngine hand = startHandFor(c.script);
        hand.takeEvents();
        playOn(hand, 400, [](const Event& e) { return std::holds_alternative<BaoCiStarted>(e); });
        // The play below relies on this exact position, so a script that drifts stops here instead
        // of failing later on a score.
        ASSERT_TRUE(hand.baoCiPhase());
        ASSERT_EQ(hand.current(), 1);
        ASSERT_EQ(hand.wallLeft(), 9);
        // Chair 1 plays the very tile the claim names, which makes it the one who pays.
        ASSERT_EQ(hand.playTile(1, c.claim.tile), Refusal::None);
        ASSERT_EQ(hand.operate(c.claim.chair, c.claim.code, c.claim.tile, c.claim.fromWin), Refusal::None);
        ASSERT_TRUE(hand.ended());
        const HandResult& r = *hand.result();
        EXPECT_EQ(r.winKind[2], c.kind);
        EXPECT_EQ(r.baoCiPayer, 1);
        EXPECT_EQ(r.discarder, 1);
        EXPECT_EQ(r.exposedGangScore, c.exposed);  // the gang itself is paid by all three
        EXPECT_EQ(r.winScore, c.winScore);
    }
}

TEST(ServerGameBaoCi, AnCiIsPaidByAllEvenInThePhase) {
    // Chair 1 draws the fourth 5z at the draw that leaves 9 tiles.
    Script s = drawnScript(0);
    s.fourteenth = "6z";
    s.hands[1] = "555z123456789m1p";
    s.ci = "1p";
    // The 72 entries of 0 fill the places before the 5z, making it draw 73. Chair 0 starts with
    // fourteen tiles, so drawing begins at chair 1, and as 72 is a multiple of 4, draw 73 is chair
    // 1's again.
    s.draws.assign(72, 0);
    s.draws.push_back(tile("5z"));
    HandEngine hand = startHandFor(s);
    hand.takeEvents();
    const auto ev = playOn(hand, 400, [](const Event& e) { return std::holds_alternative<BaoCiStarted>(e); });
    ASSERT_TRUE(hand.baoCiPhase());
    // The offer arrives in the same batch of events as the start of the phase, so the win is
    // already made under the phase's rules.
    EXPECT_EQ(offerIn(ev, 1), (OfferSeen{op::kGang | op::kWin, tile("5z"), extra::kAnCi, tile("5z")}));
    run(hand, {act(1, op::kGang, "5z", true)});
    ASSERT_TRUE(hand.ended());
    EXPECT_EQ(hand.result()->baoCiPayer, kNoChair);
    // Each of the others pays 6, as outside the phase: the fourth 5z was drawn, so no player gave
    // the ci.
    EXPECT_EQ(hand.result()->winScore, (SeatScores{-6, 18, -6, -6}));
}

}  // namespace
}  // namespace server::game
