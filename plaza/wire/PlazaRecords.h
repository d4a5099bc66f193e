#pragma once
// Bodies of the plaza protocol, both directions.
//
// Each record is plain data with
//     bool decode(const uint8_t* body, size_t len, T& out);
//     void encode(const T& in, std::vector<uint8_t>& out);   // appends the wire bytes
//     std::vector<uint8_t> encode(const T& in);              // room/wire/WireCodec.h
// Fixed records carry kSize: decode needs at least kSize bytes and reads exactly kSize. Lists
// must be exact multiples of their record size. decode never reads outside [body, body + len)
// and leaves `out` untouched when it returns false. All multi-byte fields are little-endian.
//
// Text fields hold raw wire bytes (GBK for names); converting is the caller's job. Reserved and
// unread bytes are named fields, so every fixed record round-trips byte for byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plaza/wire/PlazaCommands.h"
#include "room/wire/WireCodec.h"
#include "room/wire/WireText.h"

namespace plaza::wire {

using room::wire::decode;
using room::wire::decodeAs;
using room::wire::encode;

// The largest body either side sends (the framing's limit for a server packet).
inline constexpr size_t kMaxBodySize = 8176;

// ---- Requests (client -> plaza) ---------------------------------------------------------------

// Main 1, sub 6: WeChat logon (40 bytes).
struct WeChatLogonRequest {
    static constexpr size_t kSize = 40;
    uint32_t userId = 0;               // 0
    std::array<uint8_t, 33> secret{};  // 4: the web service's login secret, zero-terminated
    uint8_t byte37 = 1;                // 37
    std::array<uint8_t, 2> reserved38{};
    bool operator==(const WeChatLogonRequest&) const = default;
};
// The secret is cut to 32 bytes.
WeChatLogonRequest makeWeChatLogon(uint32_t userId, std::string_view secret);

// Main 1, sub 1: account (guest) logon (104 bytes).
inline constexpr uint32_t kAccountLogonVersion = 0x00010001;
struct AccountLogonRequest {
    static constexpr size_t kSize = 104;
    uint32_t version = kAccountLogonVersion;  // 0
    std::array<uint8_t, 33> reserved4{};      // 4
    std::array<uint8_t, 32> account{};        // 37: GBK, at most 31 bytes
    std::array<uint8_t, 33> password{};       // 69: the password digest, 32 hex digits
    uint8_t byte102 = 1;                      // 102
    uint8_t reserved103 = 0;                  // 103
    bool operator==(const AccountLogonRequest&) const = default;
};
// The account (GBK bytes) is cut to 31 bytes, the digest to 32.
AccountLogonRequest makeAccountLogon(std::string_view accountGbk, std::string_view digest);

// Main 1, sub 5: guest registration (1 byte, the value 1).
struct RegisterGuestRequest {
    static constexpr size_t kSize = 1;
    uint8_t value = 1;
    bool operator==(const RegisterGuestRequest&) const = default;
};

// Main 4, sub 2: the phone code the player typed (16 bytes, zero-terminated digits).
struct PhoneCodeRequest {
    static constexpr size_t kSize = 16;
    std::array<uint8_t, 16> code{};
    bool operator==(const PhoneCodeRequest&) const = default;
};
PhoneCodeRequest makePhoneCode(std::string_view code);

// ---- Answers (plaza -> client) ----------------------------------------------------------------

// Main 1, sub 100: logon success: 93 fixed bytes, then the site id as zero-terminated text to
// the end of the body.
struct LogonSuccess {
    static constexpr size_t kHeadSize = 93;
    static constexpr size_t kMaxSite = 255;
    uint32_t userId = 0;                 // 0
    uint32_t gameId = 0;                 // 4
    uint16_t faceId = 0;                 // 8
    uint8_t memberLevel = 0;             // 10
    uint8_t unused11 = 0;                // 11
    int32_t gold = 0;                    // 12
    uint32_t unused16 = 0;               // 16
    int32_t insureGold = 0;              // 20: safe-box gold
    int32_t shell = 0;                   // 24: shell points
    std::array<uint8_t, 33> password{};  // 28: what the servers accept from now on, zero-terminated
    std::array<uint8_t, 32> nickname{};  // 61: GBK
    std::string siteId;                  // 93: raw text, no terminator (at most kMaxSite bytes)
    bool operator==(const LogonSuccess&) const = default;
};

// Main 1, sub 101: logon failure: uint32 code, then GBK text whose last byte is a zero (a body of
// exactly 4 bytes carries no text).
struct LogonFailure {
    static constexpr size_t kMinSize = 4;
    static constexpr size_t kMaxText = 1022;
    uint32_t code = 0;
    std::string text;  // raw GBK, no terminator
    bool operator==(const LogonFailure&) const = default;
};

// Main 1, sub 107: phone bound: the number as zero-terminated text (the body may lack the zero).
struct PhoneBound {
    static constexpr size_t kMaxText = 63;
    std::string phone;
    bool operator==(const PhoneBound&) const = default;
};

// Main 1, sub 110: WeChat logon success (48 bytes).
struct WeChatLogonSuccess {
    static constexpr size_t kSize = 48;
    uint32_t userId = 0;                 // 0
    uint32_t gameId = 0;                 // 4
    uint8_t gender = 0;                  // 8
    std::array<uint8_t, 3> unused9{};    // 9
    int32_t roomCards = 0;               // 12
    std::array<uint8_t, 32> nickname{};  // 16: GBK
    bool operator==(const WeChatLogonSuccess&) const = default;
};

// One game kind (84 bytes). Only the kind id has a meaning the client relies on: it is the merge
// key. The reference server fills the others as named here.
struct GameKindRecord {
    static constexpr size_t kSize = 84;
    uint16_t sortId = 0;               // 0
    uint16_t typeId = 0;               // 2
    uint16_t kindId = 0;               // 4: merge key
    uint16_t reserved6 = 0;            // 6
    uint32_t onlineCount = 0;          // 8: players on the kind's servers
    uint32_t serverCount = 0;          // 12
    std::array<uint8_t, 32> name{};    // 16: GBK
    std::array<uint8_t, 32> detail{};  // 48: GBK
    uint8_t unused80 = 0;              // 80
    uint8_t enabled = 0;               // 81
    int16_t value82 = 0;               // 82
    bool operator==(const GameKindRecord&) const = default;
};

// One room server (208 bytes).
inline constexpr size_t kServerValues = 7;
// The carried value that holds the server's user limit (read as 16 bits).
inline constexpr size_t kUserLimitValue = 5;
struct GameServerRecord {
    static constexpr size_t kSize = 208;
    uint16_t sortId = 0;                           // 0
    uint16_t kindId = 0;                           // 2
    uint16_t serverId = 0;                         // 4: merge key
    uint16_t stationId = 0;                        // 6
    uint16_t port = 0;                             // 8
    uint16_t reserved10 = 0;                       // 10
    uint32_t serverAddr = 0;                       // 12: IPv4, first byte lowest
    std::array<uint8_t, 128> domain{};             // 16: host name text
    uint32_t onlineCount = 0;                      // 144
    std::array<uint32_t, kServerValues> values{};  // 148: carried unchanged
    std::array<uint8_t, 32> name{};                // 176: GBK
    bool operator==(const GameServerRecord&) const = default;
};

// Main 2, sub 101 and 103: records back to back; the length must be a multiple of the size.
struct GameKindList {
    static constexpr size_t kMaxEntries = kMaxBodySize / GameKindRecord::kSize;
    std::vector<GameKindRecord> kinds;
    bool operator==(const GameKindList&) const = default;
};
struct GameServerList {
    static constexpr size_t kMaxEntries = kMaxBodySize / GameServerRecord::kSize;
    std::vector<GameServerRecord> servers;
    bool operator==(const GameServerList&) const = default;
};

// Main 4, sub 117: GBK text in whole blocks of 128 bytes (zero-padded).
struct VerificationText {
    static constexpr size_t kBlock = 128;
    static constexpr size_t kMaxText = 1023;
    std::string text;  // raw GBK up to the first zero
    bool operator==(const VerificationText&) const = default;
};

// ---- Codecs ------------------------------------------------------------------------------------

#define PLAZA_CODEC(T)                                    \
    bool decode(const uint8_t* body, size_t len, T& out); \
    void encode(const T& in, std::vector<uint8_t>& out);
PLAZA_CODEC(WeChatLogonRequest)
PLAZA_CODEC(AccountLogonRequest)
PLAZA_CODEC(RegisterGuestRequest)
PLAZA_CODEC(PhoneCodeRequest)
PLAZA_CODEC(LogonSuccess)
PLAZA_CODEC(LogonFailure)
PLAZA_CODEC(PhoneBound)
PLAZA_CODEC(WeChatLogonSuccess)
PLAZA_CODEC(GameKindRecord)
PLAZA_CODEC(GameServerRecord)
PLAZA_CODEC(GameKindList)
PLAZA_CODEC(GameServerList)
PLAZA_CODEC(VerificationText)
#undef PLAZA_CODEC

// A body that is a whole number of `recordSize` records (none at all included).
constexpr bool isWholeList(size_t len, size_t recordSize) {
    return len % recordSize == 0;
}

// IPv4 text "a.b.c.d" as the server record stores it (a in the lowest byte); 0 for other text.
uint32_t addressOfIPv4(std::string_view text);

}  // namespace plaza::wire
