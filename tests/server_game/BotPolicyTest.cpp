// The server's bot seat: the hand-distance count on a table of hands, and its decisions on fixed
// scenes (discard, claims, own-turn offers), which come from the seat's own view and seed only.

#include <gtest/gtest.h>

#include "server/game/BotPolicy.h"
#include "server/game/HandEngine.h"
#include "tests/server_game/TestSupport.h"

namespace server::game::test {
namespace {

TileCounts counts(std::string_view text) {
    return countTiles(tiles(text));
}

struct ShantenCase {
    const char* hand;
    int laid;
    int expected;
};

TEST(BotShanten, CountsTheExchangesToWaiting) {
    const ShantenCase cases[] = {
        {"123m456m789m123p55s", 0, -1},  // four runs and a pair: a win
        {"111m222m333m444m5m", 0, 0},    // waiting on 5m
        {"11m22m33p44p55s66s7z", 0, 0},  // six pairs, waiting for the seventh
        {"1122m3344p5566s77z", 0, -1},   // seven pairs
        {"11112222m3333p44z", 0, -1},    // fours count as two pairs each
        {"123z456z7z147m258p", 0, 6},    // honours never run: nothing connects
        {"13579m13579p135s", 0, 4},      // gaps make partial groups only
        {"123m456m789m5p", 1, 0},        // one meld laid: 10 tiles waiting on 5p
        {"5p", 4, 0},                    // four melds laid, waiting on the pair
        {"55p", 4, -1},
    };
    for (const ShantenCase& c : cases) EXPECT_EQ(shanten(counts(c.hand), c.laid), c.expected) << c.hand;
}

PlayScene turnScene(std::string_view hand, std::string_view ci, std::string_view othersPlayed = "") {
    PlayScene s;
    s.discards[2] = tiles(othersPlayed);
    s.current = 0;
    s.hand = tiles(hand);
    s.tileCount = {int(s.hand.size()), 13, 13, 13};
    s.ciTile = tile(ci);
    s.wallLeft = 60;
    return s;
}

struct DiscardCase {
    const char* name;
    const char* hand;  // 14 tiles on the seat's turn
    const char* ci;
    const char* othersPlayed;
    bool baoCi;
    const char* expected;  // "": any tile but one of the ci tile's value
};

TEST(BotDiscard, PlaysTheTileThatKeepsTheHandClosest) {
    const DiscardCase cases[] = {
        {"LooseHonour", "123m456m789m12p55s7z", "9s", "", false, "7z"},
        {"IsolatedTerminalBeforeMiddle", "123m456m789m12p55s9s", "1z", "", false, "9s"},
        {"TheWinningShapeStays", "111m222m333m444m59p", "1z", "", false, "9p"},
        // The tile that leaves more unseen tiles to wait on goes (three 4z unseen, two 3z).
        {"MoreTilesToWaitOn", "123m456m789m55s3z4z", "3z", "", false, "3z"},
        // As many to wait on either way: the one of the ci tile's value could give a pi ci.
        {"NotTheCiValue", "123m456m789m55s3z4z", "3z", "4z", false, "4z"},
        // Closest to waiting without the ci value, but in the bao ci phase it is kept.
        {"CiValueWhenItHelps", "123m456m789m55s2p66z", "2p", "", false, "2p"},
        {"BaoCiKeepsTheCiValue", "123m456m789m55s2p66z", "2p", "", true, ""},
    };
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(c.name);
        BotPolicy bot(1);
        const BotAction a = bot.onTurn(turnScene(c.hand, c.ci, c.othersPlayed), 0, c.baoCi);
        EXPECT_TRUE(a.play);
        if (*c.expected)
            EXPECT_EQ(a.tile, tile(c.expected));
        else
            EXPECT_NE(a.tile, tile(c.ci));
    }
}

struct ClaimCase {
    const char* name;
    const char* hand;  // 13 tiles
    const char* played;
    std::uint16_t mask;
    std::uint32_t extra;
    std::uint16_t code;  // the answer's code
};

TEST(BotClaim, TakesWinsAndHelpfulPengsAndPassesTheRest) {
    const ClaimCase cases[] = {
        {"PiCiAlways", "123m456m789m12p55s", "3p", op::kWin, extra::kPiCi, op::kWin},
        {"PengThatHelps", "123m456m55p88s19z3z", "5p", op::kPeng, 0, op::kPeng},
        // A peng that breaks a run brings the hand no closer.
        {"PengThatDoesNotHelp", "123m456m789m345p5s", "5p", op::kPeng, 0, op::kPass},
        {"GangOfThreeAlike", "123m456m789m555p1z", "5p", op::kPeng | op::kGang, 0, op::kGang},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayScene s;
        s.hand = tiles(c.hand);
        s.tileCount = {13, 13, 13, 13};
        s.lastPlayChair = 3;
        s.lastPlayTile = tile(c.played);
        s.discards[3] = {s.lastPlayTile};
        s.pendingMask = c.mask;
        s.pendingTile = s.lastPlayTile;
        s.extraFlags = c.extra;
        s.ciTile = tile("3p");
        BotPolicy bot(1);
        const BotAction a = bot.onClaim(s, 0);
        EXPECT_FALSE(a.play);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.tile, s.lastPlayTile) << "an answer names the played tile";
    }
}

