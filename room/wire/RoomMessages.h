#pragma once
// Server messages of the room protocol (room server -> client), with the user heads and the
// vote status message, and the codec entry points of both
// directions. Including this header gives the whole wire layer.
//
// Conventions (see RoomRequests.h): little-endian; fixed records carry kSize, decode needs at least
// kSize bytes and reads exactly kSize; variable records carry kMinSize and check their own length
// fields; decode never reads outside the body and leaves `out` untouched on failure. Field comments
// give the wire offset. Fields named reservedN / unusedN are the gaps and the fields the client does
// not read; they are kept so that encode(decode(b)) == b. Chairs are 16-bit, INVALID_CHAIR = none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "room/wire/RoomCommands.h"
#include "room/wire/RoomRequests.h"
#include "room/wire/WireText.h"

namespace room::wire {

inline constexpr size_t kSeats = 4;

// ---- Shared sub-records ----------------------------------------------------------------------------

// User-score record (44 bytes): eleven signed 32-bit words.
struct UserScoreRecord {
    static constexpr size_t kSize = 44;
    int32_t score = 0;       // 0
    int32_t gold = 0;        // 4
    int32_t insureGold = 0;  // 8
    int32_t unused12 = 0;    // 12
    int32_t shell = 0;       // 16
    int32_t unused20 = 0;    // 20
    int32_t winCount = 0;    // 24
    int32_t loseCount = 0;   // 28
    int32_t drawCount = 0;   // 32
    int32_t fleeCount = 0;   // 36
    int32_t experience = 0;  // 40
    bool operator==(const UserScoreRecord&) const = default;
};

// Weave item (8 bytes), inside the scene records.
struct WeaveItem {
    static constexpr size_t kSize = 8;
    uint16_t weaveKind = 0;                // 0: WEAVE_PENG, WEAVE_GANG
    uint8_t centerCard = 0;                // 2
    uint8_t publicCard = 0;                // 3: 0 = concealed gang
    uint16_t provideUser = INVALID_CHAIR;  // 4
    uint16_t reserved6 = 0;                // 6
    bool operator==(const WeaveItem&) const = default;
};

// ---- Main 1: logon ---------------------------------------------------------------------------------

// Sub 101: logon error (>= 4 bytes): int32 code, then text to the end of the body.
// decode: the last byte of the body is taken as zero, the text ends at the first zero byte and is
// cut to kMaxText bytes. encode: code, the text cut to kMaxText bytes, one zero byte.
struct LogonError {
    static constexpr size_t kMinSize = 4;
    static constexpr size_t kMaxText = 128;
    int32_t errorCode = 0;  // < 101: fatal; >= 101: the server id to log on to
    std::string text;       // raw GBK, no terminator
    bool operator==(const LogonError&) const = default;
};

// Sub 104: logon info (136 bytes), the user is still seated in another room.
struct LogonInfo {
    static constexpr size_t kSize = 136;
    uint16_t serverId = 0;               // 0
    uint16_t reserved2 = 0;              // 2
    uint32_t unused4 = 0;                // 4
    std::array<uint8_t, 128> unused8{};  // 8
    bool operator==(const LogonInfo&) const = default;
};

// Sub 105: room logon success (8 bytes).
struct RoomLogonSuccess {
    static constexpr size_t kSize = 8;
    uint16_t serverId = 0;   // 0: wServerID
    uint16_t reserved2 = 0;  // 2
    uint32_t roomId = 0;     // 4: dwRoomID, 0 = none
    bool operator==(const RoomLogonSuccess&) const = default;
};

// ---- Main 2: users ---------------------------------------------------------------------------------

// Standard user head (96 bytes).
struct StandardUserHead {
    static constexpr size_t kSize = 96;
    uint16_t faceId = 0;                // 0
    uint16_t reserved2 = 0;             // 2
    uint32_t userId = 0;                // 4
    uint32_t gameId = 0;                // 8
    std::array<uint8_t, 32> account{};  // 12: nickname, GBK, zero-padded
    uint8_t gender = 0;                 // 44
    uint8_t memberLevel = 0;            // 45
    uint16_t tableId = 0;               // 46
    uint16_t chairId = 0;               // 48
    uint16_t userStatus = 0;            // 50
    UserScoreRecord score;              // 52
    bool operator==(const StandardUserHead&) const = default;
};

// Private-room user head (104 bytes); main 2, sub 100 (>= 104).
struct PrivateUserHead {
    static constexpr size_t kSize = 104;
    uint16_t faceId = 0;                // 0
    uint16_t reserved2 = 0;             // 2
    uint32_t userId = 0;                // 4
    uint32_t gameId = 0;                // 8
    std::array<uint8_t, 32> account{};  // 12: nickname, GBK, zero-padded
    uint8_t gender = 0;                 // 44
    uint8_t memberLevel = 0;            // 45
    uint16_t reserved46 = 0;            // 46
    std::array<uint8_t, 4> address{};   // 48: IPv4, first octet first
    uint16_t tableId = 0;               // 52
    uint16_t chairId = 0;               // 54
    uint16_t userStatus = 0;            // 56
    uint16_t reserved58 = 0;            // 58
    UserScoreRecord score;              // 60
    bool operator==(const PrivateUserHead&) const = default;
};

// Sub 101: user status (12 bytes).
struct UserStatus {
    static constexpr size_t kSize = 12;
    uint32_t userId = 0;                 // 0
    uint16_t tableId = 0;                // 4
    uint16_t chairId = 0;                // 6
    uint8_t userStatus = 0;              // 8
    std::array<uint8_t, 3> reserved9{};  // 9
    bool operator==(const UserStatus&) const = default;
};

// Sub 102: user score (52 bytes).
struct UserScore {
    static constexpr size_t kSize = 52;
    uint32_t unused0 = 0;   // 0
    uint32_t userId = 0;    // 4
    UserScoreRecord score;  // 8
    bool operator==(const UserScore&) const = default;
};

// Sub 103: sit failed (257 bytes).
struct SitFailed {
    static constexpr size_t kSize = 257;
    std::array<uint8_t, 256> text{};  // 0: GBK
    uint8_t unused256 = 0;            // 256
    bool operator==(const SitFailed&) const = default;
};

// Sub 118: user props (24 bytes).
struct UserProps {
    static constexpr size_t kSize = 24;
    uint32_t userId = 0;                // 0
    uint16_t roomCardCount = 0;         // 4
    uint16_t reserved6 = 0;             // 6
    std::array<uint32_t, 4> unused8{};  // 8, 12, 16, 20
    bool operator==(const UserProps&) const = default;
};

// ---- Main 3: room configuration --------------------------------------------------------------------

// Sub 100 (>= 16 bytes); the client stores the values at 8 and 12.
struct RoomConfig {
    static constexpr size_t kSize = 16;
    std::array<uint8_t, 8> unused0{};  // 0
    uint32_t value8 = 0;               // 8
    uint16_t value12 = 0;              // 12
    uint16_t reserved14 = 0;           // 14
    bool operator==(const RoomConfig&) const = default;
};

// ---- Main 4: tables --------------------------------------------------------------------------------

// Sub 101: table status (4 bytes).
struct TableStatus {
    static constexpr size_t kSize = 4;
    uint16_t tableId = 0;  // 0
    uint8_t lock = 0;      // 2
    uint8_t status = 0;    // 3: play status
    bool operator==(const TableStatus&) const = default;
};

// One pair of the table status list; the pair's index is the table id.
struct TableStatusPair {
    uint8_t lock = 0;
    uint8_t status = 0;
    bool operator==(const TableStatusPair&) const = default;
};

// Sub 100: table status list (>= 2 bytes): uint16 count N, then N (lock, status) byte pairs.
// decode reads min(N, (len - 2) / 2) pairs; pairs beyond the body are not read. encode writes
// N = tables.size(), cut to kMaxTables so the body fits a packet.
struct TableStatusList {
    static constexpr size_t kMinSize = 2;
    static constexpr size_t kMaxTables = (kMaxBodySize - 2) / 2;
    std::vector<TableStatusPair> tables;
    bool operator==(const TableStatusList&) const = default;
    // Pair i as the 4/101 record (table id i).
    TableStatus at(size_t i) const {
        return TableStatus{static_cast<uint16_t>(i), tables[i].lock, tables[i].status};
    }
};

// ---- Main 10 sub 100 and main 101 sub 300: system / table message ----------------------------------

// uint16 type, uint16 L, L bytes of text; the body is exactly L + 4 bytes with L >= 1.
// decode: the last text byte is taken as zero and the text ends at the first zero byte.
// encode: L = text length + 1 (text cut to kMaxText bytes), the text, one zero byte.
struct SystemMessage {
    static constexpr size_t kMinSize = 5;
    static constexpr size_t kMaxText = kMaxBodySize - 4 - 1;
    uint16_t type = 0;  // SMT_* bits
    std::string text;   // raw GBK, no terminator
    bool operator==(const SystemMessage&) const = default;
};

// ---- Main 11: online counts ------------------------------------------------------------------------

struct OnlineCountEntry {
    static constexpr size_t kSize = 8;
    uint16_t kindId = 0;       // 0
    uint16_t serverId = 0;     // 2
    uint32_t onlineCount = 0;  // 4
    bool operator==(const OnlineCountEntry&) const = default;
};

// Subs 100 and 101: len / 8 entries; decode refuses a length that is not a multiple of 8 (0 is an
// empty list). encode writes at most kMaxEntries.
struct OnlineCountList {
    static constexpr size_t kMinSize = 0;
    static constexpr size_t kMaxEntries = kMaxBodySize / OnlineCountEntry::kSize;
    std::vector<OnlineCountEntry> entries;
    bool operator==(const OnlineCountList&) const = default;
};

// ---- Main 100: game messages -----------------------------------------------------------------------

// Sub 100: game start (40 bytes).
struct GameStart {
    static constexpr size_t kSize = 40;
    uint8_t startCard = 0;                // 0
    uint8_t reserved1 = 0;                // 1
    uint16_t bankerUser = 0;              // 2
    uint16_t unused4 = 0;                 // 4
    uint16_t dice1 = 0;                   // 6: 0..5
    uint16_t dice2 = 0;                   // 8: 0..5
    uint16_t unused10 = 0;                // 10
    uint16_t actionMask = 0;              // 12
    std::array<uint8_t, 14> cardData{};   // 14
    uint8_t ciCard = 0;                   // 28
    std::array<uint8_t, 3> reserved29{};  // 29
    uint32_t extraFlags = 0;              // 32: EXTRA_*
    uint8_t needGangCi = 0;               // 36: gang-ci tile, 0 = none
    std::array<uint8_t, 3> reserved37{};  // 37
    bool operator==(const GameStart&) const = default;
};

// Sub 101: out card (4 bytes).
struct OutCard {
    static constexpr size_t kSize = 4;
    uint16_t outCardUser = 0;  // 0
    uint8_t outCardData = 0;   // 2
    uint8_t reserved3 = 0;     // 3
    bool operator==(const OutCard&) const = default;
};

// Sub 102: send card (16 bytes).
struct SendCard {
    static constexpr size_t kSize = 16;
    uint8_t cardData = 0;                 // 0: drawn tile ("Value"), 0 for the other players
    uint8_t reserved1 = 0;                // 1
    uint16_t actionMask = 0;              // 2: "Mask"
    uint16_t currentUser = 0;             // 4: the drawer
    uint8_t unused6 = 0;                  // 6
    uint8_t reserved7 = 0;                // 7
    uint32_t extraFlags = 0;              // 8
    uint8_t needGangCi = 0;               // 12
    std::array<uint8_t, 3> reserved13{};  // 13
    bool operator==(const SendCard&) const = default;
};

// Sub 103: operate notify (16 bytes).
struct OperateNotify {
    static constexpr size_t kSize = 16;
    uint16_t unused0 = 0;                // 0
    uint16_t actionMask = 0;             // 2
    uint8_t actionCard = 0;              // 4: "CardValue"
    std::array<uint8_t, 3> reserved5{};  // 5
    uint32_t extraFlags = 0;             // 8
    uint16_t unused12 = 0;               // 12
    uint8_t needGangCi = 0;              // 14
    uint8_t reserved15 = 0;              // 15
    bool operator==(const OperateNotify&) const = default;
};

// Sub 104: operate result (8 bytes).
struct OperateResult {
    static constexpr size_t kSize = 8;
    uint16_t operateUser = 0;              // 0
    uint16_t provideUser = INVALID_CHAIR;  // 2
    uint16_t operateCode = 0;              // 4: WIK_PENG, WIK_GANG, WIK_CI, WIK_HU
    uint8_t operateCard = 0;               // 6
    uint8_t reserved7 = 0;                 // 7
    bool operator==(const OperateResult&) const = default;
};

// Sub 105: game end (164 bytes).
struct GameEnd {
    static constexpr size_t kSize = 164;
    uint16_t provideUser = INVALID_CHAIR;                    // 0: INVALID_CHAIR = drawn hand
    uint8_t provideCard = 0;                                 // 2: winning tile
    uint8_t reserved3 = 0;                                   // 3
    std::array<uint32_t, kSeats> chiHuKind{};                // 4: CHK_* per seat
    std::array<uint32_t, kSeats> chiHuRight{};               // 20
    std::array<int32_t, kSeats> gameScore{};                 // 36
    std::array<int32_t, kSeats> mingGangScore{};             // 52
    std::array<int32_t, kSeats> anGangScore{};               // 68
    std::array<int32_t, kSeats> ciHuScore{};                 // 84
    std::array<uint8_t, kSeats> cardCount{};                 // 100
    std::array<std::array<uint8_t, 14>, kSeats> cardData{};  // 104
    uint16_t seatValue = INVALID_CHAIR;                      // 160
    uint8_t unused162 = 0;                                   // 162
    uint8_t ciCard = 0;                                      // 163
    bool operator==(const GameEnd&) const = default;
};

// Sub 109: user chat (>= 260 bytes): the chat request with the sender seat in front.
struct UserChat {
    static constexpr size_t kSize = 260;
    uint16_t chairId = 0;             // 0
    uint8_t voiceLanguage = 0;        // 2
    uint8_t phraseId = 0;             // 3: 0 = free text
    std::array<uint8_t, 255> text{};  // 4
    uint8_t reserved259 = 0;          // 259
    bool operator==(const UserChat&) const = default;
};

// Sub 110: single-bureau ready (4 bytes): one flag per seat.
struct SingleBureauReady {
    static constexpr size_t kSize = 4;
    std::array<uint8_t, kSeats> ready{};
    bool operator==(const SingleBureauReady&) const = default;
};

// Sub 111: table user info (140 bytes), the private room's state.
// Match counters per seat: 0 unknown, 1 total score, 2 ming ci, 3 an ci, 4 pi ci, 5 self-draw,
// 6 bao ci.
using MatchCounters = std::array<std::array<uint32_t, 7>, kSeats>;
struct TableUserInfo {
    static constexpr size_t kSize = 140;
    uint32_t roomNumber = 0;   // 0
    uint32_t ownerUserId = 0;  // 4
    uint32_t countdown = 0;    // 8: seconds, 0 = none
    uint16_t handsPlayed = 0;  // 12
    uint8_t roomEnded = 0;     // 14
    uint8_t reserved15 = 0;    // 15
    RoomRule rule;             // 16..27
    MatchCounters counters{};  // 28: 28 bytes per seat
    bool operator==(const TableUserInfo&) const = default;
};

// Sub 113: game end info (284 bytes).
struct GameEndInfo {
    static constexpr size_t kSize = 284;
    uint32_t roomNumber = 0;                                 // 0
    uint32_t unused4 = 0;                                    // 4
    uint16_t handsPlayed = 0;                                // 8
    uint16_t unused10 = 0;                                   // 10
    std::array<uint32_t, kSeats> userId{};                   // 12
    std::array<uint32_t, kSeats> gameId{};                   // 28
    MatchCounters counters{};                                // 44
    std::array<std::array<uint8_t, 32>, kSeats> nickname{};  // 156: GBK
    bool operator==(const GameEndInfo&) const = default;
};

// Sub 115: dismiss game info, the vote status (16 bytes).
struct DismissGameInfo {
    static constexpr size_t kSize = 16;
    std::array<uint16_t, kSeats> voteState{};  // 0: VOTE_*
    uint32_t secondsLeft = 0;                  // 8: 0 = leave the countdown unchanged
    uint16_t kind = 0;                         // 12: DISMISS_KIND_*
    uint16_t reserved14 = 0;                   // 14
    bool operator==(const DismissGameInfo&) const = default;
};

// Sub 133: voice chat (>= 102 bytes).
struct VoiceChat {
    static constexpr size_t kSize = 102;
    uint16_t chairId = 0;             // 0
    std::array<uint8_t, 100> text{};  // 2: voice file address
    bool operator==(const VoiceChat&) const = default;
};

// Sub 134: offline info (4 bytes): one flag per seat.
struct OfflineInfo {
    static constexpr size_t kSize = 4;
    std::array<uint8_t, kSeats> offline{};
    bool operator==(const OfflineInfo&) const = default;
};

// ---- Main 101: game frame --------------------------------------------------------------------------

// Sub 100: scene configuration (2 bytes).
struct SceneConfig {
    static constexpr size_t kSize = 2;
    uint8_t gameStatus = 0;   // 0: GAME_STATUS_*
    uint8_t allowLookon = 0;  // 1: != 0 allows watchers
    bool operator==(const SceneConfig&) const = default;
};

// Sub 101, game status 0: free scene (12 bytes).
struct StatusFree {
    static constexpr size_t kSize = 12;
    uint32_t baseValue = 0;              // 0
    uint16_t value4 = 0;                 // 4
    uint16_t value6 = 0;                 // 6
    uint8_t value8 = 0;                  // 8
    std::array<uint8_t, 3> reserved9{};  // 9
    bool operator==(const StatusFree&) const = default;
};

using SeatWeaves = std::array<std::array<WeaveItem, 4>, kSeats>;
using SeatDiscards = std::array<std::array<uint8_t, 55>, kSeats>;

// Sub 101, game status 102: play scene (456 bytes).
struct StatusPlay {
    static constexpr size_t kSize = 456;
    uint32_t baseValue = 0;                                  // 0
    uint16_t bankerUser = 0;                                 // 4
    uint16_t currentUser = 0;                                // 6
    uint8_t actionCard = 0;                                  // 8
    uint8_t reserved9 = 0;                                   // 9
    uint16_t actionMask = 0;                                 // 10
    uint8_t leftCardCount = 0;                               // 12
    uint8_t reserved13 = 0;                                  // 13
    uint16_t unused14 = 0;                                   // 14
    uint16_t unused16 = 0;                                   // 16
    uint16_t outCardUser = INVALID_CHAIR;                    // 18
    uint8_t outCardData = 0;                                 // 20
    std::array<uint8_t, kSeats> discardCount{};              // 21
    SeatDiscards discardCard{};                              // 25
    std::array<uint8_t, kSeats> cardCount{};                 // 245
    std::array<std::array<uint8_t, 14>, kSeats> cardData{};  // 249
    uint8_t sendCardData = 0;                                // 305
    std::array<uint8_t, kSeats> weaveCount{};                // 306
    SeatWeaves weaveItems{};                                 // 310
    uint8_t ciCard = 0;                                      // 438
    std::array<uint8_t, 9> reserved439{};                    // 439
    uint32_t extraFlags = 0;                                 // 448
    uint8_t needGangCi = 0;                                  // 452
    std::array<uint8_t, 3> reserved453{};                    // 453
    bool operator==(const StatusPlay&) const = default;
};

// Sub 101, game status 103: end scene, between two hands (368 bytes).
struct StatusEnd {
    static constexpr size_t kSize = 368;
    uint16_t unused0 = 0;                        // 0
    uint16_t unused2 = 0;                        // 2
    uint32_t baseValue = 0;                      // 4
    uint8_t ciCard = 0;                          // 8
    std::array<uint8_t, kSeats> discardCount{};  // 9
    SeatDiscards discardCard{};                  // 13
    std::array<uint8_t, kSeats> weaveCount{};    // 233
    uint8_t reserved237 = 0;                     // 237
    SeatWeaves weaveItems{};                     // 238
    uint8_t leftCardCount = 0;                   // 366
    uint8_t reserved367 = 0;                     // 367
    bool operator==(const StatusEnd&) const = default;
};

#define ROOM_WIRE_DECLARE_CODEC(T)                        \
    bool decode(const uint8_t* body, size_t len, T& out); \
    void encode(const T& in, std::vector<uint8_t>& out);

ROOM_WIRE_DECLARE_CODEC(UserScoreRecord)
ROOM_WIRE_DECLARE_CODEC(WeaveItem)
ROOM_WIRE_DECLARE_CODEC(LogonError)
ROOM_WIRE_DECLARE_CODEC(LogonInfo)
ROOM_WIRE_DECLARE_CODEC(RoomLogonSuccess)
ROOM_WIRE_DECLARE_CODEC(StandardUserHead)
ROOM_WIRE_DECLARE_CODEC(PrivateUserHead)
ROOM_WIRE_DECLARE_CODEC(UserStatus)
ROOM_WIRE_DECLARE_CODEC(UserScore)
ROOM_WIRE_DECLARE_CODEC(SitFailed)
ROOM_WIRE_DECLARE_CODEC(UserProps)
ROOM_WIRE_DECLARE_CODEC(RoomConfig)
ROOM_WIRE_DECLARE_CODEC(TableStatus)
ROOM_WIRE_DECLARE_CODEC(TableStatusList)
ROOM_WIRE_DECLARE_CODEC(SystemMessage)
ROOM_WIRE_DECLARE_CODEC(OnlineCountEntry)
ROOM_WIRE_DECLARE_CODEC(OnlineCountList)
ROOM_WIRE_DECLARE_CODEC(GameStart)
ROOM_WIRE_DECLARE_CODEC(OutCard)
ROOM_WIRE_DECLARE_CODEC(SendCard)
ROOM_WIRE_DECLARE_CODEC(OperateNotify)
ROOM_WIRE_DECLARE_CODEC(OperateResult)
ROOM_WIRE_DECLARE_CODEC(GameEnd)
ROOM_WIRE_DECLARE_CODEC(UserChat)
ROOM_WIRE_DECLARE_CODEC(SingleBureauReady)
ROOM_WIRE_DECLARE_CODEC(TableUserInfo)
ROOM_WIRE_DECLARE_CODEC(GameEndInfo)
ROOM_WIRE_DECLARE_CODEC(DismissGameInfo)
ROOM_WIRE_DECLARE_CODEC(VoiceChat)
ROOM_WIRE_DECLARE_CODEC(OfflineInfo)
ROOM_WIRE_DECLARE_CODEC(SceneConfig)
ROOM_WIRE_DECLARE_CODEC(StatusFree)
ROOM_WIRE_DECLARE_CODEC(StatusPlay)
ROOM_WIRE_DECLARE_CODEC(StatusEnd)

#undef ROOM_WIRE_DECLARE_CODEC

}  // namespace room::wire
