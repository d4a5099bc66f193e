#pragma once
// The plaza connection: the shared link (framing, scrambler, queues) with the plaza's own life.
// Where it differs from the room connection:
// - connect() runs the connect procedure here, on the calling (main) thread, blocking up to the
//   2-second ready wait plus the name resolution; then the 2-second supervision, the network
//   thread (the loop alone) and the 50 ms receive pump start;
// - it posts no connection events: success sets the alive flag and starts a keep-alive (main 0,
//   sub 1, every 15 s); a drop only clears the alive flag, from whichever thread reports it;
// - the supervision reports a cleared alive flag as the notifications "EVENT_SERVER_ERROR"
//   ("服务器连接失败，请检查网络连接是否正常") and "request_login_fail" ("auto"), then sets
//   the flag again, so each loss is told once, within 2 seconds;
// - keep-alive probes from the server are not answered; a packet the dispatcher does not take
//   drops the connection; the receive pump knows no message hold;
// - a size field of 0 drops the buffered stream, one of 1 to 7 only its own bytes;
// - disConnection() may run any number of times.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "net/ClientLink.h"
#include "plaza/SocketData.h"

class Dov_SocketDataWrapper : public ClientLink {
  public:
    static constexpr float kKeepAliveInterval = 15.0f;
    static constexpr float kSupervisionInterval = 2.0f;
    static constexpr float kPumpInterval = 0.05f;
    static constexpr const char* kConnectionFailedText = "服务器连接失败，请检查网络连接是否正常";

    // A null host reports the loss at once (both notifications) and never connects.
    static Dov_SocketDataWrapper* createWithNoAutoRelease(const char* host, int port);

    // Connects here, then starts the supervision, the loop thread and the receive pump. Runs once.
    void connect();
    // Closes the socket, stops the keep-alive, the supervision and the pump, empties both queues.
    void disConnection();

    float getKeepAliveInterval() const { return keepAliveInterval_; }
    // Always false in this client: a set flag keeps the supervision quiet.
    bool reportSuppressed = false;
    // Seconds of the steady millisecond clock at the last packet taken for sending and the last
    // bytes read (kept for diagnostics).
    uint32_t lastSendTime() const { return lastSend_.load(); }
    uint32_t lastReceiptTime() const { return lastReceipt_.load(); }

    // --- BSDSocketDelegate (SocketConnectError keeps the default: nothing) ---
    void socketClientDidConnectionSuccess() override;
    void socketClientDisconnectWithError() override;
    SocketData* getSocketSendData() override;

  protected:
    Dov_SocketDataWrapper(const char* host, int port);

    void IsConnection(float dt);
    void keepAlive(float dt);
    void RemoteRecvData(float dt);

    void onBytesRead() override;
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override;
    bool onKeepAlive() override { return !closedByOwner_; }

  private:
    void stopTimers();

    float keepAliveInterval_ = kKeepAliveInterval;
    bool started_ = false;
    bool closedByOwner_ = false;
    std::atomic<uint32_t> lastSend_{0};
    std::atomic<uint32_t> lastReceipt_{0};
};

// Prints a buffer in hexadecimal to the log: "%x " per byte, a line break after the first byte
// and after every tenth.
void Dov_printBuffer(const void* bytes, size_t length);
