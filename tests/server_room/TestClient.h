#pragma once
// A small client for the room server tests: a plain loopback socket with the real client codec.
// Reads are bounded waits; keep-alive probes are counted and (unless told otherwise) answered the
// way the real client answers them.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "net/codec/ClientCodec.h"
#include "room/wire/RoomMessages.h"

namespace server::room::test {

namespace wire = ::room::wire;

inline constexpr int kWaitMs = 3000;

struct Packet {
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> body;
    bool is(std::uint16_t m, std::uint16_t s) const { return mainCmd == m && subCmd == s; }
};

class TestClient {
  public:
    // Connects from `from` (another loopback address, say 127.0.0.2) when given.
    explicit TestClient(std::uint16_t port, const char* from = nullptr);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    void send(std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body = {});
    template <typename T>
    void sendRecord(std::uint16_t mainCmd, std::uint16_t subCmd, const T& record) {
        send(mainCmd, subCmd, wire::encode(record));
    }
    void sendRaw(const std::vector<std::uint8_t>& bytes);

    // The next packet (keep-alive probes aside), waiting up to timeoutMs.
    std::optional<Packet> next(int timeoutMs = kWaitMs);
    // The next packet must be (main, sub); a test failure otherwise.
    Packet expect(std::uint16_t mainCmd, std::uint16_t subCmd);
    template <typename T>
    T expectRecord(std::uint16_t mainCmd, std::uint16_t subCmd) {
        const Packet p = expect(mainCmd, subCmd);
        T record{};
        if (!wire::decode(p.body, record)) ADD_FAILURE_AT(__FILE__, __LINE__) << "record does not decode";
        return record;
    }
    // Skips packets until (main, sub) arrives.
    std::optional<Packet> waitFor(std::uint16_t mainCmd, std::uint16_t subCmd, int timeoutMs = kWaitMs);
    // Everything that arrives within ms.
    std::vector<Packet> drain(int ms = 100);
    // Whether the server closed the connection within timeoutMs (packets before the close are
    // kept for next()).
    bool waitClosed(int timeoutMs = kWaitMs);
    bool closedByServer() const { return eof_; }
    // Packets already read and waiting for next().
    bool hasPending() const { return !inbox_.empty(); }
    // Reads what the socket holds now, without waiting.
    void pump();

    int probesSeen() const { return probes_; }
    void answerProbes(bool on) { answerProbes_ = on; }
    void close();

  private:
    class Sink;
    bool readOnce(int timeoutMs);

    int fd_ = -1;
    net::codec::ClientCodec codec_;
    std::deque<Packet> inbox_;
    bool eof_ = false;
    bool answerProbes_ = true;
    int probes_ = 0;
};

}  // namespace server::room::test
