#pragma once
// Request bodies of the room protocol (client -> room server).
//
// Every body is a plain struct with
//     bool decode(const uint8_t* body, size_t len, T& out);   // the server's side
//     void encode(const T& in, std::vector<uint8_t>& out);    // appends the wire bytes
//     std::vector<uint8_t> encode(const T& in);               // the wire bytes (WireCodec.h)
// Fixed bodies carry kSize; decode needs at least kSize bytes, reads exactly kSize and leaves any
// further bytes alone (the exact length rules belong to the dispatcher). Variable bodies carry
// kMinSize / kMaxSize and check their own length fields. decode never reads outside
// [body, body + len) and leaves `out` untouched when it returns false.
//
// Text fields hold raw wire bytes (GBK); conversion is the caller's job. Reserved bytes are named
// fields, so every record round-trips byte for byte; encoders write them as they are (zero by default).
// Command numbers: room/wire/RoomCommands.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "room/wire/RoomCommands.h"
#include "room/wire/WireCodec.h"
#include "room/wire/WireText.h"

namespace room::wire {

// The six values of a room rule, in the server's order (create room body; table user info 16..27).
struct RoomRule {
    static constexpr size_t kSize = 12;
    uint16_t handsPerMatch = 0;       // 0: "%d局"
    uint16_t ciRule = 0;              // 2: 1 hard ci, 0 soft ci
    uint16_t honourRule = 0;          // 4: 1 with honour tiles, other values without
    uint16_t gangBase = 0;            // 6
    uint16_t ciBase = 0;              // 8
    uint16_t selfDrawMultiplier = 0;  // 10
    bool operator==(const RoomRule&) const = default;

