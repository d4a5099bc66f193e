/*
 * Turns short text scripts into complete walls and turns engine events back into values a test can
 * compare. The tile parser feeds both the action builders and buildDeal, which takes the named
 * tiles out of a full set, fills the gaps with what is left and lays everything out in dealing
 * order. Mistakes in a script are reported as test failures while the helper goes on, so one run
 * can show several of them.
 */
#include "tests/server_game/TestSupport.h"

#include <gtest/gtest.h>

namespace server::game::test {

// Numbers within a colour are three apart, so no two can join in a run. Together the four hands
// use up all four copies of 1z to 4z: a script that names one of these honours elsewhere must
// replace a hand.
const std::array<std::string_view, kChairs> kQuiet = {
    "147m258p369s1234z",
    "258m369p147s1234z",
    "369m147p258s1234z",
    "147m369p258s1234z",
};

// Digits wait in `faces` until a colour letter arrives, which then applies to all of them: "19m
// 5p" gives 0x01, 0x09, 0x15. The colour sits in the high four bits, the face in the low four.
std::vector<Tile> tiles(std::string_view text) {
    std::vector<Tile> out;
    std::vector<int> faces;
    for (char ch : text) {
        if (ch >= '1' && ch <= '9') {
            faces.push_back(ch - '0');
            continue;
        }
        int colour = -1;
        if (ch == 'm') colour = 0;
        if (ch == 'p') colour = 1;
        if (ch == 's') colour = 2;
        if (ch == 'z') colour = 3;
        if (colour < 0) continue;  // spaces and other separators
        for (int f : faces) out.push_back(static_cast<Tile>(colour << 4 | f));
        faces.clear();
    }
    EXPECT_TRUE(faces.empty()) << "digits without a colour in " << text;
    return out;
}

Tile tile(std::string_view text) {
    const std::vector<Tile> t = tiles(text);
    EXPECT_EQ(t.size(), 1u) << text;
    // Falls back to tile 0 so that the caller can go on after the failure above.
    return t.empty() ? Tile{0} : t.front();
}

Deal buildDeal(const Script& script) {
    TileCounts left = countTiles(fullTileSet(script.honours));
    // Takes one copy out of the unused set; a fifth copy of a tile finds the count at 0 and is
    // reported instead of driving it negative.
    auto claim = [&](Tile t) {
        const int i = tileIndex(t);
        if (i < 0 || left[i] == 0) {
            ADD_FAILURE() << "script uses tile " << std::hex << int(t) << " more often than the set holds";
            return;
        }
        --left[i];
    };
    std::array<std::vector<Tile>, kChairs> hands;
    for (Chair c = 0; c < kChairs; ++c) {
        hands[c] = tiles(script.hands[c]);
        EXPECT_EQ(hands[c].size(), 13u) << "hand of chair " << c;
        for (Tile t : hands[c]) claim(t);
    }
    const Tile fourteenth = tile(script.fourteenth);
    const Tile ci = tile(script.ci);
    claim(fourteenth);
    claim(ci);
    for (Tile t : script.draws) {
        // A 0 is only a placeholder; its tile is chosen from the filler further down, once all
        // named tiles are claimed.
        if (t != 0) claim(t);
    }
    const std::vector<Tile> tail = tiles(script.tail);
    for (Tile t : tail) claim(t);

    // Interleave kinds: one of every kind left, then again, so neighbours differ.
    std::vector<Tile> filler;
    // A kind with three copies left gives one in each of the first three passes and none in the
    // fourth.
    for (int pass = 0; pass < kCopies; ++pass) {
        for (int i = 0; i < kTileKinds; ++i) {
            if (left[i] > 0) {
                --left[i];
                filler.push_back(tileAt(i));
            }
        }
    }
    std::size_t nextFiller = 0;
    auto fill = [&]() -> Tile { return nextFiller < filler.size() ? filler[nextFiller++] : Tile{0}; };

    Deal deal;
    deal.dice = script.dice;
    std::array<std::size_t, kChairs> used{};
    // Follows the dealing order: three rounds of four tiles and one of a single tile, 4 + 4 + 4 +
    // 1 = 13 per chair, starting at the banker. `used` remembers how far each hand has been laid
    // out.
    for (int round = 0; round < 4; ++round) {
        const int per = round < 3 ? 4 : 1;
        for (int k = 0; k < kChairs; ++k) {
            const Chair c = static_cast<Chair>((script.banker + k) % kChairs);
            for (int n = 0; n < per; ++n) deal.wall.push_back(hands[c][used[c]++]);
        }
    }
    deal.wall.push_back(fourteenth);
    deal.wall.push_back(ci);
    for (Tile t : script.draws) deal.wall.push_back(t != 0 ? t : fill());
    while (nextFiller < filler.size()) deal.wall.push_back(fill());
    // Replacements come from the far end, so the tail is laid in reverse and tail[0] becomes the
    // last tile of the wall.
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) deal.wall.push_back(*it);
    EXPECT_EQ(dealProblem(deal, script.honours), std::nullopt);
    return deal;
}

std::string eventName(const Event& event) {
    // Indexed by the variant's alternative, so the order must follow the declaration of Event. The
    // assertion below catches a missing name but not two swapped ones.
    static const char* const kNames[] = {
        "GameStarted",  "TileDrawn",      "TilePlayed",        "ClaimOffered", "OperationDone",
        "BaoCiStarted", "HandEnded",      "RoomRecordChanged", "GameBegun",    "CountersChanged",
        "ReadyChanged", "OfflineChanged", "VoteChanged",       "MatchEnded",   "HandArchived",
    };
    static_assert(std::size(kNames) == std::variant_size_v<Event>);
    return kNames[event.index()];
}

std::vector<std::string> names(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(eventName(e));
    return out;
}

Act play(Chair chair, std::string_view t) {
    return Act{true, chair, tile(t), 0, false};
}

Act act(Chair chair, std::uint16_t code, std::string_view t, bool fromWin) {
    return Act{false, chair, tile(t), code, fromWin};
}

// A later matching event overwrites an earlier one, and the default value comes back when nothing
// was offered to the chair. A game start counts only for its banker.
OfferSeen offerIn(const std::vector<Event>& events, Chair chair) {
    OfferSeen seen;
    for (const Event& e : events) {
        if (const auto* s = std::get_if<GameStarted>(&e); s && s->banker == chair) {
            seen = {s->mask, s->startTile, s->extraFlags, s->gangCiTile};
        } else if (const auto* d = std::get_if<TileDrawn>(&e); d && d->chair == chair) {
            seen = {d->mask, d->tile, d->extraFlags, d->gangCiTile};
        } else if (const auto* o = std::get_if<ClaimOffered>(&e); o && o->chair == chair) {
            seen = {o->mask, o->tile, o->extraFlags, o->gangCiTile};
        }
    }
    return seen;
}

std::vector<Event> playOut(HandEngine& hand, int maxActions) {
    return playOn(hand, maxActions, [](const Event&) { return false; });
}

}  // namespace server::game::test
