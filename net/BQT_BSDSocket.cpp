#include "net/BQT_BSDSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "net/BQT_SocketData.h"
#include "net/Nat64.h"
#include "net/codec/PacketFormat.h"

namespace {
std::atomic<int> g_liveThreads{0};
constexpr int kLoopWaitMs = 50;
}  // namespace

struct BQT_BSDSocket::Core {
    std::mutex delegateMutex;
    BQT_BSDSocketDelegate* delegate = nullptr;

    std::mutex fdMutex;
    int fd = -1;
    bool closed = false;  // Close() ran: the connection is over

    std::atomic<bool> manualClose{false};
    std::atomic<bool> stop{false};
    ReadyWait readyWait = waitForSocketReady;

    // Delegate calls hold the mutex, so clearing the delegate waits for a call in progress.
    template <class F>
    void withDelegate(F&& f) {
        std::lock_guard<std::mutex> lock(delegateMutex);
        if (delegate) f(*delegate);
    }
    void reportDrop() {
        withDelegate([](BQT_BSDSocketDelegate& d) { d.socketClientDisconnectWithError(); });
    }

    bool interrupted() {
        std::lock_guard<std::mutex> lock(fdMutex);
        return closed || stop.load();
    }
    // Makes a new descriptor visible to Close(); false (and nothing kept) if already closed.
    bool publish(int s) {
        std::lock_guard<std::mutex> lock(fdMutex);
        if (closed || stop.load()) return false;
        fd = s;
        return true;
    }
    void closeFd() {
        std::lock_guard<std::mutex> lock(fdMutex);
        if (fd >= 0) ::close(fd);
        fd = -1;
        closed = true;
    }
    void requestClose() {
        std::lock_guard<std::mutex> lock(fdMutex);
        if (closed) return;
        closed = true;
        // Wakes the loop (and aborts a connect in progress); the thread closes the descriptor.
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    void requestStop() {
        stop = true;
        std::lock_guard<std::mutex> lock(fdMutex);
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }

    // The connection ended because Close() or the stop flag asked for it.
    void leaveOnRequest() {
        closeFd();
        if (stop.load()) return;
        if (manualClose.load()) {
            ENG_LOG("socket manual close");
            return;
        }
        reportDrop();
    }

    // Drops a descriptor that did not connect.
    void unpublish(int s) {
        std::lock_guard<std::mutex> lock(fdMutex);
        if (fd == s) fd = -1;
        ::close(s);
    }

    enum class ConnectStep { Connected, NextAddress, GiveUp };
    // Connects c (non-blocking) and waits for the handshake; GiveUp when the failure was
    // reported here (or the close was asked for) and no other address is to be tried.
    ConnectStep connectOne(int c, const addrinfo* ai);
    // Resolves and connects; the connected descriptor, or -1 once the failure was reported as
    // the flavour reports it.
    int connectProcedure(const std::string& host, int port);
    void doconnect(const std::string& host, int port) {
        const int s = connectProcedure(host, port);
        if (s >= 0) clientSendAndRecv(s);
    }
    // The loop alone, on what an earlier connect left (the plaza's thread).
    void runLoop();
    void clientSendAndRecv(int s);

    // The plaza's outcomes of the connect procedure (see SocketFlavour).
    bool plaza = false;
};

int BQT_BSDSocket::Core::connectProcedure(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);
    addrinfo* res = nullptr;
    // A port outside 0-65535 would silently wrap to another port.
    int rc =
        (port < 0 || port > 65535) ? EAI_SERVICE : getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
    if (rc != 0) {
        ENG_LOG("getaddrinfo() failed! error:%d", rc);
        if (plaza)
            withDelegate([](BQT_BSDSocketDelegate& d) { d.SocketConnectError(); });
        else
            reportDrop();
        return -1;
    }
    if (res && res->ai_family == AF_INET6) {
        // An IPv4 literal on an IPv6-only network: reach it through the NAT64 prefix.
        if (auto nat64 = nat64TextForIPv4Literal(host)) {
            addrinfo* res64 = nullptr;
            rc = getaddrinfo(nat64->c_str(), service.c_str(), &hints, &res64);
            if (rc != 0) {
                ENG_LOG("getaddrinfo() failed! error:%d", rc);
            } else {
                freeaddrinfo(res);
                res = res64;
            }
        }
    }