TEST(BotTurn, OwnOffersWinsFirstAndTheGangCiFromTheWinButton) {
    BotPolicy bot(1);
    PlayScene s = turnScene("123m456m789m123p55s", "1z");
    s.pendingMask = op::kWin;
    s.pendingTile = tile("5s");
    EXPECT_EQ(bot.onTurn(s, 0, false), (BotAction{false, tile("5s"), op::kWin, false}));
    s.gangCiTile = tile("1m");
    EXPECT_EQ(bot.onTurn(s, 0, false), (BotAction{false, tile("1m"), op::kGang, true}));
    // A concealed gang that costs nothing is made.
    PlayScene g = turnScene("1111m456m789m12p5s", "1z");
    g.pendingMask = op::kGang;
    g.pendingTile = tile("1m");
    EXPECT_EQ(bot.onTurn(g, 0, false), (BotAction{false, tile("1m"), op::kGang, false}));
}

TEST(BotView, DecisionsDependOnTheSeatsViewAndSeedOnly) {
    const PlayScene s = turnScene("13579m2468p135s7z", "5z");
    for (uint64_t seed : {1u, 7u, 99u}) {
        BotPolicy a(seed), b(seed);
        EXPECT_EQ(a.onTurn(s, 0, false), b.onTurn(s, 0, false));
    }
}

// Four bots play whole hands on the engine through their own scenes: every hand ends, and what
// they send is always accepted.
TEST(BotMatch, FourBotsFinishHandsWithEveryMoveAccepted) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        HandRule rule;
        rule.ciBase = 7;
        rule.selfDrawMul = 3;
        HandEngine hand(rule, 0);
        std::mt19937_64 rng(seed);
        std::vector<Tile> wall = fullTileSet(true);
        std::shuffle(wall.begin(), wall.end(), rng);
        Deal deal;
        deal.wall = wall;
        deal.dice = {uint8_t(rng() % 6), uint8_t(rng() % 6)};
        ASSERT_EQ(hand.start(deal), Refusal::None);
        std::array<BotPolicy, kChairs> bots{BotPolicy(seed), BotPolicy(seed + 1), BotPolicy(seed + 2),
                                            BotPolicy(seed + 3)};
        int moves = 0;
        while (!hand.ended() && moves < 1000) {
            ++moves;
            if (hand.phase() == HandPhase::AwaitPlay) {
                const Chair c = hand.current();
                const BotAction a = bots[c].onTurn(hand.playScene(c), c, hand.baoCiPhase());
                const Refusal r =
                    a.play ? hand.playTile(c, a.tile) : hand.operate(c, a.code, a.tile, a.fromWin);
                ASSERT_EQ(r, Refusal::None) << "chair " << c;
            } else {
                bool answered = false;
                for (Chair c = 0; c < kChairs && !answered; ++c) {
                    const PlayScene s = hand.playScene(c);
                    if (!s.pendingMask) continue;
                    const BotAction a = bots[c].onClaim(s, c);
                    const Refusal r = hand.operate(c, a.code, a.tile, a.fromWin);
                    // An answer already given is refused; the next offered chair answers.
                    if (r == Refusal::AlreadyAnswered) continue;
                    ASSERT_EQ(r, Refusal::None) << "chair " << c;
                    answered = true;
                }
                ASSERT_TRUE(answered) << "claims wait but nobody answers";
            }
            hand.takeEvents();
        }
        EXPECT_TRUE(hand.ended());
    }
}

}  // namespace
}  // namespace server::game::test
