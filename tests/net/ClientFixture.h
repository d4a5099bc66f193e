#pragma once
// A fresh engine on the virtual clock, a recorder of the connection's events and packets, and a
// raw loopback peer that plays the server with the server-side codec.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "net/BQT_BSDSocket.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "net/BQT_MessageHold.h"
#include "net/BQT_SocketDataWrapper.h"
#include "net/BQT_SocketTimer.h"
#include "net/server/ServerCodec.h"
#include "tests/engine/EngineFixture.h"
#include "tests/net/CodecTestUtil.h"

namespace nettest {

inline const std::vector<std::string> kConnectionEvents = {
    "EVENT_SERVER_DidConnection", "EVENT_SERVER_DROPPED",       "EVENT_SERVER_DROPPED2",
    "EVENT_Disconnection",        "EVENT_SERVER_CONNECT_ERROR", "EVENT_SERVER_CONNECT_ERROR2",
};

// The server end of one accepted loopback connection.
class RawPeer {
  public:
    explicit RawPeer(int fd) : fd_(fd) {}
    ~RawPeer() { close(); }
    void write(const std::vector<uint8_t>& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            off += static_cast<size_t>(n);
        }
    }
    // One scrambled packet for the client (the client must have sent its first packet).
    std::vector<uint8_t> packet(uint16_t m, uint16_t s, const std::vector<uint8_t>& body = {}) {
        std::vector<uint8_t> wire;
        EXPECT_EQ(codec.encode(m, s, body.data(), body.size(), wire), net::server::EncodeStatus::Ok);
        return wire;
    }
    // Takes what has arrived without waiting; false once the client closed.
    bool poll() {
        uint8_t buf[16384];
        while (!eof) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                eof = true;
                break;
            }
            raw.insert(raw.end(), buf, buf + n);
            codec.receive(buf, static_cast<size_t>(n), got);
        }
        return !eof;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    net::server::ServerCodec codec{0};
    Collect got;
    std::vector<uint8_t> raw;  // every byte the client sent
    bool eof = false;

  private:
    int fd_;
};

class RawListener {
  public:
    explicit RawListener(bool ipv6 = false) {
        fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        sockaddr_storage ss{};
        socklen_t len;
        if (ipv6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            len = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&ss);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof *a;
        }
        ::bind(fd_, reinterpret_cast<sockaddr*>(&ss), len);
        ::listen(fd_, 16);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
        port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    ~RawListener() { ::close(fd_); }
    int port() const { return port_; }
    // The connection the client made (it is queued once the client's connect returned).
    std::unique_ptr<RawPeer> accept(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return nullptr;
        const int c = ::accept(fd_, nullptr, nullptr);
        return c < 0 ? nullptr : std::make_unique<RawPeer>(c);
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback listener that never accepts and whose backlog is full: the kernel drops further
// handshakes, so a connect to it stays in progress until the client gives up.
class FullBacklogListener {
  public:
    FullBacklogListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Connect fillers until one no longer completes: from then on the queue is full.
        for (int i = 0; i < 8 && !full_; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_.push_back(c);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{c, POLLOUT, 0};
            full_ = ::poll(&p, 1, 200) == 0;
        }
    }
    ~FullBacklogListener() {
        for (int c : fillers_) ::close(c);
        ::close(fd_);
    }
    int port() const { return port_; }
    bool full() const { return full_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

// A free loopback port with nothing listening on it.
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One line per event or dispatched packet, in the order they happened, with the frame number.
struct Entry {
    std::string what;  // event name, or "packet"
    Got packet;
    unsigned frame;
};

class ClientTest : public EngineTest, public ClientReponseDelegate {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const std::string& name : kConnectionEvents)
            eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                name, [this, name](eng::EventCustom*) {
                    log.push_back(Entry{name, {}, frames()});
                });
    }
    void TearDown() override {
        if (wrapper) wrapper->release();
        wrapper = nullptr;
        // Leave no network thread behind for the next test's engine.
        clock().runUntil([] { return BQT_BSDSocket::liveThreads() == 0; }, 5.0);
        EXPECT_EQ(BQT_BSDSocket::liveThreads(), 0);
        BQT_GameNotifytionCenter::destroyInstance();
        BQT_MessageHold::set(false);
        EngineTest::TearDown();
    }

    bool OnEventTCPSocketReadWithCommand(_CMD_Command cmd, void* body, uint16_t length) override {
        const auto* b = static_cast<const uint8_t*>(body);
        log.push_back(Entry{"packet", Got{cmd.wMainCmdID, cmd.wSubCmdID, std::vector<uint8_t>(b, b + length)},
                            frames()});
        return true;
    }

    static unsigned frames() { return eng::Director::getInstance()->getTotalFrames(); }

    BQT_SocketDataWrapper* open(const char* host, int port) {
        wrapper = BQT_SocketDataWrapper::createWithNoAutoRelease(host, port);
        wrapper->setResponseDelegate(this);
        return wrapper;
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const Entry& e : log)
            if (e.what != "packet") out.push_back(e.what);
        return out;
    }
    std::vector<Got> packets() const {
        std::vector<Got> out;
        for (const Entry& e : log)
            if (e.what == "packet") out.push_back(e.packet);
        return out;
    }
    bool runUntil(const std::function<bool()>& pred, double realSeconds = 5.0) {
        return clock().runUntil(pred, realSeconds);
    }
    // Frames at zero virtual time: the network thread works, no timer fires.
    bool waitFrozen(const std::function<bool()>& pred, double realSeconds = 5.0) {
        return clock().runUntil(pred, realSeconds, false);
    }

    // Connects to the listener, lets the client send its first packet and the peer learn its key.
    std::unique_ptr<RawPeer> connectAndGreet(RawListener& listener) {
        open("127.0.0.1", listener.port());
        wrapper->connect();
        std::unique_ptr<RawPeer> peer = listener.accept();
        if (!peer) return nullptr;
        EXPECT_TRUE(runUntil([&] { return events().size() == 1; }));
        wrapper->SendData(1, 2, bodyOf(6).data(), 6);
        EXPECT_TRUE(runUntil([&] { return peer->poll() && peer->got.got.size() == 1; }));
        return peer;
    }

    BQT_SocketDataWrapper* wrapper = nullptr;
    std::vector<Entry> log;
};

}  // namespace nettest