    // Every address gets a non-blocking connect and at most the ready wait: a peer that never
    // answers (a full backlog, a filter that drops the handshake) costs two seconds, not the
    // kernel's two-minute handshake retries.
    int s = -1;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        const int c =
            ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (c < 0) continue;
        if (!publish(c)) {
            ::close(c);
            break;
        }
        const ConnectStep step = connectOne(c, ai);
        if (step == ConnectStep::Connected) {
            s = c;
            break;
        }
        if (step == ConnectStep::GiveUp) {
            freeaddrinfo(res);
            return -1;
        }
        unpublish(c);
        if (plaza) {
            // The plaza reports every address that did not connect.
            ENG_LOG("socket connect error");
            reportDrop();
        }
        if (interrupted()) break;
    }
    freeaddrinfo(res);
    if (interrupted()) {
        leaveOnRequest();
        return -1;
    }
    if (s < 0) {
        if (plaza) {
            // Reported per address already; the loop, finding no socket, reports it once more.
            ENG_LOG("---------error connect failed");
        } else {
            ENG_LOG("socket connect error");
            withDelegate([](BQT_BSDSocketDelegate& d) { d.SocketConnectError(); });
        }
        return -1;
    }
    withDelegate([](BQT_BSDSocketDelegate& d) { d.socketClientDidConnectionSuccess(); });
    return s;
}

void BQT_BSDSocket::Core::runLoop() {
    int s = -1;
    {
        std::lock_guard<std::mutex> lock(fdMutex);
        if (!closed && !stop.load()) s = fd;
    }
    if (s < 0) {
        if (stop.load()) return;
        ENG_LOG("socket错误，网络断开");
        reportDrop();
        return;
    }
    clientSendAndRecv(s);
}

BQT_BSDSocket::Core::ConnectStep BQT_BSDSocket::Core::connectOne(int c, const addrinfo* ai) {
    int rc;
    do {
        rc = ::connect(c, ai->ai_addr, ai->ai_addrlen);
    } while (rc < 0 && errno == EINTR);
    // EINPROGRESS is the normal answer of a non-blocking connect; anything else is a refusal.
    if (rc < 0 && errno != EINPROGRESS) return ConnectStep::NextAddress;

    const SocketReadiness ready = readyWait(c, kSocketReadyWaitMs);
    if (interrupted()) {
        leaveOnRequest();
        return ConnectStep::GiveUp;
    }
    if (ready != SocketReadiness::Ready) {
        if (ready == SocketReadiness::Timeout)
            ENG_LOG("select timeout\n");
        else
            ENG_LOG("select error:%s\n", strerror(errno));
        reportDrop();
        closeFd();
        return ConnectStep::GiveUp;
    }
    int pending = 0;
    socklen_t len = sizeof pending;
    if (getsockopt(c, SOL_SOCKET, SO_ERROR, &pending, &len) < 0) {
        ENG_LOG("socket error");
        reportDrop();
        closeFd();
        return ConnectStep::GiveUp;
    }
    // The handshake ended in an error (refused, unreachable): this address is not connectable.
    if (pending != 0) return ConnectStep::NextAddress;
    return ConnectStep::Connected;
}

