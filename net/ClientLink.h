#pragma once
// What the two client connections (room: BQT_SocketDataWrapper, plaza: Dov_SocketDataWrapper)
// share: the socket, the target, the framing and scrambler (main thread), the send and receive
// queues the network thread reaches under their mutexes, and the dispatch of one raw chunk. How a
// link connects, supervises itself and reports its state is each link's own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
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

class ClientLink : public eng::Ref, public BQT_BSDSocketDelegate {
  public:
    static constexpr size_t kMaxHostLength = 255;

    ~ClientLink() override;

    // Frames, scrambles and queues one packet (main thread). False, with nothing queued, when
    // the body is longer than the server accepts (8,176 bytes; 8,172 on the first packet).
    bool SendData(uint16_t mainCmd, uint16_t subCmd);
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length);

    void setResponseDelegate(ClientReponseDelegate* delegate) { responseDelegate_ = delegate; }
    ClientReponseDelegate* getResponseDelegate() const { return responseDelegate_; }
    bool isAlive() const { return alive_.load(); }
    const std::string& getHost() const { return host_; }
    int getPort() const { return port_; }
    BQT_BSDSocket* getSocket() const { return socket_; }
    // Scrambler state and stream counters (diagnostics and tests).
    const net::codec::ClientCodec& getCodec() const { return codec_; }
    size_t pendingReceiveChunks() const;
    size_t pendingSendPackets() const;

    // --- BQT_BSDSocketDelegate, network thread ---
    BQT_SocketData* getSocketSendData() override;
    void socketDidReadData(const char* data, int length) override;

  protected:
    // Takes the socket (one reference) and becomes its delegate. A null host is kept as such.
    ClientLink(BQT_BSDSocket* socket, const char* host, int port);

    // Network thread, after a read was queued.
    virtual void onBytesRead() {}
    // One verified packet (main 0 excluded) and one keep-alive probe of the chunk being
    // dispatched; returning false leaves the rest of the chunk.
    virtual bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) = 0;
    virtual bool onKeepAlive() = 0;

    // Reassembles one raw chunk and dispatches its packets (main thread).
    void dispatchChunk(BQT_SocketData* chunk);
    // The oldest raw chunk, taken under the receive-queue mutex (the caller owns it), or null.
    BQT_SocketData* takeReceived();
    void clearReceived();
    void clearQueues();
    // The engine's scheduler while the engine that made this link still runs, else null.
    eng::Scheduler* scheduler() const;
    // Hands a call to the main thread; it is dropped when the link is gone by then.
    void toMainThread(void (*call)(ClientLink&));

    BQT_BSDSocket* socket_ = nullptr;
    std::string host_;
    bool hostIsNull_ = false;
    int port_ = 0;
    net::codec::ClientCodec codec_;
    // Written by the network thread's callbacks on some links, read by the main thread.
    std::atomic<bool> alive_{true};
    ClientReponseDelegate* responseDelegate_ = nullptr;

  private:
    struct LifeToken {
        ClientLink* self;
    };
    class Dispatch;

    mutable std::mutex sendMutex_;
    std::deque<BQT_SocketData*> sendQueue_;
    mutable std::mutex recvMutex_;
    std::deque<BQT_SocketData*> recvQueue_;
    eng::Scheduler* scheduler_;
    std::shared_ptr<LifeToken> life_;
};
