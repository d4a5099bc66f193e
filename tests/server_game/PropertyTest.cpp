/*
 * Plays 300 seeded random hands through HandEngine and checks, after the start and after each
 * step, rules that must hold whatever happens: no tile lost or doubled, hand sizes right, hidden
 * tiles hidden, scores adding up to zero. A step is either legalStep, a simple player's move, or
 * probe, an arbitrary action that may be refused. The main loop empties the event queue after each
 * step, and probe relies on that. A final tally makes sure the random play reached claims, wins,
 * draws and refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string_view>

#include "server/game/HandEngine.h"
#include "server/game/Random.h"
#include "tests/server_game/Scenarios.h"

namespace server::game {
namespace {

using namespace test;

// Gives a number from 0 to n - 1, or 0 if the source yields nothing.
std::uint32_t pick(RandomSource& rng, std::uint32_t n) {
    return uniformBelow(rng, n).value_or(0);
}

// What can be seen of a hand from outside: the phase, the scene of each of the four chairs and the
// replay record. The defaulted comparison covers each field, so a field added here is compared
// too.
struct Snapshot {
    HandPhase phase;
    std::array<PlayScene, kChairs> scenes;
    std::string record;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const HandEngine& hand) {
    Snapshot s{hand.phase(), {}, hand.replay().playRecord};
    for (Chair c = 0; c < kChairs; ++c) s.scenes[c] = hand.playScene(c);
    return s;
}

// The tile a simple player lets go: the one with the fewest equal and neighbouring tiles.
Tile leastUseful(const std::vector<Tile>& hand, RandomSource& rng) {
    // Needs a hand that is not empty, as one of its tiles is returned. In 1m 2m 2m 7z the 1m
    // scores 2 for its two neighbours, each 2m scores 3 + 1 = 4 and the 7z scores 0, so the 7z
    // goes.
    const TileCounts counts = countTiles(hand);
    // Higher than any possible score: three more equal tiles and four of each neighbour give 9 + 4
    // + 4 = 17.
    int best = 1000;
    std::vector<Tile> choices;
    for (Tile t : hand) {
        const int i = tileIndex(t);
        int use = 3 * (counts[i] - 1);
        // Indexes below 27 are the three suits of nine; honours have no neighbours.
        if (i < 27) {
            const int face = i % 9;
            // The checks on the face keep a run inside its suit: index 8 and index 9 are adjacent
            // numbers but belong to different suits.
            if (face > 0) use += counts[i - 1];
            if (face < 8) use += counts[i + 1];
        }
        // A better score drops the earlier choices and then passes the equality test below, so the
        // tile that set it is stored as well.
        if (use < best) {
            best = use;
            choices.clear();
        }
        if (use == best) choices.push_back(t);
    }
    return choices[pick(rng, static_cast<std::uint32_t>(choices.size()))];
}

struct Tally {
    int pengs = 0;
    int gangs = 0;
    int wins = 0;
    int ciWins = 0;
    int drawn = 0;
    int refused = 0;
};

// One action a fair player may take now.
void legalStep(HandEngine& hand, RandomSource& rng) {
    // Answers for the lowest chair with an open offer and returns. If others still have one, the
    // next steps deal with them.
    if (hand.phase() == HandPhase::AwaitClaims) {
        for (Chair c = 0; c < kChairs; ++c) {
            const PlayScene s = hand.playScene(c);
            if (s.pendingMask == 0) continue;
            std::uint16_t code = op::kPass;
            Tile t = s.pendingTile;
            bool fromWin = false;
            if ((s.pendingMask & op::kWin) && pick(rng, 10) < 9) {
                // With a gang ci tile set, the win is declared with the gang code, and the flag
                // tells it from an ordinary gang.
                code = s.gangCiTile != 0 ? op::kGang : op::kWin;
                fromWin = true;
            } else if ((s.pendingMask & op::kGang) && pick(rng, 2) == 0) {
                code = op::kGang;
            } else if ((s.pendingMask & op::kPeng) && pick(rng, 2) == 0) {
                code = op::kPeng;
            }
            // A failed ASSERT leaves only this function, so the main loop has to ask for fatal
            // failures after the call.
            ASSERT_EQ(hand.operate(c, code, t, fromWin), Refusal::None);
            return;
        }
        FAIL() << "claims pending but nobody has an offer";
    }
    const Chair c = hand.current();
    const PlayScene s = hand.playScene(c);
    if ((s.pendingMask & op::kWin) && pick(rng, 10) < 9) {
        const bool gangCi = s.gangCiTile != 0;
        // On his own turn the tile sent with a gang ci is the one named by the scene, not the
        // pending one.
        ASSERT_EQ(hand.operate(c, gangCi ? op::kGang : op::kWin, gangCi ? s.gangCiTile : s.pendingTile, true),
                  Refusal::None);
        return;
    }
    if ((s.pendingMask & op::kGang) && pick(rng, 2) == 0) {
        // The mask says that a gang is possible but not with which tile, so the candidates are
        // found here: four equal tiles in hand, or a peng whose fourth tile is in hand.
        const TileCounts counts = countTiles(s.hand);
        std::vector<Tile> candidates;
        for (int i = 0; i < kTileKinds; ++i) {
            if (counts[i] == 4) candidates.push_back(tileAt(i));
        }
        for (const Weave& w : s.weaves[c]) {
            if (w.kind == op::kPeng && counts[tileIndex(w.tile)] > 0) candidates.push_back(w.tile);
        }
        // An offered gang without a candidate would mean that mask and hand disagree.
        ASSERT_FALSE(candidates.empty());
        const Tile g = candidates[pick(rng, static_cast<std::uint32_t>(candidates.size()))];
        ASSERT_EQ(hand.operate(c, op::kGang, g, false), Refusal::None);
        return;
    }
    ASSERT_EQ(hand.playTile(c, leastUseful(s.hand, rng)), Refusal::None);
}

// Any action at all; a refused one must leave everything as it was.
void probe(HandEngine& hand, RandomSource& rng, bool honours, Tally& tally) {
    static constexpr std::uint16_t kCodes[] = {op::kPass, op::kPeng, op::kGang, op::kCi, op::kWin};
    const std::vector<Tile> set = fullTileSet(honours);
    // Chairs run from 0 to 4 on purpose: 4 does not exist and must be refused like any other bad
    // move.
    const Chair chair = static_cast<Chair>(pick(rng, 5));
    const Tile t = set[pick(rng, static_cast<std::uint32_t>(set.size()))];
    const Snapshot before = snapshot(hand);
    const Refusal r = pick(rng, 2) == 0 ? hand.playTile(chair, t)
                                        : hand.operate(chair, kCodes[pick(rng, 5)], t, pick(rng, 2) == 0);
    // An action that happens to be legal simply counts as the step; its events stay queued for the
    // caller to check.
    if (accepted(r)) return;
    ++tally.refused;
    // Holds only because the caller took the earlier events before this step.
    EXPECT_TRUE(hand.takeEvents().empty());
    EXPECT_TRUE(snapshot(hand) == before) << refusalText(r);
}

// For each event and each viewer, checks what viewFor lets through. A draw and the game start
// reach all four chairs, with the tiles of others blanked, while a claim offer reaches the chair
// it was made to and nobody else.
void checkViews(const std::vector<Event>& events) {
    for (const Event& e : events) {
        for (Chair v = 0; v < kChairs; ++v) {
            const std::optional<Event> seen = viewFor(e, v);
            if (const auto* d = std::get_if<TileDrawn>(&e)) {
                const auto& s = std::get<TileDrawn>(*seen);
                if (d->chair != v) {
                    EXPECT_TRUE(s.tile == 0 && s.mask == 0 && s.gangCiTile == 0);
                }
            } else if (std::holds_alternative<GameStarted>(e)) {
                const auto& s = std::get<GameStarted>(*seen);
                for (Chair o = 0; o < kChairs; ++o) {
                    if (o != v) {
                        EXPECT_TRUE(s.hands[o].empty());
                    }
                }
            } else if (const auto* o = std::get_if<ClaimOffered>(&e)) {
                EXPECT_EQ(seen.has_value(), o->chair == v);
            }
        }
    }
}

void checkTable(const HandEngine& hand, bool honours) {
    // Sorted, the tiles from all places must equal the full set, which catches a lost tile as well
    // as a doubled one.
    std::vector<Tile> all = hand.everyTile();
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all, fullTileSet(honours));
    const std::optional<HandResult>& result = hand.result();
    for (Chair c = 0; c < kChairs; ++c) {
        const PlayScene s = hand.playScene(c);
        const bool holdsFourteen = c == hand.current() || (result && result->winner == c);
        // A weave counts as three even when it is a gang, since the fourth tile was made good by a
        // replacement draw. After one gang the player to move has 11 in hand, and 11 + 3 = 14.
        EXPECT_EQ(s.tileCount[c] + 3 * static_cast<int>(s.weaves[c].size()), holdsFourteen ? 14 : 13)
            << "chair " << c;
        EXPECT_EQ(s.wallLeft, hand.wallLeft());
    }
}

// Needs a finished hand, because the result is dereferenced at once.
void checkEnd(const HandEngine& hand) {
    const HandResult& r = *hand.result();
    for (const SeatScores* col : {&r.exposedGangScore, &r.concealedGangScore, &r.winScore, &r.handScore}) {
        EXPECT_EQ(std::accumulate(col->begin(), col->end(), 0), 0);
    }
    for (Chair c = 0; c < kChairs; ++c) {
        EXPECT_EQ(r.handScore[c], r.exposedGangScore[c] + r.concealedGangScore[c] + r.winScore[c]);
        EXPECT_EQ(r.winKind[c] != 0, c == r.winner);
    }
    // A drawn hand pays nothing, not even for gangs made during it.
    if (r.drawn) {
        EXPECT_EQ(r.handScore, SeatScores{});
    }
    const ReplayTexts texts = hand.replay();
    // Four seats of 41 characters: the chair and a comma, then 13 tiles of two digits and a comma
    // each.
    EXPECT_EQ(texts.handText.size(), 164u);
    // Each order takes six characters, such as "2,P37,". The loop below cuts the text by that
    // width, so a broken length must stop the check first.
    ASSERT_EQ(texts.playRecord.size() % 6, 0u);
    for (std::size_t i = 0; i < texts.playRecord.size(); i += 6) {
        const std::string_view order(texts.playRecord.data() + i, 6);
        EXPECT_TRUE(order[0] >= '0' && order[0] <= '3') << order;
        EXPECT_NE(std::string_view("SOPDXAHNQRTF").find(order[2]), std::string_view::npos) << order;
        EXPECT_EQ(order[5], ',');
    }
}

TEST(ServerGameProperty, RandomHandsKeepEveryInvariant) {
    Tally tally;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SeededRandom dealer(seed);
        // The players draw from a generator of their own, so a change in how they choose does not
        // change the deal of a seed.
        SeededRandom players(seed * 1000003 + 7);
        HandRule rule = kRule;
        // Honours, hard ci and banker cycle with periods 3, 2 and 4, so the seeds mix them: seed 6
        // plays without honours, with hard ci and with chair 2 as banker.
        rule.honours = seed % 3 != 0;
        rule.hardCi = seed % 2 == 0;
        const auto deal = shuffledDeal(dealer, rule.honours);
        ASSERT_TRUE(deal);
        HandEngine hand(rule, static_cast<Chair>(seed % kChairs));
        ASSERT_EQ(hand.start(*deal), Refusal::None);
        checkViews(hand.takeEvents());
        checkTable(hand, rule.honours);
        // The limit only stops a hand that never finishes; the assertion after the loop then
        // reports it.
        for (int step = 0; step < 1000 && !hand.ended(); ++step) {
            if (pick(players, 4) == 0) {
                probe(hand, players, rule.honours, tally);
            } else {
                legalStep(hand, players);
            }
            if (testing::Test::HasFatalFailure()) return;
            const std::vector<Event> events = hand.takeEvents();
            for (const OperationDone& d : only<OperationDone>(events)) {
                tally.pengs += d.code == op::kPeng;
                tally.gangs += d.code == op::kGang;
            }
            checkViews(events);
            checkTable(hand, rule.honours);
            if (testing::Test::HasFatalFailure()) return;
        }
        ASSERT_TRUE(hand.ended());
        checkEnd(hand);
        tally.drawn += hand.result()->drawn;
        tally.wins += isChair(hand.result()->winner);
        // The winner is used as an index, which a drawn hand does not have.
        if (isChair(hand.result()->winner))
            tally.ciWins += hand.result()->winKind[hand.result()->winner] != win::kSelfDraw;
    }
    // The bots must have reached the interesting paths for the invariants to mean something.
    EXPECT_GT(tally.pengs, 50);
    EXPECT_GT(tally.gangs, 10);
    EXPECT_GT(tally.wins, 10);
    EXPECT_GT(tally.ciWins, 3);
    EXPECT_GT(tally.drawn, 10);
    EXPECT_GT(tally.refused, 1000);
}

}  // namespace
}  // namespace server::game