void BQT_BSDSocket::Core::clientSendAndRecv(int s) {
    char buf[net::codec::kRawReadSize];
    BQT_SocketData* pending = nullptr;
    size_t sent = 0;
    // A drop that nobody asked for is reported; after a manual close or with the stop flag it
    // is quiet.
    auto fail = [&](const char* what, bool logFirst) {
        if (stop.load()) return;
        if (manualClose.load()) {
            ENG_LOG("socket manual close");
            return;
        }
        if (logFirst) ENG_LOG("%s", what);
        reportDrop();
        if (!logFirst) ENG_LOG("%s", what);
    };

    while (!stop.load()) {
        if (!pending) {
            withDelegate([&](BQT_BSDSocketDelegate& d) { pending = d.getSocketSendData(); });
            sent = 0;
        }
        pollfd p{s, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0};
        const int rc = poll(&p, 1, kLoopWaitMs);
        if (stop.load()) break;
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (p.revents & POLLNVAL)) {
            fail("select错误，网络断开", false);
            break;
        }
        if (rc == 0) continue;

        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n > 0) {
                withDelegate(
                    [&](BQT_BSDSocketDelegate& d) { d.socketDidReadData(buf, static_cast<int>(n)); });
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                // Nothing after all; wait again.
            } else {
                fail("接收错误，网络断开", false);
                break;
            }
        }
        if (pending && (p.revents & POLLOUT)) {
            bool failed = false;
            // The packet goes out in full before the next one is taken; a full send buffer
            // just waits for the next writable turn.
            while (sent < pending->getLength()) {
                const ssize_t n =
                    ::send(s, pending->getData() + sent, pending->getLength() - sent, MSG_NOSIGNAL);
                if (n > 0) {
                    sent += static_cast<size_t>(n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    break;
                } else {
                    failed = true;
                    break;
                }
            }
            if (failed) {
                fail("发送错误，网络断开", true);
                break;
            }
            if (sent == pending->getLength()) {
                pending->release();
                pending = nullptr;
            }
        }
    }
    if (pending) pending->release();
    closeFd();
}

BQT_BSDSocket::BQT_BSDSocket(SocketFlavour flavour) : core_(std::make_shared<Core>()) {
    core_->plaza = flavour == SocketFlavour::Plaza;
}

BQT_BSDSocket* BQT_BSDSocket::createWithNoAutoRelease() {
    return new BQT_BSDSocket(SocketFlavour::Room);
}

BQT_BSDSocket::~BQT_BSDSocket() {
    setDelegate(nullptr);
    core_->requestStop();
    // The stop flag and the shutdown end the loop, and a connect in progress, within one turn.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();  // released from its own thread: it leaves right after this
        else
            thread_.join();
    }
}

void BQT_BSDSocket::setDelegate(BQT_BSDSocketDelegate* delegate) {
    std::lock_guard<std::mutex> lock(core_->delegateMutex);
    core_->delegate = delegate;
}

void BQT_BSDSocket::doconnect(const char* host, int port) {
    core_->doconnect(host ? host : "", port);
}

bool BQT_BSDSocket::startThread(const char* host, int port) {
    return launch([h = std::string(host ? host : ""), port](Core& core) { core.doconnect(h, port); });
}

bool BQT_BSDSocket::connectHere(const char* host, int port) {
    return core_->connectProcedure(host ? host : "", port) >= 0;
}

bool BQT_BSDSocket::startLoopThread() {
    return launch([](Core& core) { core.runLoop(); });
}

bool BQT_BSDSocket::launch(std::function<void(Core&)> body) {
    if (thread_.joinable()) return false;
    ++g_liveThreads;
    try {
        thread_ = std::thread([core = core_, body = std::move(body)] {
            body(*core);
            --g_liveThreads;
        });
    } catch (...) {
        --g_liveThreads;
        return false;
    }
    return true;
}

void BQT_BSDSocket::Close() {
    core_->requestClose();
}
void BQT_BSDSocket::setManualCloseFlag(bool manual) {
    core_->manualClose = manual;
}
bool BQT_BSDSocket::isManualClose() const {
    return core_->manualClose.load();
}
void BQT_BSDSocket::setReadyWait(ReadyWait wait) {
    core_->readyWait = wait ? std::move(wait) : waitForSocketReady;
}
int BQT_BSDSocket::liveThreads() {
    return g_liveThreads.load();
}
