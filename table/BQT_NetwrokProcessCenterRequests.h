#pragma once
// The requests the table controller sends and the connection operations it needs. The room
// request (BQT_RoomClientRequest) is the one used at a real table; tests install a recorder.

#include <cstdint>
#include <memory>
#include <string>

class BQT_RoomClientRequest;

class BQT_TableRequests {
  public:
    virtual ~BQT_TableRequests() = default;

    // Forwards to the room request; `request` null gives a sink that sends nothing.
    static std::unique_ptr<BQT_TableRequests> forRoomRequest(BQT_RoomClientRequest* request);

    virtual void SendEnterTableOk() = 0;
    virtual void SendUserReady() = 0;
    virtual void sendStandupPacket() = 0;
    virtual void WeChatSingleBureauReady() = 0;
    virtual void WeChatDissolveTable() = 0;
    virtual void WeChatUserLeaveGame() = 0;
    virtual void WeChatReqDismissGame() = 0;
    virtual void WeChatUserDismissComfirm(bool agree) = 0;
    virtual void sendChatMessage(uint8_t code) = 0;
    virtual void sendChat(const std::string& text) = 0;
    virtual void OnSendVoiceChat(const std::string& address) = 0;

    // --- Connection ---
    // Whether a room connection object exists (it may already be closed).
    virtual bool hasConnection() const = 0;
    // Closes the connection quietly (no drop events).
    virtual void disConnection() = 0;
    // Reconnects to the same room server 1 s later.
    virtual void socketReconnet() = 0;
    // The connect time-out: the time-out alert follows when a connect is pending.
    virtual void socketReconnetTimeOut() = 0;
    // Closes the room connection through the room view (the room was closed by the server).
    virtual void closeRoomConnection() = 0;
};
