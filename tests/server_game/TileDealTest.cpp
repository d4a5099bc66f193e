/*
 * Checks the tiles from the full set through shuffling to the dealt table. A deal is judged by
 * dealProblem, which gives nullopt for a good wall, and the shuffle tests rely on that same check.
 * Random sources are swapped to suit the question: seeded ones for repeatable results, the system
 * one for real use, and a failing one for the error path. The dealing test uses an unshuffled set,
 * so each position can be compared with the wall directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "server/game/Deal.h"
#include "server/game/Random.h"
#include "tests/server_game/TestSupport.h"

namespace server::game {
namespace {

using test::tiles;

TEST(ServerGameTileSet, HasFourOfEveryTileOfTheRule) {
    for (bool honours : {true, false}) {
        const std::vector<Tile> set = fullTileSet(honours);
        EXPECT_EQ(static_cast<int>(set.size()), tileSetSize(honours));
        const TileCounts counts = countTiles(set);
        for (int i = 0; i < kTileKinds; ++i) {
            // Indexes 0 to 26 are the three colours of nine; the honours follow. Four copies each
            // give 27 * 4 = 108 tiles, or 34 * 4 = 136 with honours.
            const bool inSet = honours || i < 27;
            EXPECT_EQ(counts[i], inSet ? 4 : 0) << "kind " << i;
        }
    }
}

TEST(ServerGameTileSet, ValidValues) {
    struct Case {
        Tile tile;
        bool withHonours;
        bool withoutHonours;
    };
    // The refused values sit just outside the ranges: 0x0A has face ten, 0x10 face zero, 0x38
    // would be an eighth honour, and 0x41 has a fifth colour. Honours such as 0x31 depend on the
    // rule.
    const Case cases[] = {
        {0x01, true, true},   {0x09, true, true},   {0x29, true, true},  {0x00, false, false},
        {0x0A, false, false}, {0x10, false, false}, {0x31, true, false}, {0x37, true, false},
        {0x38, false, false}, {0x41, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidTile(c.tile, true), c.withHonours) << std::hex << int(c.tile);
        EXPECT_EQ(isValidTile(c.tile, false), c.withoutHonours) << std::hex << int(c.tile);
    }
}

TEST(ServerGameDealCheck, RefusesWallsThatAreNotTheFullSet) {
    // Dice count from zero, so 0 and 5 are the lowest and highest faces accepted and the 6 further
    // down is one too many.
    const Deal good{fullTileSet(true), {0, 5}};
    EXPECT_EQ(dealProblem(good, true), std::nullopt);

    Deal shortWall = good;
    shortWall.wall.pop_back();
    Deal duplicate = good;
    // The wall keeps its 136 tiles, so a check of the length alone would let this through.
    duplicate.wall[0] = duplicate.wall[5];  // five of one tile, three of another
    Deal badDie = good;
    badDie.dice = {6, 0};
    Deal honoursInSmallSet{fullTileSet(false), {}};
    // Here too the length stays right at 108; only the kind of the tile is wrong for the rule.
    honoursInSmallSet.wall[0] = 0x31;
    for (const Deal* d : {&shortWall, &duplicate, &badDie}) EXPECT_NE(dealProblem(*d, true), std::nullopt);
    EXPECT_NE(dealProblem(honoursInSmallSet, false), std::nullopt);
    EXPECT_NE(dealProblem(good, false), std::nullopt);  // 136 tiles for a 108-tile rule
}

TEST(ServerGameShuffle, SeededShufflesAreFullSetsAndRepeatable) {
    for (bool honours : {true, false}) {
        // Equal seeds must give equal walls and dice, while a different seed must give another
        // wall.
        SeededRandom a(42), b(42), c(43);
        const auto da = shuffledDeal(a, honours);
        const auto db = shuffledDeal(b, honours);
        const auto dc = shuffledDeal(c, honours);
        ASSERT_TRUE(da && db && dc);
        EXPECT_EQ(dealProblem(*da, honours), std::nullopt);
        EXPECT_EQ(da->wall, db->wall);
        EXPECT_EQ(da->dice, db->dice);
        EXPECT_NE(da->wall, dc->wall);
        // Rules out a shuffle that leaves the set in its original order.
        EXPECT_NE(da->wall, fullTileSet(honours));
    }
}

TEST(ServerGameShuffle, SystemSourceDealsFullSets) {
    SystemRandom source;
    const auto a = shuffledDeal(source, true);
    const auto b = shuffledDeal(source, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dealProblem(*a, true), std::nullopt);
    EXPECT_NE(a->wall, b->wall);  // equal with probability 1/136!-ish
}

// Stands for a random source that cannot deliver. The failure must reach the caller as an empty
// result, not as a deal built from unfilled bytes.
class FailingSource final : public RandomSource {
  public:
    bool fill(std::uint8_t*, std::size_t) override { return false; }
};

TEST(ServerGameShuffle, BrokenSourceGivesNoDeal) {
    FailingSource source;
    EXPECT_FALSE(shuffledDeal(source, true).has_value());
    EXPECT_EQ(uniformBelow(source, 10), std::nullopt);
}

TEST(ServerGameShuffle, UniformBelowStaysInRangeAndCoversIt) {
    SeededRandom source(7);
    // No number lies below 0, so there is nothing to return.
    EXPECT_EQ(uniformBelow(source, 0), std::nullopt);
    std::array<int, 6> seen{};
    for (int i = 0; i < 600; ++i) {
        const auto v = uniformBelow(source, 6);
        ASSERT_TRUE(v);
        // Has to stop the test, because the value indexes `seen` on the next line.
        ASSERT_LT(*v, 6u);
        ++seen[*v];
    }
    // The fixed seed makes the counts the same on each run, so the wide margin below 100 cannot
    // fail by chance.
    for (int n : seen) EXPECT_GT(n, 60);  // each face about 100 times
}

TEST(ServerGameDealOrder, RoundsOfFourThenOneFromTheBankerThenTheFourteenthAndTheCiTile) {
    Deal deal{fullTileSet(true), {1, 4}};
    const Chair banker = 2;
    // In the first three rounds the chair k places after the banker starts at w[16 * round + 4 *
    // k], with rounds counted from 0. Chair 1 is three places after banker 2, so its second round
    // starts at 16 + 12 = 28.
    const DealtTable t = dealFrom(deal, banker);
    const auto& w = deal.wall;
    // Round one: chairs 2, 3, 0, 1 take four each.
    EXPECT_EQ(std::vector<Tile>(t.hands[2].begin(), t.hands[2].begin() + 4),
              std::vector<Tile>(w.begin(), w.begin() + 4));
    EXPECT_EQ(std::vector<Tile>(t.hands[3].begin(), t.hands[3].begin() + 4),
              std::vector<Tile>(w.begin() + 4, w.begin() + 8));
    EXPECT_EQ(t.hands[1][4], w[28]);   // round two, last chair
    // Three rounds of sixteen use up w[0] to w[47]; the single tiles then run from w[48] for the
    // banker to w[51] for chair 1.
    EXPECT_EQ(t.hands[2][12], w[48]);  // round four: one tile each
    EXPECT_EQ(t.hands[1][12], w[51]);
    EXPECT_EQ(t.hands[2][13], w[52]);  // the banker's 14th
    EXPECT_EQ(t.ciTile, w[53]);
    // The hands take 4 * 13 = 52 tiles, the fourteenth and the ci tile two more, which leaves 82.
    EXPECT_EQ(t.wall.size(), 136 - 54);
    EXPECT_EQ(t.wall.tiles().front(), w[54]);
    EXPECT_EQ(t.wall.tiles().back(), w[135]);
    for (Chair c = 0; c < kChairs; ++c) EXPECT_EQ(t.hands[c].size(), c == banker ? 14u : 13u);
}

TEST(ServerGameTestNotation, ParsesColours) {
    // Spaces are skipped, and the colour of one group does not carry over to the next.
    EXPECT_EQ(tiles("19m 5p 9s 17z"), (std::vector<Tile>{0x01, 0x09, 0x15, 0x29, 0x31, 0x37}));
}

}  // namespace
}  // namespace server::game
