#pragma once
// Command numbers of the plaza (login server) protocol, shared by the client and the reference
// plaza server. Packets use the framing and scrambler of net/codec; bodies are in PlazaRecords.h.

#include <cstdint>

namespace plaza::wire {

// The plaza listens here; the client takes only the host from its configuration.
inline constexpr uint16_t kPlazaPort = 7601;
// The private-room game: the kind whose servers the client uses.
inline constexpr uint16_t kPrivateRoomKind = 106;

// Keep-alive (both directions): empty body, answered with the same packet.
inline constexpr uint16_t MDM_KN_COMMAND = 0;
inline constexpr uint16_t SUB_KN_DETECT_SOCKET = 1;

// --- Main 1: logon ---
inline constexpr uint16_t MDM_GP_LOGON = 1;
// Requests
inline constexpr uint16_t SUB_GP_LOGON_ACCOUNTS = 1;  // AccountLogonRequest (104)
inline constexpr uint16_t SUB_GP_REGISTER_GUEST = 5;  // RegisterGuestRequest (1)
inline constexpr uint16_t SUB_GP_LOGON_WECHAT = 6;    // WeChatLogonRequest (40)
// Answers (the client ignores sub commands outside 100..117)
inline constexpr uint16_t SUB_GP_LOGON_SUCCESS = 100;    // LogonSuccess (>= 93)
inline constexpr uint16_t SUB_GP_LOGON_FAILURE = 101;    // LogonFailure (>= 4)
inline constexpr uint16_t SUB_GP_LOGON_FINISH = 102;     // empty: the client disconnects
inline constexpr uint16_t SUB_GP_PAY_SWITCH = 106;       // empty: in-app payment on
inline constexpr uint16_t SUB_GP_PHONE_BOUND = 107;      // PhoneBound (text)
inline constexpr uint16_t SUB_GP_ANTI_ADDICTION = 109;   // empty: show the anti-addiction notice
inline constexpr uint16_t SUB_GP_WECHAT_SUCCESS = 110;   // WeChatLogonSuccess (48)
inline constexpr uint16_t SUB_GP_WECHAT_REJECTED = 111;  // empty: the login secret was refused
inline constexpr uint16_t SUB_GP_RETURN_TO_ROOM = 112;   // empty: the user still holds a seat
inline constexpr uint16_t SUB_GP_FEATURE_SWITCH = 116;   // empty: the second feature switch on
inline constexpr uint16_t SUB_GP_VOICE_ENABLED = 117;    // empty: voice chat allowed
inline constexpr uint16_t SUB_GP_LOGON_FIRST = 100;
inline constexpr uint16_t SUB_GP_LOGON_LAST = 117;
// LogonFailure::code of a failure on the WeChat path ("wechat"); any other code is "auto".
inline constexpr uint32_t kWeChatFailureCode = 100;

// --- Main 2: the game list ---
inline constexpr uint16_t MDM_GP_SERVER_LIST = 2;
inline constexpr uint16_t SUB_GP_LIST_KIND = 101;    // GameKindList (n x 84)
inline constexpr uint16_t SUB_GP_LIST_SERVER = 103;  // GameServerList (n x 208)
inline constexpr uint16_t SUB_GP_LIST_FINISH = 104;  // empty: the client disconnects

// --- Main 3: system messages, accepted and ignored by the client ---
inline constexpr uint16_t MDM_GP_SYSTEM = 3;

// --- Main 4: user information ---
inline constexpr uint16_t MDM_GP_USER = 4;
// Requests (phone verification)
inline constexpr uint16_t SUB_GP_PHONE_CODE = 1;        // empty: send a code to the bound phone
inline constexpr uint16_t SUB_GP_PHONE_CODE_CHECK = 2;  // PhoneCodeRequest (16)
// Answers
inline constexpr uint16_t SUB_GP_USER_ANTI_ADDICTION = 109;  // empty
inline constexpr uint16_t SUB_GP_VERIFY_FAILED = 117;        // VerificationText (n x 128)
inline constexpr uint16_t SUB_GP_VERIFY_PASSED = 118;        // n x 128 bytes, not read

}  // namespace plaza::wire
