#pragma once
// Which requests a client may send and the body length each must have. A body that breaks its
// rule means the peer does not speak the protocol, and the connection is dropped.

#include <cstddef>
#include <cstdint>

namespace server::room {

enum class RequestKind {
    Unknown,
    KeepAlive,      // 0/1
    Logon,          // 1/2
    GetRoom,        // 1/4
    SitDown,        // 2/1
    StandUp,        // 2/3
    OutCard,        // 100/1
    Operate,        // 100/3
    VoiceChat,      // 100/11
    Chat,           // 100/12
    DissolveTable,  // 100/15
    LeaveGame,      // 100/16
    AskDismiss,     // 100/17
    DismissVote,    // 100/18
    ReadyNext,      // 100/19
    EnterTableOk,   // 101/1
    UserReady,      // 101/2
    CreateRoom,     // 106/216
    JoinRoom,       // 106/217
};

struct RequestCheck {
    RequestKind kind = RequestKind::Unknown;
    bool lengthOk = false;  // meaningful for known kinds only
};

RequestCheck checkRequest(std::uint16_t mainCmd, std::uint16_t subCmd, std::size_t length);
const char* requestName(RequestKind kind);

}  // namespace server::room
