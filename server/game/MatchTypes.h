#pragma once
// Values of a private room's match: its rule, the per-seat counters, the room record and the
// dissolve vote as the players see them.

#include <array>
#include <cstdint>

#include "server/game/Tile.h"

namespace server::game {

struct MatchRule {
    int hands = 4;        // 4 or 8
    bool hardCi = false;  // true: hard ci (only ci wins), false: soft ci
    bool honours = true;  // play with the honour tiles 0x31..0x37
    int gangBase = 1;     // G
    int ciBase = 1;       // C
    int selfDrawMul = 1;  // Z
};

// The seven match counters of a seat, indexed as on the wire.
namespace counter {
inline constexpr int kUnused = 0;
inline constexpr int kTotal = 1;
inline constexpr int kMingCi = 2;  // both kinds of ming ci
inline constexpr int kAnCi = 3;
inline constexpr int kPiCi = 4;
inline constexpr int kSelfDraw = 5;
inline constexpr int kBaoCi = 6;  // times this seat paid a win alone
inline constexpr int kCount = 7;
}  // namespace counter
using SeatCounters = std::array<std::int32_t, counter::kCount>;

struct RoomRecord {
    MatchRule rule;
    int handsPlayed = 0;  // counts the hand being started
    bool roomEnded = false;
    int countdownSeconds = 0;  // offline countdown, 0 = none
    std::array<SeatCounters, kChairs> counters{};
};

enum class VoteState : std::uint16_t {
    None = 0,
    Asked = 1,
    Agreed = 2,
    Refused = 3,
    Waiting = 4,
    Offline = 5
};
enum class VoteMessage : std::uint16_t { Update = 0, NewRequest = 1, Ended = 2 };

struct VoteStatus {
    std::array<VoteState, kChairs> states{};
    int secondsLeft = 0;
    VoteMessage message = VoteMessage::Update;
};

enum class MatchEnd { None, AllHandsPlayed, Dissolved, OfflineTimeout };

}  // namespace server::game
