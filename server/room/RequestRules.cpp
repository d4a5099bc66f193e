/*
 * Sorts client requests by main and sub command and judges their body length, all from one
 * constant table. checkRequest() searches it by command pair, and requestName() searches it the
 * other way, from kind to printable name. Both read the same rows, so a request added there is
 * known to both, and a pair left out is Unknown whatever its length.
 */
#include "server/room/RequestRules.h"

#include "room/wire/RoomRequests.h"

namespace server::room {

namespace wire = ::room::wire;

namespace {

// Both length bounds are inclusive. Equal bounds demand an exact size, and 0 with 0 demands an
// empty body.
struct Rule {
    std::uint16_t mainCmd;
    std::uint16_t subCmd;
    RequestKind kind;
    std::size_t minLength;
    std::size_t maxLength;
    const char* name;
};

// Builds the row of a request with a single legal size. The size comes from the wire type at
// compile time, so the rule follows the record when that changes.
template <typename T>
constexpr Rule fixed(std::uint16_t m, std::uint16_t s, RequestKind k, const char* name) {
    return Rule{m, s, k, T::kSize, T::kSize, name};
}

// Each command pair and each kind has one row. The searches stop at the first match, so a second
// row for the same pair would never be reached.
constexpr Rule kRules[] = {
    {wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, RequestKind::KeepAlive, 0, 0, "keep-alive"},
    fixed<wire::LogonRequest>(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, RequestKind::Logon, "logon"),
    fixed<wire::GetRoomRequest>(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, RequestKind::GetRoom,
                                "get room"),
    {wire::MDM_GR_USER, wire::SUB_GR_USER_SIT_REQ, RequestKind::SitDown, wire::SitDownRequest::kMinSize,
     wire::SitDownRequest::kMaxSize, "sit down"},
    fixed<wire::StandUpRequest>(wire::MDM_GR_USER, wire::SUB_GR_USER_STANDUP_REQ, RequestKind::StandUp,
                                "stand up"),
    fixed<wire::OutCardRequest>(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, RequestKind::OutCard, "out card"),
    fixed<wire::OperateCardRequest>(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, RequestKind::Operate,
                                    "operate"),
    fixed<wire::VoiceChatRequest>(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, RequestKind::VoiceChat,
                                  "voice chat"),
    fixed<wire::ChatRequest>(wire::MDM_GF_GAME, wire::SUB_C_CHAT, RequestKind::Chat, "chat"),
    fixed<wire::DissolveTableRequest>(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE,
                                      RequestKind::DissolveTable, "dissolve table"),
    fixed<wire::LeaveGameRequest>(wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME, RequestKind::LeaveGame,
                                  "leave game"),
    fixed<wire::DismissRequest>(wire::MDM_GF_GAME, wire::SUB_C_REQ_DISMISS, RequestKind::AskDismiss,
                                "ask dismiss"),
    fixed<wire::DismissConfirmRequest>(wire::MDM_GF_GAME, wire::SUB_C_DISMISS_CONFIRM,
                                       RequestKind::DismissVote, "dismiss vote"),
    fixed<wire::SingleBureauReadyRequest>(wire::MDM_GF_GAME, wire::SUB_C_SINGLE_BUREAU_READY,
                                          RequestKind::ReadyNext, "ready for next hand"),
    fixed<wire::EnterTableOkRequest>(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK,
                                     RequestKind::EnterTableOk, "enter table ok"),
    fixed<wire::UserReadyRequest>(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, RequestKind::UserReady,
                                  "user ready"),
    fixed<wire::CreateRoomRequest>(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                                   RequestKind::CreateRoom, "create room"),
    fixed<wire::JoinGameRequest>(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME,
                                 RequestKind::JoinRoom, "join room"),
};

}  // namespace

// A known pair with a bad length still returns its kind. A keep-alive with 4 bytes fails 4 <= 0
// and gives KeepAlive with lengthOk false.
RequestCheck checkRequest(std::uint16_t mainCmd, std::uint16_t subCmd, std::size_t length) {
    for (const Rule& r : kRules) {
        if (r.mainCmd == mainCmd && r.subCmd == subCmd) {
            return RequestCheck{r.kind, length >= r.minLength && length <= r.maxLength};
        }
    }
    return RequestCheck{};
}

// The result points to a string literal, so it stays valid and must not be freed.
const char* requestName(RequestKind kind) {
    for (const Rule& r : kRules) {
        if (r.kind == kind) return r.name;
    }
    return "unknown request";
}

}  // namespace server::room
