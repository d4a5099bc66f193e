/*
 * Checks what each chair is allowed to see of a hand. Scripted hands or events built in place go
 * through viewFor once for each chair, which returns a reduced copy, the full event, or nothing
 * when the chair must not get it. The scene a chair receives as a snapshot is held to the same
 * secrecy.
 */
#include <gtest/gtest.h>

#include "server/game/Events.h"
#include "server/game/HandEngine.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;

// Chair 2 gangs the 7z and draws a replacement that completes his hand, so the full event carries
// a win offer worth hiding.
TEST(ServerGameEventView, OthersSeeADrawAsTileZeroWithoutMask) {
    HandEngine hand = startHandFor(exposedGangScript());
    const auto ev = run(hand, {play(0, "7z"), act(2, op::kGang, "7z")});
    const TileDrawn full = only<TileDrawn>(ev).at(0);
    // Without a real mask and tile in the full event, the checks for zero below would prove
    // nothing.
    ASSERT_EQ(full.mask, op::kWin);
    ASSERT_NE(full.tile, 0);
    for (Chair c = 0; c < kChairs; ++c) {
        const auto view = viewFor(Event{full}, c);
        ASSERT_TRUE(view);
        const TileDrawn& seen = std::get<TileDrawn>(*view);
        if (c == 2) {
            EXPECT_EQ(seen, full);
            continue;
        }
        EXPECT_EQ(seen.chair, 2);
        EXPECT_EQ(seen.tile, 0);
        EXPECT_EQ(seen.mask, 0);
        EXPECT_EQ(seen.extraFlags, 0u);
        EXPECT_EQ(seen.gangCiTile, 0);
        // That the tile came from the far end, and how many are left, is open to everyone.
        EXPECT_TRUE(seen.fromBack);
        EXPECT_EQ(seen.wallLeft, full.wallLeft);
    }
}

TEST(ServerGameEventView, GameStartShowsEachChairOnlyHisOwnTilesAndTheBankerHisOffer) {
    // The banker is chair 1, so a view that always favoured chair 0 would fail.
    HandEngine hand = startHandFor(anCiScript(1));
    const GameStarted full = only<GameStarted>(hand.takeEvents()).at(0);
    ASSERT_NE(full.mask, 0);
    for (Chair c = 0; c < kChairs; ++c) {
        const GameStarted seen = std::get<GameStarted>(*viewFor(Event{full}, c));
        for (Chair other = 0; other < kChairs; ++other) {
            EXPECT_EQ(seen.hands[other].empty(), other != c) << "viewer " << c << " hand " << other;
        }
        EXPECT_EQ(seen.hands[c], full.hands[c]);
        EXPECT_EQ(seen.mask, c == 1 ? full.mask : 0);
        EXPECT_EQ(seen.gangCiTile, c == 1 ? full.gangCiTile : 0);
        EXPECT_EQ(seen.ciTile, full.ciTile);
        EXPECT_EQ(seen.dice, full.dice);
    }
}

// Covers three kinds of event: an offer reaches only the chair it is made to, an archive reaches
// no chair, and a played tile reaches all four.
TEST(ServerGameEventView, PrivateAndStoreOnlyEvents) {
    const Event offer = ClaimOffered{2, op::kPeng, 0x37, 0, 0};
    const Event archive = HandArchived{};
    const Event played = TilePlayed{1, 0x37};
    for (Chair c = 0; c < kChairs; ++c) {
        EXPECT_EQ(viewFor(offer, c).has_value(), c == 2);
        EXPECT_FALSE(viewFor(archive, c).has_value());
        EXPECT_TRUE(viewFor(played, c).has_value());
    }
    // Even a public event has no view for kNoChair.
    EXPECT_FALSE(viewFor(played, kNoChair).has_value());
}

TEST(ServerGameEventView, PlaySceneHoldsOnlyTheOwnConcealedTiles) {
    HandEngine hand = startHandFor(pengScript());
    run(hand, {play(0, "7z")});
    const PlayScene s0 = hand.playScene(0);
    const PlayScene s2 = hand.playScene(2);
    EXPECT_EQ(s0.hand, tiles("147m258p369s1234z"));
    EXPECT_EQ(s0.pendingMask, 0);
    EXPECT_EQ(s2.pendingMask, op::kPeng);  // his own offer, not chair 0's
    EXPECT_EQ(s2.pendingTile, tile("7z"));
    // Nobody is on turn while chair 2's offer is unanswered.
    EXPECT_EQ(s0.current, kNoChair);
    EXPECT_EQ(s0.lastPlayChair, 0);
    EXPECT_EQ(s0.lastPlayTile, tile("7z"));
    // Chair 0 began with 14 tiles and played one, so all four chairs hold 13.
    EXPECT_EQ(s0.tileCount, (std::array<int, kChairs>{13, 13, 13, 13}));
    EXPECT_EQ(s0.wallLeft, 82);
    EXPECT_EQ(s0.ciTile, tile("9s"));
}

}  // namespace
}  // namespace server::game