    // The values the create screen offers: gang base 1 to 3, ci base 5 to 10, a self-draw
    // multiplier from gang base + 1 to 5.
    static constexpr uint16_t kGangBaseMin = 1, kGangBaseMax = 3;
    static constexpr uint16_t kCiBaseMin = 5, kCiBaseMax = 10;
    static constexpr uint16_t kSelfDrawMax = 5;
    static constexpr uint16_t selfDrawMin(uint16_t gangBase) { return static_cast<uint16_t>(gangBase + 1); }
};

// Main 1, sub 2: logon (40 bytes).
struct LogonRequest {
    static constexpr size_t kSize = 40;
    uint32_t userId = 0;                 // 0
    std::array<uint8_t, 33> password{};  // 4: room password or 32-char MD5 hex digest, zero-terminated
    uint8_t byte37 = LOGON_BYTE37;       // 37: always 22 (meaning unknown)
    uint8_t logonType = LOGON_TYPE;      // 38: 2
    uint8_t reserved39 = 0;              // 39
    bool operator==(const LogonRequest&) const = default;
};
// A logon with `password` (the room password, or the digest) cut to 32 bytes and terminated.
LogonRequest makeLogon(uint32_t userId, std::string_view password);

// Main 1, sub 4: get room (8 bytes).
struct GetRoomRequest {
    static constexpr size_t kSize = 8;
    uint32_t userId = 0;  // 0
    uint32_t roomId = 0;  // 4: 0 when creating a room
    bool operator==(const GetRoomRequest&) const = default;
};

// Main 2, sub 1: sit down (5 + password length + 1 bytes: 6..38).
// Wire: uint16 table at 0, uint16 chair at 2, uint8 L = password length + 1 at 4, L bytes of
// zero-terminated password from 5. The encoder cuts the password to kMaxPassword bytes; the decoder
// requires 1 <= L <= 33 and len == 5 + L, and reads the password up to its first zero byte.
struct SitDownRequest {
    static constexpr size_t kMinSize = 6;
    static constexpr size_t kMaxSize = 38;
    static constexpr size_t kMaxPassword = 32;  // bytes of text; 33 with the terminator
    uint16_t tableId = 0;
    uint16_t chairId = 0;
    std::string password;  // raw bytes, no terminator; empty = no password
    bool operator==(const SitDownRequest&) const = default;
};

// Main 2, sub 3: stand up (empty).
struct StandUpRequest {
    static constexpr size_t kSize = 0;
    bool operator==(const StandUpRequest&) const = default;
};

// Main 100, sub 1: out card (1 byte).
struct OutCardRequest {
    static constexpr size_t kSize = 1;
    uint8_t card = 0;
    bool operator==(const OutCardRequest&) const = default;
};

// Main 100, sub 3: card operate (6 bytes).
struct OperateCardRequest {
    static constexpr size_t kSize = 6;
    uint16_t operateCode = 0;  // 0: WIK_NULL pass, WIK_PENG, WIK_GANG, WIK_HU
    uint8_t card = 0;          // 2
    uint8_t reserved3 = 0;     // 3
    uint16_t fromWin = 0;      // 4: 1 when sent by the win / ci button
    bool operator==(const OperateCardRequest&) const = default;
};

// Main 100, sub 11: voice chat (100 bytes): the uploaded voice file's address, at most 99 bytes.
struct VoiceChatRequest {
    static constexpr size_t kSize = 100;
    std::array<uint8_t, 100> text{};
    bool operator==(const VoiceChatRequest&) const = default;
};
VoiceChatRequest makeVoiceChat(std::string_view address);  // cut to 99 bytes, zero-filled

// Main 100, sub 12: chat (257 bytes), a phrase (phraseId != 0, text all zero) or a free text
// (phraseId 0, at most 254 bytes of text then zeros). Build with makePhraseChat / makeTextChat.
struct ChatRequest {
    static constexpr size_t kSize = 257;
    static constexpr size_t kMaxText = 254;
    uint8_t voiceLanguage = VOICE_DIALECT;  // 0: 0 dialect, 1 Mandarin
    uint8_t phraseId = 0;                   // 1: 0 = free text
    std::array<uint8_t, 255> text{};        // 2
    bool operator==(const ChatRequest&) const = default;
};
ChatRequest makePhraseChat(uint8_t voiceLanguage, uint8_t phraseId);
ChatRequest makeTextChat(uint8_t voiceLanguage, std::string_view text);  // cut to 254 bytes

// Main 100, subs 15, 16, 17, 19 and main 101, sub 2: empty bodies.
struct DissolveTableRequest {
    static constexpr size_t kSize = 0;
    bool operator==(const DissolveTableRequest&) const = default;
};
struct LeaveGameRequest {
    static constexpr size_t kSize = 0;
    bool operator==(const LeaveGameRequest&) const = default;
};
struct DismissRequest {
    static constexpr size_t kSize = 0;
    bool operator==(const DismissRequest&) const = default;
};
struct SingleBureauReadyRequest {
    static constexpr size_t kSize = 0;
    bool operator==(const SingleBureauReadyRequest&) const = default;
};
struct UserReadyRequest {
    static constexpr size_t kSize = 0;
    bool operator==(const UserReadyRequest&) const = default;
};

// Main 100, sub 18: dissolve vote (1 byte).
struct DismissConfirmRequest {
    static constexpr size_t kSize = 1;
    uint8_t agree = 0;  // 1 agree, 0 refuse
    bool operator==(const DismissConfirmRequest&) const = default;
};

// Main 101, sub 1: enter table ok (1 byte, always 1).
struct EnterTableOkRequest {
    static constexpr size_t kSize = 1;
    uint8_t value = 1;
    bool operator==(const EnterTableOkRequest&) const = default;
};

// Main 106, sub 216: create room (12 bytes, hands per match first).
struct CreateRoomRequest {
    static constexpr size_t kSize = RoomRule::kSize;
    RoomRule rule;
    bool operator==(const CreateRoomRequest&) const = default;
};

// Main 106, sub 217: join game (4 bytes).
struct JoinGameRequest {
    static constexpr size_t kSize = 4;
    uint32_t roomNumber = 0;
    bool operator==(const JoinGameRequest&) const = default;
};

#define ROOM_WIRE_DECLARE_CODEC(T)                        \
    bool decode(const uint8_t* body, size_t len, T& out); \
    void encode(const T& in, std::vector<uint8_t>& out);

ROOM_WIRE_DECLARE_CODEC(RoomRule)
ROOM_WIRE_DECLARE_CODEC(LogonRequest)
ROOM_WIRE_DECLARE_CODEC(GetRoomRequest)
ROOM_WIRE_DECLARE_CODEC(SitDownRequest)
ROOM_WIRE_DECLARE_CODEC(StandUpRequest)
ROOM_WIRE_DECLARE_CODEC(OutCardRequest)
ROOM_WIRE_DECLARE_CODEC(OperateCardRequest)
ROOM_WIRE_DECLARE_CODEC(VoiceChatRequest)
ROOM_WIRE_DECLARE_CODEC(ChatRequest)
ROOM_WIRE_DECLARE_CODEC(DissolveTableRequest)
ROOM_WIRE_DECLARE_CODEC(LeaveGameRequest)
ROOM_WIRE_DECLARE_CODEC(DismissRequest)
ROOM_WIRE_DECLARE_CODEC(SingleBureauReadyRequest)
ROOM_WIRE_DECLARE_CODEC(UserReadyRequest)
ROOM_WIRE_DECLARE_CODEC(DismissConfirmRequest)
ROOM_WIRE_DECLARE_CODEC(EnterTableOkRequest)
ROOM_WIRE_DECLARE_CODEC(CreateRoomRequest)
ROOM_WIRE_DECLARE_CODEC(JoinGameRequest)

#undef ROOM_WIRE_DECLARE_CODEC

}  // namespace room::wire
