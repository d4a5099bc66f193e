#pragma once
// The room connection: the shared link (framing, scrambler, queues) plus the room's own life: the
// network thread connects and then runs the loop, a 2-second alive timer, the 50 ms receive pump
// that dispatches packets (nothing while the table's message hold is set), keep-alive probes
// answered at once, and the connection events. A wrapper connects once; reconnecting builds a
// new one with fresh keys.
//
// Events, posted on the main thread through BQT_GameNotifytionCenter with no user data:
//   "EVENT_SERVER_DidConnection"                                         connection up
//   "EVENT_SERVER_DROPPED", "EVENT_SERVER_DROPPED2", "EVENT_Disconnection" connection failed or lost
//   "EVENT_SERVER_CONNECT_ERROR", "EVENT_SERVER_CONNECT_ERROR2", "EVENT_Disconnection"
//                                                                         no address connectable
// disConnection() ends the connection without any of them.

#include <cstddef>
#include <cstdint>

#include "net/ClientLink.h"

class BQT_SocketDataWrapper : public ClientLink {
  public:
    // A null host reports the drop events (on the next frame) and never connects.
    static BQT_SocketDataWrapper* createWithNoAutoRelease(const char* host, int port);
    static BQT_SocketDataWrapper* create(const char* host, int port);

    // Starts the 2-second alive timer, the network thread (connect, then the loop) and the
    // 50 ms receive pump. Runs once per wrapper.
    void connect();
    // Closes quietly (no events) and empties both queues. Runs once.
    void disConnection();
    // Diagnostic: closes without the manual-close flag, so the drop is reported.
    void testClose();
    void checkServerIsConnection();
    // Stops the alive timer and the receive pump.
    void removeAlive();

    // --- BQT_BSDSocketDelegate: called on the network thread ---
    void socketClientDidConnectionSuccess() override;
    void socketClientDisconnectWithError() override;
    void SocketConnectError() override;

  protected:
    BQT_SocketDataWrapper(const char* host, int port);

    // The receive pump: at most one raw chunk per call, nothing while the message hold is set.
    void RemoteRecvData(float dt);
    void IsConnection(float dt);
    // Reassembles one raw chunk and dispatches its packets.
    void RemoteSocketData(BQT_SocketData* chunk) { dispatchChunk(chunk); }

    void onBytesRead() override;
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override;
    bool onKeepAlive() override;

  private:
    void didConnectOnMain();
    void droppedOnMain();
    void connectErrorOnMain();

    bool disconnected_ = false;
    bool started_ = false;
    bool ended_ = false;  // a drop or connect error was reported
};
