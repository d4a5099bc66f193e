#pragma once
// What the engines tell the layer above. Events are produced with everything in them; viewFor()
// cuts one out for a chair so that nobody learns another player's concealed tiles before the
// hand-end record. Events no chair may see (store records) give none for every chair.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "server/game/HandRecords.h"
#include "server/game/MatchTypes.h"
#include "server/game/Tile.h"

namespace server::game {

// Game start (sub 100). hands[c] is chair c's deal; the banker's holds 14 tiles, the 14th last.
// The offer fields belong to the banker.
struct GameStarted {
    Chair banker = kNoChair;
    std::array<std::uint8_t, 2> dice{};
    Tile ciTile = 0;
    std::array<std::vector<Tile>, kChairs> hands;
    std::uint16_t mask = 0;
    Tile startTile = 0;
    std::uint32_t extraFlags = 0;
    Tile gangCiTile = 0;
    int wallLeft = 0;
    bool operator==(const GameStarted&) const = default;
};

// A draw (sub 102). Only the drawer sees tile, mask, extra flags and gang-ci tile.
struct TileDrawn {
    Chair chair = kNoChair;
    Tile tile = 0;
    bool fromBack = false;  // a gang replacement
    std::uint16_t mask = 0;
    std::uint32_t extraFlags = 0;
    Tile gangCiTile = 0;
    int wallLeft = 0;
    bool operator==(const TileDrawn&) const = default;
};

// A played tile (sub 101).
struct TilePlayed {
    Chair chair = kNoChair;
    Tile tile = 0;
    bool operator==(const TilePlayed&) const = default;
};

// A claim offer on another player's played tile (sub 103), for that chair only.
struct ClaimOffered {
    Chair chair = kNoChair;
    std::uint16_t mask = 0;
    Tile tile = 0;
    std::uint32_t extraFlags = 0;
    Tile gangCiTile = 0;
    bool operator==(const ClaimOffered&) const = default;
};

// An operation result (sub 104): peng, gang, or a win's announcement (code op::kWin).
struct OperationDone {
    Chair chair = kNoChair;
    Chair provider = kNoChair;  // the chair itself for its own gangs, none for a self-draw
    std::uint16_t code = 0;
    Tile tile = 0;
    bool operator==(const OperationDone&) const = default;
};

// The bao ci phase begins (sub 117).
struct BaoCiStarted {
    int wallLeft = 0;
    bool operator==(const BaoCiStarted&) const = default;
};

// The hand-end record (sub 105).
struct HandEnded {
    HandResult result;
    bool operator==(const HandEnded&) const = default;
};

// Room record (sub 111).
struct RoomRecordChanged {
    RoomRecord record;
};

// Game begun (sub 116), just before a game start.
struct GameBegun {};

// The counters after a hand or at the match end (sub 113).
struct CountersChanged {
    int handsPlayed = 0;
    std::array<SeatCounters, kChairs> counters{};
};

// Ready flags (sub 110).
struct ReadyChanged {
    std::array<bool, kChairs> ready{};
};

// Offline flags (sub 134).
struct OfflineChanged {
    std::array<bool, kChairs> offline{};
};

// Dissolve vote status (sub 115).
struct VoteChanged {
    VoteStatus status;
};

// The match is over; the totals are final.
struct MatchEnded {
    MatchEnd reason = MatchEnd::None;
    int handsPlayed = 0;
    std::array<SeatCounters, kChairs> counters{};
};

// For the store only: one finished (or aborted) hand with its replay.
struct HandArchived {
    int handNumber = 0;  // 1-based
    Chair banker = kNoChair;
    MatchRule rule;
    HandResult result;
    ReplayTexts replay;
    std::array<std::int32_t, kChairs> totalsAfter{};
};

using Event = std::variant<GameStarted, TileDrawn, TilePlayed, ClaimOffered, OperationDone, BaoCiStarted,
                           HandEnded, RoomRecordChanged, GameBegun, CountersChanged, ReadyChanged,
                           OfflineChanged, VoteChanged, MatchEnded, HandArchived>;

// The event as chair `chair` may see it, or none when it is not for him.
std::optional<Event> viewFor(const Event& event, Chair chair);

}  // namespace server::game
