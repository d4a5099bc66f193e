/*
 * Chooses the moves of a bot seat by shanten, the count of useful exchanges a hand is away from
 * being ready: 0 is ready and -1 is complete. onTurn and onClaim first take a gang ci or a win
 * when one is offered, then weigh a gang or peng by the shanten it leaves. Otherwise the turn ends
 * in chooseDiscard and the claim in a pass. The search works on counts per tile kind, and each
 * trial change to them is undone before the next.
 */
#include "server/game/BotPolicy.h"

#include <algorithm>
#include <vector>

namespace server::game {
namespace {

// Kinds 0 to 26 are three suits of nine; from 27 on there are no runs.
constexpr int kHonourFirst = 27;

// Depth-first over the tile kinds: whole melds, pairs and two-tile partial groups.
struct ShantenSearch {
    TileCounts c;
    int laid = 0;
    int best = 8;

    // Each branch takes tiles out, recurses and puts them back, so c is unchanged on return. The
    // index stays on a kind until its count is zero, which lets one kind be split between several
    // groups.
    void run(int i, int melds, int partials, bool pair) {
        while (i < kTileKinds && c[i] == 0) ++i;
        if (i >= kTileKinds) {
            const int m = melds + laid;
            // A hand has room for four groups, so surplus partial ones do not count. Two melds,
            // one partial group and a pair give 8 - 4 - 1 - 1 = 2.
            const int p = std::min(partials, 4 - m);
            best = std::min(best, 8 - 2 * m - p - (pair ? 1 : 0));
            return;
        }
        const bool suit = i < kHonourFirst;
        // Faces run from 0 to 8, so a run may start at 6 at the latest. The limit keeps it from
        // crossing into the next suit.
        const int face = i % 9;
        if (c[i] >= 3) {
            c[i] -= 3;
            run(i, melds + 1, partials, pair);
            c[i] += 3;
        }
        if (suit && face <= 6 && c[i + 1] && c[i + 2]) {
            --c[i], --c[i + 1], --c[i + 2];
            run(i, melds + 1, partials, pair);
            ++c[i], ++c[i + 1], ++c[i + 2];
        }
        if (c[i] >= 2) {
            c[i] -= 2;
            // Two equal tiles serve either as the hand's one pair or as a partial group waiting
            // for a third, and both are tried.
            if (!pair) run(i, melds, partials, true);
            if (melds + laid + partials < 4) run(i, melds, partials + 1, pair);
            c[i] += 2;
        }
        if (melds + laid + partials < 4 && suit) {
            if (face <= 7 && c[i + 1]) {
                --c[i], --c[i + 1];
                run(i, melds, partials + 1, pair);
                ++c[i], ++c[i + 1];
            }
            if (face <= 6 && c[i + 2]) {
                --c[i], --c[i + 2];
                run(i, melds, partials + 1, pair);
                ++c[i], ++c[i + 2];
            }
        }
        // The tile as a loose one.
        --c[i];
        run(i, melds, partials, pair);
        ++c[i];
    }
};

int sevenPairsShanten(const TileCounts& c) {
    int pairs = 0;
    // Four of a kind counts as two pairs here. Seven pairs give -1, like a complete ordinary hand.
    for (uint8_t n : c) pairs += n / 2;
    return 6 - std::min(pairs, 7);
}

TileCounts countsOf(const std::vector<Tile>& tiles) {
    TileCounts c{};
    for (Tile t : tiles)
        if (const int i = tileIndex(t); i >= 0) ++c[i];
    return c;
}

int laidOf(const PlayScene& s, Chair self) {
    return static_cast<int>(s.weaves[self].size());
}

// Copies of each tile kind this seat can see: its own hand, every discard and meld, the ci tile.
TileCounts visibleTiles(const PlayScene& s, const TileCounts& hand) {
    TileCounts seen = hand;
    auto add = [&seen](Tile t, int n) {
        // The cap at 4 keeps the unseen count, 4 - seen, from going negative when a tile is
        // counted twice.
        if (const int i = tileIndex(t); i >= 0) seen[i] = static_cast<uint8_t>(std::min(4, seen[i] + n));
    };
    for (const auto& d : s.discards)
        for (Tile t : d) add(t, 1);
    for (const auto& ws : s.weaves)
        for (const Weave& w : ws) add(w.tile, w.kind == op::kGang ? 4 : 3);
    add(s.ciTile, 1);
    return seen;
}

// Unseen tiles that would bring the hand one exchange closer.
int usefulTiles(TileCounts hand, int laid, const TileCounts& seen) {
    const int now = shanten(hand, laid);
    int useful = 0;
    for (int i = 0; i < kTileKinds; ++i) {
        if (seen[i] >= 4) continue;
        ++hand[i];
        // Each helpful kind adds its unseen copies: with one copy seen it adds 3.
        if (shanten(hand, laid) < now) useful += 4 - seen[i];
        --hand[i];
    }
    return useful;
}

bool sameValue(Tile a, Tile b) {
    return a != 0 && a == b;
}

int edgeRank(Tile t) {
    if (isHonour(t)) return 0;
    const int f = faceOf(t);
    // Lower ranks are discarded first: honours 0, ones and nines 1, twos and eights 3, up to 6 for
    // a five.
    return f == 1 || f == 9 ? 1 : 2 + std::min(f - 1, 9 - f);
}

}  // namespace

int shanten(const TileCounts& concealed, int laidMelds) {
    ShantenSearch s;
    s.c = concealed;
    s.laid = laidMelds;
    s.run(0, 0, 0, false);
    int best = s.best;
    // Seven pairs need the whole hand concealed, so a laid meld rules them out.
    if (laidMelds == 0) best = std::min(best, sevenPairsShanten(concealed));
    return best;
}

Tile BotPolicy::chooseDiscard(const PlayScene& scene, Chair self, bool baoCiPhase) {
    TileCounts hand = countsOf(scene.hand);
    const int laid = laidOf(scene, self);
    const TileCounts seen = visibleTiles(scene, hand);
    struct Candidate {
        Tile tile;
        int shanten, useful;
        bool ciValue;
        int edge;
        uint64_t draw;
    };
    std::vector<Candidate> options;
    for (int i = 0; i < kTileKinds; ++i) {
        if (!hand[i]) continue;
        --hand[i];
        const Tile t = tileAt(i);
        // The random number is drawn once per option and not during the comparison, so the order
        // stays consistent while min_element runs.
        options.push_back({t, shanten(hand, laid), usefulTiles(hand, laid, seen), sameValue(t, scene.ciTile),
                           edgeRank(t), rng_()});
        ++hand[i];
    }
    if (options.empty()) return 0;
    const auto better = [baoCiPhase](const Candidate& a, const Candidate& b) {
        // In the bao ci phase a tile of the ci tile's value is kept whatever it costs.
        if (baoCiPhase && a.ciValue != b.ciValue) return !a.ciValue;
        if (a.shanten != b.shanten) return a.shanten < b.shanten;
        if (a.useful != b.useful) return a.useful > b.useful;
        // Outside the bao ci phase the ci tile's value only breaks ties between equally good
        // discards.
        if (a.ciValue != b.ciValue) return !a.ciValue;
        if (a.edge != b.edge) return a.edge < b.edge;
        return a.draw < b.draw;
    };
    return std::min_element(options.begin(), options.end(), better)->tile;
}

BotAction BotPolicy::onTurn(const PlayScene& scene, Chair self, bool baoCiPhase) {
    if (scene.gangCiTile) return {false, scene.gangCiTile, op::kGang, true};
    if (scene.pendingMask & op::kWin) return {false, scene.pendingTile, op::kWin, false};
    if (scene.pendingMask & op::kGang) {
        const TileCounts hand = countsOf(scene.hand);
        const int laid = laidOf(scene, self);
        // The yardstick is the best shanten reachable by a plain discard, since the hand holds one
        // tile too many at this point.
        int bestNow = 8;
        for (int i = 0; i < kTileKinds; ++i) {
            if (!hand[i]) continue;
            TileCounts h = hand;
            --h[i];
            bestNow = std::min(bestNow, shanten(h, laid));
        }
        for (int i = 0; i < kTileKinds; ++i) {
            const Tile t = tileAt(i);
            // Either all copies are in the hand, or one tile there matches a peng this seat has
            // laid.
            const bool concealed = hand[i] == kCopies;
            bool added = false;
            for (const Weave& w : scene.weaves[self])
                added = added || (w.kind == op::kPeng && w.tile == t && hand[i] > 0);
            if (!concealed && !added) continue;
            TileCounts h = hand;
            h[i] = static_cast<uint8_t>(h[i] - (concealed ? kCopies : 1));
            // A concealed gang lays a new meld; an added one only grows a laid peng.
            if (shanten(h, laid + (concealed ? 1 : 0)) <= bestNow) return {false, t, op::kGang, false};
        }
    }
    return {true, chooseDiscard(scene, self, baoCiPhase), 0, false};
}

BotAction BotPolicy::onClaim(const PlayScene& scene, Chair self) {
    const Tile tile = scene.lastPlayTile;
    if (scene.gangCiTile) return {false, tile, op::kGang, true};
    if ((scene.pendingMask & op::kWin) != 0) return {false, tile, op::kWin, true};
    const TileCounts hand = countsOf(scene.hand);
    const int laid = laidOf(scene, self);
    // The hand as it is without the claimed tile, which is what passing would leave.
    const int now = shanten(hand, laid);
    const int i = tileIndex(tile);
    if (i >= 0 && (scene.pendingMask & op::kGang) && hand[i] >= 3) {
        TileCounts h = hand;
        h[i] = static_cast<uint8_t>(h[i] - 3);
        // A gang is taken even if the hand gets no closer, as long as it gets no further away.
        if (shanten(h, laid + 1) <= now) return {false, tile, op::kGang, false};
    }
    if (i >= 0 && (scene.pendingMask & op::kPeng) && hand[i] >= 2) {
        TileCounts h = hand;
        h[i] = static_cast<uint8_t>(h[i] - 2);
        // A peng must be followed by a discard, so the best one is assumed when judging it.
        int after = 8;
        for (int k = 0; k < kTileKinds; ++k) {
            if (!h[k]) continue;
            --h[k];
            after = std::min(after, shanten(h, laid + 1));
            ++h[k];
        }
        // Unlike a gang, a peng has to bring real progress: with 2 now, only 1 or less will do.
        if (after < now) return {false, tile, op::kPeng, false};
    }
    return {false, tile, op::kPass, false};
}

}  // namespace server::game
