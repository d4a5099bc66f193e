#pragma once
// Plain records the store reads and writes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

struct UserRecord {
    uint32_t userId = 0;
    uint32_t gameId = 0;
    std::string nickname;  // UTF-8
    uint8_t gender = 1;
    uint16_t faceId = 1;
    int32_t roomCards = 0;
};

// The six create-room values, in the order the room record carries them.
struct RoomRule {
    uint16_t hands = 4;
    uint16_t ciRule = 0;      // 1 hard ci, 0 soft ci
    uint16_t honourRule = 1;  // 1 with honour tiles
    uint16_t gangBase = 1;
    uint16_t ciBase = 1;
    uint16_t zimoMult = 1;
};

struct RoomRecord {
    int64_t roomId = 0;
    uint32_t number = 0;
    uint16_t serverId = 0;
    uint32_t ownerId = 0;
    RoomRule rule;
    int cardsPaid = 0;
    bool open = true;
};

struct MemberRecord {
    uint32_t userId = 0;
    uint16_t chair = 0;
};

// The seven match counters per chair (index 0 unused).
using Counters = std::array<int32_t, 7>;

struct RoundPlayer {
    uint32_t userId = 0;
    int32_t score = 0;
    int32_t mingGang = 0;
    int32_t anGang = 0;
    int32_t ciScore = 0;
};

struct RoundRecord {
    int64_t matchId = 0;
    int roundNo = 0;  // 1-based
    uint16_t banker = 0;
    uint16_t winner = 0xFFFF;
    uint32_t winKind = 0;
    uint8_t winTile = 0;
    uint8_t ciTile = 0;
    std::string handText;
    std::string playRecord;
    std::array<RoundPlayer, 4> players{};
};

struct MatchPlayer {
    uint32_t userId = 0;
    std::string nickname;
    Counters counters{};  // [1] total, [2] ming ci, [3] an ci, [4] pi ci, [5] self-draw, [6] bao ci
};

struct MatchRecord {
    int64_t matchId = 0;
    int64_t roomId = 0;
    uint32_t roomNumber = 0;
    std::string gameNumber;
    uint32_t ownerId = 0;
    RoomRule rule;
    int handsPlayed = 0;
    std::string endReason;
    std::array<MatchPlayer, 4> players{};
};

}  // namespace store
