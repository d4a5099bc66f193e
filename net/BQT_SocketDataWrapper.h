#pragma once
// One client connection: packet framing and scrambler (main thread), the send and receive
// queues shared with the network thread, the 50 ms receive pump that dispatches packets, and the
// connection events. A wrapper connects once; reconnecting builds a new one with fresh keys.
//
// Events, posted on the main thread through BQT_GameNotifytionCenter with no user data:
//   "EVENT_SERVER_DidConnection"                                         connection up
//   "EVENT_SERVER_DROPPED", "EVENT_SERVER_DROPPED2", "EVENT_Disconnection" connection failed or lost
//   "EVENT_SERVER_CONNECT_ERROR", "EVENT_SERVER_CONNECT_ERROR2", "EVENT_Disconnection"
//                                                                         no address connectable
// disConnection() ends the connection without any of them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/Ref.h"
#include "net/BQT_BSDSocket.h"
#include "net/BQT_BSDSocketDelegate.h"
#include "net/BQT_SocketData.h"
#include "net/ClientReponseDelegate.h"
#include "net/codec/ClientCodec.h"

namespace eng {
class Scheduler;
}

class BQT_SocketDataWrapper : public eng::Ref, public BQT_BSDSocketDelegate {
  public:
    static constexpr size_t kMaxHostLength = 255;

    // A null host reports the drop events (on the next frame) and never connects.
    static BQT_SocketDataWrapper* createWithNoAutoRelease(const char* host, int port);
    static BQT_SocketDataWrapper* create(const char* host, int port);
    ~BQT_SocketDataWrapper() override;

    // Starts the 2-second alive timer, the network thread (connect, then the loop) and the
    // 50 ms receive pump. Runs once per wrapper.
    void connect();
    // Frames, scrambles and queues one packet. False, with nothing queued, when the body is
    // longer than the server accepts (8,176 bytes; 8,172 on the first packet).
    bool SendData(uint16_t mainCmd, uint16_t subCmd);
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length);
    // Closes quietly (no events) and empties both queues. Runs once.
    void disConnection();
    // Diagnostic: closes without the manual-close flag, so the drop is reported.
    void testClose();
    void checkServerIsConnection();
    // Stops the alive timer and the receive pump.
    void removeAlive();

    void setResponseDelegate(ClientReponseDelegate* delegate) { responseDelegate_ = delegate; }
    ClientReponseDelegate* getResponseDelegate() const { return responseDelegate_; }
    bool isAlive() const { return alive_; }
    const std::string& getHost() const { return host_; }
    int getPort() const { return port_; }
    BQT_BSDSocket* getSocket() const { return socket_; }
    // Scrambler state and stream counters (diagnostics and tests).
    const net::codec::ClientCodec& getCodec() const { return codec_; }
    size_t pendingReceiveChunks() const;
    size_t pendingSendPackets() const;

    // --- BQT_BSDSocketDelegate: called on the network thread ---
    void socketClientDidConnectionSuccess() override;
    void socketClientDisconnectWithError() override;
    void SocketConnectError() override;
    BQT_SocketData* getSocketSendData() override;
    void socketDidReadData(const char* data, int length) override;

  protected:
    BQT_SocketDataWrapper(const char* host, int port);

    // The receive pump: at most one raw chunk per call, nothing while the message hold is set.
    void RemoteRecvData(float dt);
    void IsConnection(float dt);
    // Reassembles one raw chunk and dispatches its packets.
    void RemoteSocketData(BQT_SocketData* chunk);

  private:
    struct LifeToken {
        BQT_SocketDataWrapper* self;
    };
    class Dispatch;
    using MainHandler = void (BQT_SocketDataWrapper::*)();

    void toMainThread(MainHandler handler);
    void didConnectOnMain();
    void droppedOnMain();
    void connectErrorOnMain();
    BQT_SocketData* takeReceived();
    void clearQueues();
    eng::Scheduler* scheduler() const;

    BQT_BSDSocket* socket_ = nullptr;
    std::string host_;
    bool hostIsNull_ = false;
    int port_ = 0;
    net::codec::ClientCodec codec_;

    mutable std::mutex sendMutex_;
    std::deque<BQT_SocketData*> sendQueue_;
    mutable std::mutex recvMutex_;
    std::deque<BQT_SocketData*> recvQueue_;

    bool alive_ = true;
    bool disconnected_ = false;
    bool started_ = false;
    bool ended_ = false;  // a drop or connect error was reported
    ClientReponseDelegate* responseDelegate_ = nullptr;

    eng::Scheduler* scheduler_;
    std::shared_ptr<LifeToken> life_;
};
