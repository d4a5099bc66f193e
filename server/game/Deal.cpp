/*
 * Checks, builds and deals the wall from which a hand is played. A deal comes from a shuffle or
 * from a script, dealProblem tests it, and dealFrom then splits it into hands, ci tile and
 * remaining wall. dealFrom itself checks nothing, so a faulty deal has to be refused beforehand.
 */
#include "server/game/Deal.h"

#include <algorithm>
#include <utility>

namespace server::game {

std::optional<std::string_view> dealProblem(const Deal& deal, bool honours) {
    if (deal.dice[0] > 5 || deal.dice[1] > 5) return "a die is outside 0..5";
    if (static_cast<int>(deal.wall.size()) != tileSetSize(honours)) return "the wall has the wrong size";
    for (Tile t : deal.wall) {
        if (!isValidTile(t, honours)) return "the wall holds a value that is no tile of this rule";
    }
    const TileCounts counts = countTiles(deal.wall);
    // Kinds this rule doesn't use are skipped: the loop above has already refused a wall holding
    // one.
    for (int i = 0; i < kTileKinds; ++i) {
        if (!isValidTile(tileAt(i), honours)) continue;
        if (counts[i] != kCopies) return "the wall does not hold four of every tile";
    }
    return std::nullopt;
}

std::optional<Deal> shuffledDeal(RandomSource& source, bool honours) {
    Deal deal;
    deal.wall = fullTileSet(honours);
    // Position i swaps with one of 0..i, itself included, which keeps every order equally likely
    // if the source is uniform. A failed source gives no deal rather than a half-shuffled one.
    for (std::size_t i = deal.wall.size() - 1; i > 0; --i) {
        const auto j = uniformBelow(source, static_cast<std::uint32_t>(i + 1));
        if (!j) return std::nullopt;
        std::swap(deal.wall[i], deal.wall[*j]);
    }
    for (auto& die : deal.dice) {
        const auto value = uniformBelow(source, 6);
        if (!value) return std::nullopt;
        die = static_cast<std::uint8_t>(*value);
    }
    return deal;
}

Tile Wall::takeFront() {
    if (tiles_.empty()) return 0;
    const Tile t = tiles_.front();
    tiles_.pop_front();
    return t;
}

Tile Wall::takeBack() {
    if (tiles_.empty()) return 0;
    const Tile t = tiles_.back();
    tiles_.pop_back();
    return t;
}

DealtTable dealFrom(const Deal& deal, Chair banker) {
    DealtTable table;
    std::size_t next = 0;
    // A wall that runs short yields 0 instead of reading past its end.
    auto take = [&]() -> Tile { return next < deal.wall.size() ? deal.wall[next++] : Tile{0}; };
    for (int round = 0; round < 4; ++round) {
        // Three rounds of 4 and one of 1 give each hand 13 tiles.
        const int per = round < 3 ? 4 : 1;
        for (int k = 0; k < kChairs; ++k) {
            const Chair c = static_cast<Chair>((banker + k) % kChairs);
            for (int n = 0; n < per; ++n) table.hands[c].push_back(take());
        }
    }
    table.hands[banker].push_back(take());
    table.ciTile = take();
    table.wall =
        Wall(std::vector<Tile>(deal.wall.begin() + static_cast<std::ptrdiff_t>(next), deal.wall.end()));
    return table;
}

std::optional<Deal> ScriptedDeals::nextDeal(bool honours) {
    (void)honours;
    if (next_ >= deals_.size()) return std::nullopt;
    return deals_[next_++];
}

}  // namespace server::game
