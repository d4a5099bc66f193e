/*
 * Runs one loopback TCP connection to a room server for a test. Incoming bytes go from readOnce
 * through the codec to Sink, which queues packets in inbox_ and counts probes; next takes from
 * that queue, and expect, waitFor and drain are built on next. Nothing reads in the background, so
 * probes are answered only while a test is inside a reading call. fd_ is -1 when this side has no
 * open socket, and eof_ is set once a read finds the connection closed or broken.
 */
#include "tests/server_room/TestClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "net/codec/PacketFormat.h"

namespace server::room::test {

class TestClient::Sink final : public net::codec::PacketSink {
  public:
    explicit Sink(TestClient& c) : c_(c) {}
    bool onPacket(std::uint16_t m, std::uint16_t s, const std::uint8_t* body, std::uint16_t n) override {
        // The body is copied because the queued packet outlives this call, while the pointer is
        // only lent for it.
        c_.inbox_.push_back(Packet{m, s, std::vector<std::uint8_t>(body, body + n)});
        return true;
    }
    bool onKeepAlive() override {
        ++c_.probes_;
        if (c_.answerProbes_) c_.send(wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET);
        return true;
    }

  private:
    TestClient& c_;
};

TestClient::TestClient(std::uint16_t port, const char* from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ADD_FAILURE() << "cannot bind to " << from << ": " << strerror(errno);
            ::close(fd_);
            // Keeps the destructor from closing the descriptor a second time; with fd_ at -1,
            // sends do nothing and reads return at once.
            fd_ = -1;
            return;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ADD_FAILURE() << "cannot connect to 127.0.0.1:" << port << ": " << strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TestClient::~TestClient() {
    close();
}

void TestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TestClient::sendRaw(const std::vector<std::uint8_t>& bytes) {
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL keeps a closed peer
        // from ending the test process with SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may have closed us; the test looks at that separately
        done += static_cast<size_t>(n);
    }
}

void TestClient::send(std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out(net::codec::kPacketBufferSize);
    const size_t n = codec_.encode(mainCmd, subCmd, body.data(), body.size(), out.data());
    // On failure ASSERT_GT returns from this function, so nothing is sent when encode yields 0.
    ASSERT_GT(n, 0u) << "body too long to send";
    out.resize(n);
    sendRaw(out);
}

bool TestClient::readOnce(int timeoutMs) {
    if (fd_ < 0 || eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    std::uint8_t buf[net::codec::kRawReadSize];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // 0 is the server's orderly close; a negative result, such as a reset, counts as closed too.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    Sink sink(*this);
    codec_.receive(buf, static_cast<size_t>(n), sink);
    return true;
}

void TestClient::pump() {
    while (readOnce(0)) {
    }
}

std::optional<Packet> TestClient::next(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, since a read may bring only a probe or part of a packet:
    // with 100 ms and a probe at 40, the next read waits at most 60.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (inbox_.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || eof_ || fd_ < 0) break;
        readOnce(static_cast<int>(left));
    }
    if (inbox_.empty()) return std::nullopt;
    Packet p = std::move(inbox_.front());
    inbox_.pop_front();
    return p;
}

Packet TestClient::expect(std::uint16_t mainCmd, std::uint16_t subCmd) {
    auto p = next();
    if (!p) {
        ADD_FAILURE() << "expected " << mainCmd << "/" << subCmd << ", got nothing";
        return Packet{};
    }
    if (!p->is(mainCmd, subCmd)) {
        ADD_FAILURE() << "expected " << mainCmd << "/" << subCmd << ", got " << p->mainCmd << "/" << p->subCmd
                      << " (" << p->body.size() << " bytes)";
    }
    return *p;
}

std::optional<Packet> TestClient::waitFor(std::uint16_t mainCmd, std::uint16_t subCmd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Clamped at 0 so that packets already queued are still looked through after the deadline;
        // those that do not match are dropped.
        auto p = next(static_cast<int>(std::max<long long>(left, 0)));
        if (!p) return std::nullopt;
        if (p->is(mainCmd, subCmd)) return p;
    }
}

// The wait starts anew with each packet, so this ends after ms of quiet: with ms = 30 and packets
// at 20 and 40, it returns at about 70.
std::vector<Packet> TestClient::drain(int ms) {
    std::vector<Packet> out;
    while (auto p = next(ms)) out.push_back(std::move(*p));
    return out;
}

bool TestClient::waitClosed(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!eof_ && fd_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // The close shows only once the data before it has been read; packets met on the way stay
        // in inbox_.
        readOnce(static_cast<int>(left));
    }
    return eof_;
}

}  // namespace server::room::test
