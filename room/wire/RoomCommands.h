#pragma once
// Command numbers and codes of the room (game-server) protocol.
//
// Naming: MDM_* main commands; SUB_* sub commands, with _C_ for client requests and _S_ for server
// messages where one main command carries both directions.

#include <cstddef>
#include <cstdint>

namespace room::wire {

// ---- Packet limits ----------------------------------------------------------------------
// A sent body holds at most 8,180 bytes; a received packet is accepted up to 8,184 bytes (8-byte
// header), so 8,176 is the largest body both sides carry. Variable-length encoders stay within it.
inline constexpr size_t kMaxBodySize = 8176;

// ---- Keep-alive -------------------------------------------------------------------------
inline constexpr uint16_t MDM_KN_COMMAND = 0;
inline constexpr uint16_t SUB_KN_DETECT_SOCKET = 1;  // empty body, both directions

// ---- Main 1: logon ---------------------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_LOGON = 1;
inline constexpr uint16_t SUB_GR_LOGON_USERID = 2;          // request: LogonRequest (40)
inline constexpr uint16_t SUB_GR_WECHAT_GET_ROOM = 4;       // request: GetRoomRequest (8)
inline constexpr uint16_t SUB_GR_LOGON_ERROR = 101;         // LogonError (>= 4)
inline constexpr uint16_t SUB_GR_LOGON_INFO = 104;          // LogonInfo
inline constexpr uint16_t SUB_GR_ROOM_LOGON_SUCCESS = 105;  // RoomLogonSuccess

// ---- Main 2: users ---------------------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_USER = 2;
inline constexpr uint16_t SUB_GR_USER_SIT_REQ = 1;      // request: SitDownRequest (6..38)
inline constexpr uint16_t SUB_GR_USER_STANDUP_REQ = 3;  // request: StandUpRequest (empty)
inline constexpr uint16_t SUB_GR_USER_COME = 100;       // PrivateUserHead (>= 104)
inline constexpr uint16_t SUB_GR_USER_STATUS = 101;     // UserStatus (>= 12)
inline constexpr uint16_t SUB_GR_USER_SCORE = 102;      // UserScore (>= 52)
inline constexpr uint16_t SUB_GR_SIT_FAILED = 103;      // SitFailed
inline constexpr uint16_t SUB_GR_USER_PROPS = 118;      // UserProps (= 24)
inline constexpr uint16_t SUB_GR_USER_IGNORED = 200;    // accepted and ignored by the client

// ---- Main 3: room information ----------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_INFO = 3;
inline constexpr uint16_t SUB_GR_SERVER_INFO = 100;  // RoomConfig (>= 16)

// ---- Main 4: table status --------------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_STATUS = 4;
inline constexpr uint16_t SUB_GR_TABLE_INFO = 100;    // TableStatusList
inline constexpr uint16_t SUB_GR_TABLE_STATUS = 101;  // TableStatus (>= 4)

// ---- Main 10: room system message ------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_SYSTEM = 10;
inline constexpr uint16_t SUB_GR_MESSAGE = 100;  // SystemMessage (>= 5, = L + 4)

// ---- Main 11: server information -------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_SERVER_INFO = 11;
inline constexpr uint16_t SUB_GR_ONLINE_COUNT_INFO = 100;  // OnlineCountList (multiple of 8)
inline constexpr uint16_t SUB_GR_WECHAT_ROOM_INFO = 101;   // OnlineCountList (multiple of 8)

// ---- Main 100: game messages -----------------------------------------------------------------------
inline constexpr uint16_t MDM_GF_GAME = 100;
// client requests
inline constexpr uint16_t SUB_C_OUT_CARD = 1;              // OutCardRequest (1)
inline constexpr uint16_t SUB_C_OPERATE_CARD = 3;          // OperateCardRequest (6)
inline constexpr uint16_t SUB_C_VOICE_CHAT = 11;           // VoiceChatRequest (100)
inline constexpr uint16_t SUB_C_CHAT = 12;                 // ChatRequest (257)
inline constexpr uint16_t SUB_C_DISSOLVE_TABLE = 15;       // DissolveTableRequest (empty)
inline constexpr uint16_t SUB_C_LEAVE_GAME = 16;           // LeaveGameRequest (empty)
inline constexpr uint16_t SUB_C_REQ_DISMISS = 17;          // DismissRequest (empty)
inline constexpr uint16_t SUB_C_DISMISS_CONFIRM = 18;      // DismissConfirmRequest (1)
inline constexpr uint16_t SUB_C_SINGLE_BUREAU_READY = 19;  // SingleBureauReadyRequest (empty)
// server messages (the client ignores subs outside SUB_S_GAME_FIRST..SUB_S_GAME_LAST silently)
inline constexpr uint16_t SUB_S_GAME_START = 100;       // GameStart (= 40)
inline constexpr uint16_t SUB_S_OUT_CARD = 101;         // OutCard (= 4)
inline constexpr uint16_t SUB_S_SEND_CARD = 102;        // SendCard (= 16)
inline constexpr uint16_t SUB_S_OPERATE_NOTIFY = 103;   // OperateNotify (= 16)
inline constexpr uint16_t SUB_S_OPERATE_RESULT = 104;   // OperateResult (= 8)
inline constexpr uint16_t SUB_S_GAME_END = 105;         // GameEnd (= 164 for game kind 106)
inline constexpr uint16_t SUB_S_DICE = 107;             // dice notice, no record
inline constexpr uint16_t SUB_S_USER_CHAT = 109;        // UserChat (>= 260)
inline constexpr uint16_t SUB_S_READY_PLAY = 110;       // SingleBureauReady (= 4)
inline constexpr uint16_t SUB_S_TABLE_USER_INFO = 111;  // TableUserInfo (= 140)
inline constexpr uint16_t SUB_S_TIME_UPDATE = 112;      // time update, no record
inline constexpr uint16_t SUB_S_GAME_END_INFO = 113;    // GameEndInfo (= 284)
inline constexpr uint16_t SUB_S_TIME_UPDATE_2 = 114;    // time update, no record
inline constexpr uint16_t SUB_S_DISMISS_INFO = 115;     // DismissGameInfo (= 16)
inline constexpr uint16_t SUB_S_GAME_BEGIN = 116;       // game begun, no record
inline constexpr uint16_t SUB_S_BAO_CI_START = 117;     // bao ci phase begins, no record
inline constexpr uint16_t SUB_S_VOICE_CHAT = 133;       // VoiceChat (>= 102)
inline constexpr uint16_t SUB_S_OFFLINE_INFO = 134;     // OfflineInfo (= 4)
inline constexpr uint16_t SUB_S_GAME_FIRST = 100;
inline constexpr uint16_t SUB_S_GAME_LAST = 134;

// ---- Main 101: game frame --------------------------------------------------------------------------
inline constexpr uint16_t MDM_GF_FRAME = 101;
inline constexpr uint16_t SUB_GF_ENTER_TABLE_OK = 1;  // request: EnterTableOkRequest (1)
inline constexpr uint16_t SUB_GF_USER_READY = 2;      // request: UserReadyRequest (empty)
inline constexpr uint16_t SUB_GF_OPTION = 100;        // SceneConfig (= 2)
inline constexpr uint16_t SUB_GF_SCENE = 101;         // StatusFree / StatusPlay / StatusEnd by status
inline constexpr uint16_t SUB_GF_MESSAGE = 300;       // SystemMessage (> 4, = L + 4)

// ---- Main 106: private rooms -----------------------------------------------------------------------
inline constexpr uint16_t MDM_GR_WECHAT_ROOM = 106;
inline constexpr uint16_t SUB_GR_WECHAT_CREATE_ROOM = 216;  // request: CreateRoomRequest (12)
inline constexpr uint16_t SUB_GR_WECHAT_JOIN_GAME = 217;    // request: JoinGameRequest (4)

// ---- Values ----------------------------------------------------------------------------------------
inline constexpr uint16_t INVALID_CHAIR = 0xFFFF;   // "no seat" in every 16-bit chair field
inline constexpr uint16_t GAME_KIND_PRIVATE = 106;  // the private-room game kind

// Game status of the scene configuration (SceneConfig::gameStatus), choosing the scene record.
inline constexpr uint8_t GAME_STATUS_FREE = 0;    // StatusFree (12)
inline constexpr uint8_t GAME_STATUS_PLAY = 102;  // StatusPlay (456)
inline constexpr uint8_t GAME_STATUS_END = 103;   // StatusEnd (368)

// Logon body constants. The meaning of byte 37 is not known; it is sent unchanged.
inline constexpr uint8_t LOGON_BYTE37 = 22;
inline constexpr uint8_t LOGON_TYPE = 2;
// Logon error codes of 101 and above name the server the user must log on to.
inline constexpr int32_t LOGON_ERROR_RELOGON_MIN = 101;

// Operation codes (masks of the prompts, codes of OperateCardRequest and OperateResult).
inline constexpr uint16_t WIK_NULL = 0x00;  // pass
inline constexpr uint16_t WIK_LEFT = 0x01;
inline constexpr uint16_t WIK_CENTER = 0x02;
inline constexpr uint16_t WIK_RIGHT = 0x04;
inline constexpr uint16_t WIK_PENG = 0x08;
inline constexpr uint16_t WIK_GANG = 0x10;
inline constexpr uint16_t WIK_CI = 0x20;
inline constexpr uint16_t WIK_HU = 0x40;

// Win kind flags (GameEnd::chiHuKind).
inline constexpr uint32_t CHK_NULL = 0x0000;
inline constexpr uint32_t CHK_ZI_MO = 0x0001;          // self-draw
inline constexpr uint32_t CHK_LOW_MASK = 0x0007;       // "the three low bits" read by the end sounds
inline constexpr uint32_t CHK_PI_CI = 0x1000;          // pi ci
inline constexpr uint32_t CHK_MING_CI = 0x2000;        // ming ci after an exposed gang
inline constexpr uint32_t CHK_AN_CI = 0x4000;          // an ci after a concealed gang
inline constexpr uint32_t CHK_MING_CI_ADDED = 0x8000;  // ming ci after an added gang (only the reference server sends it)

// Prompt extra flags (GameStart / SendCard / OperateNotify / StatusPlay ::extraFlags).
inline constexpr uint32_t EXTRA_PI_CI = 0x1000;
inline constexpr uint32_t EXTRA_MING_CI = 0x2000;
inline constexpr uint32_t EXTRA_AN_CI = 0x4000;
inline constexpr uint32_t EXTRA_CI_MASK = 0x7000;  // any of these shows the ci button

// Message type bits of SystemMessage::type.
inline constexpr uint16_t SMT_INFO = 0x0001;
inline constexpr uint16_t SMT_ALERT = 0x0002;
inline constexpr uint16_t SMT_CLOSE_ROOM = 0x1000;

// Chat voice language (ChatRequest / UserChat ::voiceLanguage).
inline constexpr uint8_t VOICE_DIALECT = 0;
inline constexpr uint8_t VOICE_MANDARIN = 1;

// Dissolve vote (DismissGameInfo).
inline constexpr uint16_t VOTE_ASKED = 1;
inline constexpr uint16_t VOTE_AGREED = 2;
inline constexpr uint16_t VOTE_REFUSED = 3;
inline constexpr uint16_t VOTE_WAITING = 4;
inline constexpr uint16_t VOTE_OFFLINE = 5;
inline constexpr uint16_t DISMISS_KIND_STATUS = 0;
inline constexpr uint16_t DISMISS_KIND_REQUEST = 1;
inline constexpr uint16_t DISMISS_KIND_ENDED = 2;

// Weave kinds (WeaveItem::weaveKind).
inline constexpr uint16_t WEAVE_PENG = WIK_PENG;
inline constexpr uint16_t WEAVE_GANG = WIK_GANG;

}  // namespace room::wire
