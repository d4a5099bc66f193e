#pragma once
// What a hand shows: its result, the play scene one chair may see on return, the table between
// hands, and its replay texts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "server/game/Tile.h"

namespace server::game {

struct HandRule {
    bool honours = true;
    bool hardCi = false;  // only ci wins; no self-draw
    int gangBase = 1;     // G
    int ciBase = 1;       // C
    int selfDrawMul = 1;  // Z
};

// A laid-down meld as the scene records carry it.
struct Weave {
    std::uint16_t kind = 0;  // op::kPeng or op::kGang
    Tile tile = 0;
    bool isPublic = true;  // false only for a concealed gang
    Chair provider =
        kNoChair;  // who gave the tile; the maker himself for concealed and added gangs' own tile
    bool operator==(const Weave&) const = default;
};

using SeatScores = std::array<std::int32_t, kChairs>;

struct HandResult {
    bool drawn = false;           // the wall ran out: no winner, no scores
    bool aborted = false;         // ended by a dissolved match: no winner, no scores
    Chair winner = kNoChair;      // also the providing seat and the seat value of the hand-end record
    Chair discarder = kNoChair;   // whose played tile was won on (pi ci, ming ci of an exposed gang)
    Chair baoCiPayer = kNoChair;  // paid the win alone in the bao ci phase
    Tile winningTile = 0;         // the completing tile; the ci tile for gang ci
    std::array<std::uint32_t, kChairs> winKind{};  // non-zero for the winner only
    SeatScores exposedGangScore{};                 // exposed and added gangs, net
    SeatScores concealedGangScore{};
    SeatScores winScore{};
    SeatScores handScore{};  // the sum of the three
    // Concealed tiles per seat, sorted. A self-drawn winner's winning tile comes last; a ci winner's
    // winning tile is left out (the client adds it to a hand whose count leaves 1 mod 3).
    std::array<std::vector<Tile>, kChairs> tiles;
    Tile ciTile = 0;
    bool operator==(const HandResult&) const = default;
};

// Everything a returning player needs to rebuild a running hand, as seen from one chair.
struct PlayScene {
    Chair banker = kNoChair;
    Chair current = kNoChair;  // who must play; none while a played tile waits for claims
    // The chair's own pending offer: after his draw (mask, drawn tile) or on another's played tile.
    std::uint16_t pendingMask = 0;
    Tile pendingTile = 0;
    std::uint32_t extraFlags = 0;
    Tile gangCiTile = 0;
    // Tiles still in the wall. The client shows one less than the wire value, so the wire layer
    // writes wallLeft + 1.
    int wallLeft = 0;
    Chair lastPlayChair = kNoChair;  // the latest played tile while it still lies in the discards
    Tile lastPlayTile = 0;
    std::array<std::vector<Tile>, kChairs> discards;
    std::array<int, kChairs> tileCount{};  // concealed tiles per seat
    std::vector<Tile> hand;                // this chair's concealed tiles, the just-drawn one included
    Tile justDrawn = 0;                    // this chair's drawn tile while it is his turn
    std::array<std::vector<Weave>, kChairs> weaves;
    Tile ciTile = 0;
    bool operator==(const PlayScene&) const = default;
};

// The table between hands (after the hand-end record).
struct EndScene {
    Tile ciTile = 0;
    std::array<std::vector<Tile>, kChairs> discards;
    std::array<std::vector<Weave>, kChairs> weaves;
    int wallLeft = 0;  // as in PlayScene: the wire carries wallLeft + 1
    bool operator==(const EndScene&) const = default;
};

// The stored replay of one hand.
struct ReplayTexts {
    std::string handText;    // the four starting hands of 13 tiles
    std::string playRecord;  // every draw, play, claim and ending in order
};

}  // namespace server::game
