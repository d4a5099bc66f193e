/*
 * Runs many framed client connections on one thread around a level-triggered epoll set. Each turn
 * of run() handles socket events, writes the queued replies, runs posted work and timers, and only
 * then frees the connections closed in that turn. Input goes from handleRead through the codec and
 * PacketRelay to onPacket; output goes from send() into a per-connection buffer that flushQueued
 * writes, with handleWrite taking over when the socket is full. Closing and handing over are only
 * marked by the public calls and carried out later by processPendingCloses, so callbacks can ask
 * for them freely. Other threads may use only post() and stop(), and listen() and setIdSpace()
 * belong before run().
 */
#include "net/server/ServerLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/codec/PacketFormat.h"
#include "net/server/ServerLog.h"

namespace net::server {

namespace {

// epoll tags below the first connection id.
constexpr uint64_t kListenTag = 1;
// handleEvent compares tags before it looks up ids, so a connection with id 1 or 2 would be taken
// for the listener or the wake descriptor. The ids start at 16 by default; setIdSpace must be
// given values that stay clear of both.
constexpr uint64_t kWakeTag = 2;
// One recv per event takes at most this much. What remains is reported again in the next turn, so
// a busy peer cannot starve the others.
constexpr size_t kReadSize = 16 * 1024;
constexpr int kMaxEvents = 256;
// Bounds the accepts of one listener event. Clients still in the backlog keep the listener
// readable, so the next turn goes on with them after the open connections had theirs.
constexpr int kAcceptBurst = 128;

// The text carries no port because it is the key for the quota: two sockets from one address must
// count together. A family other than IPv4 or IPv6 gives "?".
std::string hostName(const sockaddr_storage& ss) {
    char host[INET6_ADDRSTRLEN] = "?";
    if (ss.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&ss)->sin_addr, host, sizeof host);
    } else if (ss.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&ss)->sin6_addr, host, sizeof host);
    }
    return host;
}

std::string peerName(const sockaddr_storage& ss) {
    uint16_t port = 0;
    if (ss.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<const sockaddr_in*>(&ss)->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(&ss)->sin6_port);
    }
    // An IPv6 address gets no brackets: ::1 with port 7610 becomes "::1:7610".
    return hostName(ss) + ":" + std::to_string(port);
}

}  // namespace

const char* toString(CloseReason reason) {
    switch (reason) {
        case CloseReason::PeerClosed:
            return "peer closed";
        case CloseReason::ReadError:
            return "read error";
        case CloseReason::WriteError:
            return "write error";
        case CloseReason::BadStream:
            return "bad stream";
        case CloseReason::Requested:
            return "requested";
        case CloseReason::LoopStopped:
            return "loop stopped";
    }
    return "?";
}

const char* toString(SendStatus status) {
    switch (status) {
        case SendStatus::Ok:
            return "ok";
        case SendStatus::NoConnection:
            return "no connection";
        case SendStatus::Closing:
            return "closing";
        case SendStatus::NoKey:
            return "no key yet";
        case SendStatus::TooLong:
            return "body too long";
        case SendStatus::QueueFull:
            return "queue full";
        case SendStatus::WrongThread:
            return "wrong thread";
    }
    return "?";
}

struct HeldPacket {
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> body;
};

// Held by shared_ptr because a connection can outlive its place in conns_: in graveyard_ until the
// turn ends, or inside the task that carries it to another loop.
struct ServerLoop::Connection {
    Connection(ConnId i, int f, unsigned maxBad) : id(i), fd(f), codec(maxBad) {}
    // A connection lost on its way to another loop (that loop had ended) still lets go of its
    // socket.
    ~Connection() {
        if (fd >= 0) ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // With 100 bytes in out and outHead at 30, 70 bytes still wait to be written.
    size_t queued() const { return out.size() - outHead; }

    ConnId id;
    int fd;
    std::string host;  // the peer's address, counted in the quota
    ServerCodec codec;
    std::vector<uint8_t> out;  // scrambled packets not yet written, from outHead on
    size_t outHead = 0;
    // Mirrors what epoll holds for fd, so that updateInterest can skip the system call when
    // nothing changes.
    uint32_t interest = 0;  // epoll events currently registered
    void* userData = nullptr;
    uint64_t lastReceiveMs = 0;
    uint64_t closeDeadlineMs = 0;
    // Set when the queue grows above pauseReadingAbove and cleared only at half of it, so that
    // reading does not flip on and off around one value.
    bool readPaused = false;
    // closing: no more reading and no new packets, but the queue is still being written. dead: the
    // socket is closed and the id is gone from conns_; the object remains only for code still
    // holding a reference.
    bool closing = false;
    bool dead = false;
    bool flushPending = false;  // packets queued during this turn, written when it ends
    CloseReason pendingReason = CloseReason::Requested;
    // Set by handOver: the loop it moves to, what runs there, and the packets read meanwhile.
    ServerLoop* moveTo = nullptr;
    std::function<void(bool)> arrived;
    std::vector<HeldPacket> held;
};

// Hands the codec's packets to onPacket until the connection is closed or closing.
class ServerLoop::PacketRelay final : public codec::PacketSink {
  public:
    PacketRelay(ServerLoop& loop, Connection& c) : loop_(loop), c_(c) {}
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override {
        if (c_.moveTo) {
            // On its way to another loop: that loop's service gets it.
            c_.held.push_back(HeldPacket{mainCmd, subCmd, std::vector<uint8_t>(body, body + length)});
            return true;
        }
        if (loop_.cb_.onPacket) loop_.cb_.onPacket(c_.id, mainCmd, subCmd, body, length);
        // The callback may have asked to close the connection; false then ends the delivery of the
        // packets behind this one.
        return !c_.dead && !c_.closing;
    }

  private:
    ServerLoop& loop_;
    Connection& c_;
};

ServerLoop::ServerLoop(LoopCallbacks callbacks, LoopLimits limits, std::shared_ptr<ConnectionQuota> quota)
    : cb_(std::move(callbacks)),
      limits_(limits),
      quota_(quota ? std::move(quota)
                   : std::make_shared<ConnectionQuota>(limits.maxConnections, limits.maxPerAddress)),
      readBuf_(new uint8_t[kReadSize]) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Without an epoll descriptor listen() returns false and run() returns at once, which is how a
    // caller notices the failure.
    if (epollFd_ < 0 || wakeFd_ < 0) {
        serverLog(ServerLogLevel::Error, "server loop: epoll or eventfd failed: %s", strerror(errno));
        return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

ServerLoop::~ServerLoop() {
    conns_.clear();  // each closes its socket
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (epollFd_ >= 0) ::close(epollFd_);
    if (reserveFd_ >= 0) ::close(reserveFd_);
}

uint64_t ServerLoop::nowMs() const {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so deadlines hold. Its origin
    // is arbitrary: only differences mean something. All loops of the process read the same clock,
    // so lastReceiveMs stays valid after a move.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ServerLoop::mayTouch() const {
    // run() stores loopThread_ before it sets running_, so whoever reads running_ as true also
    // sees the right thread id.
    return !running_.load() || std::this_thread::get_id() == loopThread_;
}

// Use the pointer within the current turn only: a closed connection is freed when graveyard_ is
// cleared, and a moved one belongs to another thread.
ServerLoop::Connection* ServerLoop::find(ConnId id) const {
    auto it = conns_.find(id);
    return it == conns_.end() ? nullptr : it->second.get();
}

bool ServerLoop::listen(const std::string& host, uint16_t port) {
    if (epollFd_ < 0 || listenFd_ >= 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric host and service only: no name lookup can block here, and a host name is refused as
    // a bad address.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0 || !res) {
        serverLog(ServerLogLevel::Error, "server loop: bad listen address %s: %s", host.c_str(),
                  gai_strerror(rc));
        return false;
    }
    const int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0;
    if (ok) {
        const int one = 1;
        // Lets a restarted server bind its port while old connections of that port are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ok = ::bind(fd, res->ai_addr, res->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    }
    freeaddrinfo(res);
    if (!ok) {
        serverLog(ServerLogLevel::Error, "server loop: cannot listen on %s:%u: %s", host.c_str(), port,
                  strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // With port 0 the system has chosen the port, so the real one is read back for port().
    getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenTag;
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        return false;
    }
    // Set only once everything has succeeded, so a failed listen() can be tried again with another
    // address.
    listenFd_ = fd;
    serverLog(ServerLogLevel::Info, "server loop: listening on %s:%u", host.c_str(), port_);
    return true;
}

void ServerLoop::setIdSpace(ConnId first, ConnId step) {
    if (running_.load()) return;
    nextId_ = first;
    // Two loops given (16, 2) and (17, 2) number their connections 16, 18, 20 and 17, 19, 21,
    // which never collide. A step of 0 would give every connection the same id, hence the fallback
    // to 1.
    idStep_ = step > 0 ? step : 1;
}

void ServerLoop::stopListening() {
    if (!mayTouch() || listenFd_ < 0) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
    ::close(listenFd_);
    listenFd_ = -1;
    serverLog(ServerLogLevel::Info, "server loop: no longer accepting connections");
}

void ServerLoop::stop() {
    // The flag is set before the wake, so the woken loop finds it. It is not reset anywhere: a
    // run() that starts after stop() goes straight to its closing steps.
    stopRequested_ = true;
    wake();
}

void ServerLoop::wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    // A full counter already means "wake up"; nothing to do on failure.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void ServerLoop::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Only the push is under the lock; the wake afterwards ends a wait in epoll_wait that
        // could otherwise last up to a second.
        posted_.push_back(std::move(fn));
    }
    wake();
}

void ServerLoop::runPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Taking the whole list lets the functions run without the lock, so they may call post()
        // themselves. What they post runs in the next turn, which the wake starts without delay.
        work.swap(posted_);
    }
    for (auto& fn : work) {
        fn();
        // Closes asked for by one function are finished before the next runs, which then no longer
        // finds those connections.
        processPendingCloses();
    }
    flushQueued();
}

void ServerLoop::run() {
    if (epollFd_ < 0) return;
    // Must come before running_ is set, since mayTouch compares against it as soon as running_ is
    // true.
    loopThread_ = std::this_thread::get_id();
    running_ = true;
    processPendingCloses();
    epoll_event events[kMaxEvents];
    while (!stopRequested_.load()) {
        const uint64_t now = nowMs();
        int64_t timeout = timers_.msUntilNext(now);
        const int64_t deadline = closeDeadlines_.msUntilNext(now);
        // A negative value means nothing is due. With a timer in 400 ms and a close deadline in
        // 250 ms the wait is 250; with neither, or with 5000, it is 1000.
        if (deadline >= 0 && (timeout < 0 || deadline < timeout)) timeout = deadline;
        if (timeout < 0 || timeout > 1000) timeout = 1000;
        const int n = epoll_wait(epollFd_, events, kMaxEvents, static_cast<int>(timeout));
        // An interrupted wait is no error: n is -1, the event loop below is skipped and timers
        // still run.
        if (n < 0 && errno != EINTR) {
            serverLog(ServerLogLevel::Error, "server loop: epoll_wait failed: %s", strerror(errno));
            break;
        }
        for (int i = 0; i < n; ++i) {
            handleEvent(events[i].data.u64, events[i].events);
            // Done after each event so that a later event of the same batch for a connection just
            // closed finds no id and is dropped.
            processPendingCloses();
        }
        flushQueued();
        runPosted();
        timers_.runDue(nowMs());
        flushQueued();
        processPendingCloses();
        checkCloseDeadlines();
        // Last step of the turn: until here, code further up the stack may still hold references
        // to connections closed meanwhile.
        graveyard_.clear();
    }
    // Work posted before the stop still runs and its packets are written before the connections
    // are closed below.
    runPosted();
    flushQueued();
    processPendingCloses();
    std::vector<ConnId> open;
    // The ids are copied first because closeNow erases from conns_, and an onClose callback may
    // close others too.
    for (auto& [id, c] : conns_) open.push_back(id);
    for (ConnId id : open)
        if (Connection* c = find(id)) closeNow(*c, CloseReason::LoopStopped);
    graveyard_.clear();
    running_ = false;
}

void ServerLoop::handleEvent(uint64_t tag, uint32_t events) {
    if (tag == kWakeTag) {
        uint64_t count;
        // Reading resets the counter to zero; otherwise the descriptor would stay readable and the
        // loop would spin. Many wakes between two turns collapse into one event.
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        return;
    }
    if (tag == kListenTag) {
        acceptAll();
        return;
    }
    Connection* c = find(tag);
    if (!c || c->dead) return;
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) {
        if (c->closing) {
            // Reading has stopped; a hang-up still ends the connection.
            if (events & (EPOLLHUP | EPOLLERR)) closeNow(*c, CloseReason::PeerClosed);
        } else {
            handleRead(*c);
        }
    }
    // handleRead may have closed the connection, but c still points to a live object because
    // graveyard_ holds it until the end of the turn.
    if (!c->dead && (events & EPOLLOUT)) handleWrite(*c);
}

void ServerLoop::acceptAll() {
    for (int i = 0; i < kAcceptBurst; ++i) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        const int fd =
            accept4(listenFd_, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The client gave up while in the backlog, or a signal came in: neither says anything
            // about the next client.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if ((errno == EMFILE || errno == ENFILE) && reserveFd_ >= 0) {
                // Out of descriptors: take the waiting client off the backlog and refuse it,
                // or the listener would stay readable forever.
                ::close(reserveFd_);
                const int refused = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0) ::close(refused);
                reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                serverLog(ServerLogLevel::Warn, "server loop: out of descriptors, client refused");
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                serverLog(ServerLogLevel::Warn, "server loop: accept failed: %s", strerror(errno));
            return;
        }
        std::string host = hostName(ss);
        // An admitted connection keeps its place until release() is called: below if epoll refuses
        // it, in closeNow when it closes, or in adopt if the target loop cannot register it.
        const ConnectionQuota::Verdict verdict = quota_->admit(host);
        if (verdict == ConnectionQuota::Verdict::TooMany) {
            ::close(fd);
            serverLog(ServerLogLevel::Warn, "server loop: connection limit %zu reached, client refused",
                      quota_->maxConnections());
            continue;
        }
        if (verdict == ConnectionQuota::Verdict::TooManyFromAddress) {
            ::close(fd);
            serverLog(ServerLogLevel::Debug, "server loop: %s holds %zu connections already, refused",
                      host.c_str(), quota_->fromAddress(host));
            continue;
        }
        const int one = 1;
        // Packets leave without waiting for earlier ones to be acknowledged; grouping is already
        // done by writing the queue once per turn.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const ConnId id = nextId_;
        nextId_ += idStep_;
        auto conn = std::make_shared<Connection>(id, fd, limits_.maxBadPackets);
        conn->host = std::move(host);
        conn->lastReceiveMs = nowMs();
        conn->interest = EPOLLIN | EPOLLRDHUP;
        epoll_event ev{};
        ev.events = conn->interest;
        ev.data.u64 = id;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            serverLog(ServerLogLevel::Warn, "server loop: epoll add failed: %s", strerror(errno));
            quota_->release(conn->host);
            continue;  // the connection closes its socket
        }
        conns_.emplace(id, std::move(conn));
        serverLog(ServerLogLevel::Debug, "server loop: connection %llu from %s open",
                  static_cast<unsigned long long>(id), peerName(ss).c_str());
        // With three loops in spread_, admitted connections go to 0, 1, 2, 0 and so on. Refused
        // clients do not use up a turn.
        ServerLoop* owner = spread_.empty() ? this : spread_[accepted_++ % spread_.size()];
        if (owner != this) {
            // It opens on the loop whose turn it is, before anything it sends is handled.
            handOver(id, *owner, [owner, id, peer = peerName(ss)](bool arrived) {
                if (arrived && owner->cb_.onOpen) owner->cb_.onOpen(id, peer);
            });
        } else if (cb_.onOpen) {
            cb_.onOpen(id, peerName(ss));
        }
        // handOver has only marked the connection; this call moves it now, before any event for it
        // can be read here.
        processPendingCloses();
    }
}

void ServerLoop::handleRead(Connection& c) {
    const ssize_t n = ::recv(c.fd, readBuf_.get(), kReadSize, 0);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        closeNow(c, CloseReason::ReadError);
        return;
    }
    if (n == 0) {
        closeNow(c, CloseReason::PeerClosed);
        return;
    }
    c.lastReceiveMs = nowMs();
    PacketRelay relay(*this, c);
    const StreamFault fault = c.codec.receive(readBuf_.get(), static_cast<size_t>(n), relay);
    // Checked before the fault: a connection already closed during delivery must not be reported a
    // second time.
    if (c.dead) return;
    if (fault != StreamFault::None) {
        serverLog(ServerLogLevel::Info, "server loop: connection %llu dropped: %s",
                  static_cast<unsigned long long>(c.id), toString(fault));
        closeNow(c, CloseReason::BadStream);
    }
}

void ServerLoop::handleWrite(Connection& c) {
    while (c.queued() > 0) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.outHead, c.queued(), MSG_NOSIGNAL);
        if (n > 0) {
            c.outHead += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket is full: the rest stays queued and updateInterest keeps asking for
        // writability.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closeNow(c, CloseReason::WriteError);
        return;
    }
    if (c.queued() == 0) {
        c.out.clear();
        c.outHead = 0;
        // This is where a close() that found packets waiting completes, usually well before its
        // deadline.
        if (c.closing) {
            closeNow(c, CloseReason::Requested);
            return;
        }
    } else if (c.outHead >= 64 * 1024 && c.outHead * 2 >= c.out.size()) {
        // Drops the written front only when it is at least 64 KiB and half the buffer, so the
        // bytes moved never exceed those already sent. With 100 of 160 KiB written, 60 KiB move
        // down; with 100 of 300 it waits.
        c.out.erase(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.outHead));
        c.outHead = 0;
    }
    // With pauseReadingAbove at 1000 bytes, reading stops at 1001 and resumes at 500.
    if (c.readPaused && c.queued() <= limits_.pauseReadingAbove / 2) c.readPaused = false;
    updateInterest(c);
}

void ServerLoop::updateInterest(Connection& c) {
    // No hang-up interest while not reading: a half-closed peer would keep the loop spinning.
    uint32_t want = 0;
    if (!c.readPaused && !c.closing) want |= EPOLLIN | EPOLLRDHUP;
    // Asked for only while something waits: an idle socket is nearly always writable and would
    // wake the loop without end.
    if (c.queued() > 0) want |= EPOLLOUT;
    if (want == c.interest) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = c.id;
    // interest changes only when epoll accepted the change, so a failed call is tried again next
    // time.
    if (epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev) == 0) c.interest = want;
}

void ServerLoop::closeNow(Connection& c, CloseReason reason) {
    if (c.dead) return;
    // Set first, so that a nested call for the same connection returns at once and the socket,
    // quota and callback are handled a single time.
    c.dead = true;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    if (reason == CloseReason::Requested || reason == CloseReason::LoopStopped) {
        // End the stream after what was written, and take what the peer sent meanwhile: closing
        // with unread input would reset the connection, and the peer could lose the last packets.
        ::shutdown(c.fd, SHUT_WR);
        // At most four reads, 64 KiB in all, so a peer that keeps sending cannot hold up the loop
        // here.
        for (int i = 0; i < 4 && ::recv(c.fd, readBuf_.get(), kReadSize, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    ::close(c.fd);
    // Keeps the destructor from closing the number again, which may belong to a new socket by
    // then.
    c.fd = -1;
    quota_->release(c.host);
    auto it = conns_.find(c.id);
    if (it != conns_.end()) {
        // c refers to this very object, so it must survive the erase; callers up the stack read
        // c.dead afterwards as well.
        graveyard_.push_back(std::move(it->second));
        conns_.erase(it);
    }
    serverLog(ServerLogLevel::Debug, "server loop: connection %llu closed: %s",
              static_cast<unsigned long long>(c.id), toString(reason));
    if (c.moveTo) {
        // Closed before it could move: the other loop hears of it instead of this one's callbacks.
        ServerLoop* target = c.moveTo;
        c.moveTo = nullptr;
        target->post([arrived = std::move(c.arrived)] { arrived(false); });
        return;
    }
    // The id has left conns_ by now: inside onClose, isOpen() is false, userData() gives null and
    // send() gives NoConnection.
    if (cb_.onClose) cb_.onClose(c.id, reason);
}

void ServerLoop::processPendingCloses() {
    // Repeats because an onClose callback may close further connections. An id listed twice does
    // no harm: the second lookup finds nothing.
    while (!pendingClose_.empty()) {
        std::vector<ConnId> ids;
        ids.swap(pendingClose_);
        for (ConnId id : ids)
            if (Connection* c = find(id)) closeNow(*c, c->pendingReason);
    }
    // Moves come after the closes, so a connection that has just been closed is not moved.
    if (!pendingMoves_.empty()) processMoves();
}

void ServerLoop::checkCloseDeadlines() {
    const uint64_t now = nowMs();
    for (ConnId id : closeDeadlines_.takeDue(now)) {
        Connection* c = find(id);
        // The entry in closeDeadlines_ is not removed when a connection finishes early; the lookup
        // then simply fails. For one that is still closing, the unsent rest of the queue is given
        // up.
        if (c && c->closing && now >= c->closeDeadlineMs) closeNow(*c, CloseReason::Requested);
    }
}

bool ServerLoop::handOver(ConnId id, ServerLoop& target, std::function<void(bool arrived)> arrived) {
    if (!mayTouch() || &target == this) return false;
    Connection* c = find(id);
    if (!c || c->dead || c->closing || c->moveTo) return false;
    c->moveTo = &target;
    c->arrived = std::move(arrived);
    // Only noted here, since the caller may be inside a callback for this connection. Packets sent
    // before the move happens are still queued and travel along.
    pendingMoves_.push_back(id);
    return true;
}

void ServerLoop::processMoves() {
    std::vector<ConnId> ids;
    ids.swap(pendingMoves_);
    for (ConnId id : ids) {
        auto it = conns_.find(id);
        // A close() in the meantime has cleared moveTo, which cancels the move.
        if (it == conns_.end() || it->second->dead || !it->second->moveTo) continue;
        std::shared_ptr<Connection> c = std::move(it->second);
        conns_.erase(it);
        // Must precede the post below: once the target has the connection, this loop's epoll set
        // must report no more events for it.
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, c->fd, nullptr);
        c->interest = 0;
        // The id may still be in toFlush_; flushQueued will not find it here and skips it.
        c->flushPending = false;  // the target writes what is queued
        ServerLoop* target = c->moveTo;
        c->moveTo = nullptr;
        auto arrived = std::move(c->arrived);
        // From here on only the target's thread may touch the connection. The shared_ptr in the
        // task owns it, so a task that is destroyed without running still closes the socket.
        target->post([target, c, arrived] { target->adopt(c, arrived); });
    }
}

void ServerLoop::adopt(std::shared_ptr<Connection> c, std::function<void(bool)> arrived) {
    Connection& conn = *c;
    // A connection paused for a full queue arrives paused and resumes reading once handleWrite has
    // drained it far enough.
    uint32_t want = conn.readPaused ? 0 : (EPOLLIN | EPOLLRDHUP);
    if (conn.queued() > 0) want |= EPOLLOUT;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = conn.id;
    // Bytes that reached the socket while it was in no epoll set are not lost: they are reported
    // as readable after this call.
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, conn.fd, &ev) != 0) {
        serverLog(ServerLogLevel::Warn, "server loop: epoll add of a moved connection failed: %s",
                  strerror(errno));
        quota_->release(conn.host);
        arrived(false);
        return;  // the connection closes its socket
    }
    conn.interest = want;
    conns_.emplace(conn.id, c);
    // Runs before the held packets, so the receiving service can set up its state for the
    // connection first.
    arrived(true);
    // What was read on the way, in order, as if read here.
    std::vector<HeldPacket> held;
    held.swap(conn.held);
    // If five packets are held and the callback for the second hands the connection over again,
    // the third to fifth go back into conn.held in order and travel on.
    for (size_t i = 0; i < held.size(); ++i) {
        if (conn.dead || conn.closing) break;
        if (conn.moveTo) {
            // Moved on again: the rest goes with it.
            conn.held.insert(conn.held.begin(), std::make_move_iterator(held.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(held.end()));
            break;
        }
        const HeldPacket& p = held[i];
        if (cb_.onPacket)
            cb_.onPacket(conn.id, p.mainCmd, p.subCmd, p.body.data(), static_cast<uint16_t>(p.body.size()));
    }
    processPendingCloses();
}

SendStatus ServerLoop::send(ConnId id, uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length) {
    if (!mayTouch()) return SendStatus::WrongThread;
    Connection* c = find(id);
    if (!c || c->dead) return SendStatus::NoConnection;
    if (c->closing) return SendStatus::Closing;
    if (!c->codec.hasKey()) return SendStatus::NoKey;
    if (length > codec::kMaxBody) return SendStatus::TooLong;
    // The limit covers header and body and is checked before encoding, so a refused packet leaves
    // the buffer and the codec untouched.
    if (c->queued() + codec::kHeaderSize + length > limits_.maxQueuedBytes) return SendStatus::QueueFull;
    // Must be read before encode, which appends to out.
    const bool wasIdle = c->queued() == 0;
    const EncodeStatus st = c->codec.encode(mainCmd, subCmd, body, length, c->out);
    if (st == EncodeStatus::NoKey) return SendStatus::NoKey;
    if (st == EncodeStatus::TooLong) return SendStatus::TooLong;

    // Nothing else was waiting: the queue is written when this turn of the loop ends, so that
    // the packets one request causes leave in one write. Otherwise it already waits for
    // writability and order is kept.
    if (wasIdle && !c->flushPending) {
        // Keeps the id in toFlush_ once: of three sends in one turn to an idle connection, only
        // the first adds it.
        c->flushPending = true;
        toFlush_.push_back(id);
    }
    // epoll is told later, when flushQueued or handleWrite calls updateInterest; if the queue has
    // shrunk to half by then, reading never stops.
    if (c->queued() > limits_.pauseReadingAbove) c->readPaused = true;
    if (!running_.load()) flushQueued();  // no turn to end: write now
    return SendStatus::Ok;
}

void ServerLoop::flushQueued() {
    std::vector<ConnId> ids;
    // Works on a copy of the list, so an id added later waits for the next flush.
    ids.swap(toFlush_);
    for (ConnId id : ids) {
        Connection* c = find(id);
        if (!c || c->dead) continue;
        c->flushPending = false;
        bool failed = false;
        while (c->queued() > 0) {
            const ssize_t n = ::send(c->fd, c->out.data() + c->outHead, c->queued(), MSG_NOSIGNAL);
            if (n > 0) {
                c->outHead += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A full socket is not a failure: the rest stays queued, and updateInterest below
            // hands it to handleWrite.
            failed = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
        if (failed) {
            // Closed after this turn, like a failed write anywhere else.
            c->pendingReason = CloseReason::WriteError;
            // Refuses further sends until the close is carried out. closeNow is not called here
            // because flush() may run inside a callback that still uses the connection.
            c->closing = true;
            pendingClose_.push_back(id);
            continue;
        }
        if (c->queued() == 0) {
            c->out.clear();
            c->outHead = 0;
            // A connection asked to close once its queue is written.
            if (c->closing) {
                pendingClose_.push_back(id);
                continue;
            }
        }
        if (c->readPaused && c->queued() <= limits_.pauseReadingAbove / 2) c->readPaused = false;
        // Registers for writability if something is left, and applies a pause in reading that
        // send() has set.
        updateInterest(*c);
    }
}

bool ServerLoop::close(ConnId id) {
    if (!mayTouch()) return false;
    Connection* c = find(id);
    if (!c || c->dead) return false;
    // A repeated close() keeps the first deadline, so it cannot prolong the wait.
    if (c->closing) return true;
    if (c->moveTo) {
        // Closed before it moved: it stays here, and the other loop hears that it will not come.
        ServerLoop* target = c->moveTo;
        c->moveTo = nullptr;
        target->post([arrived = std::move(c->arrived)] { arrived(false); });
        c->held.clear();  // a closing connection reads nothing more
    }
    c->closing = true;
    c->pendingReason = CloseReason::Requested;
    // With the clock at 10000 and closeFlushMs at 3000, a peer that does not take its packets is
    // cut off at 13000.
    c->closeDeadlineMs = nowMs() + limits_.closeFlushMs;
    closeDeadlines_.add(id, c->closeDeadlineMs);
    // With nothing queued the close happens at the next processPendingCloses; otherwise the one
    // that empties the queue, handleWrite or flushQueued, brings it about, or else the deadline.
    if (c->queued() == 0)
        pendingClose_.push_back(id);
    else
        updateInterest(*c);
    return true;
}

bool ServerLoop::isOpen(ConnId id) const {
    const Connection* c = find(id);
    // Still true for a connection that is closing, although send() already refuses it.
    return c && !c->dead;
}

void ServerLoop::setUserData(ConnId id, void* data) {
    // The pointer is only stored: whoever sets it must free what it points to. It moves along with
    // the connection in a hand-over.
    if (Connection* c = find(id)) c->userData = data;
}

void* ServerLoop::userData(ConnId id) const {
    const Connection* c = find(id);
    return c ? c->userData : nullptr;
}

TimerId ServerLoop::addTimer(uint32_t intervalMs, std::function<void()> fn) {
    // 0 reports a call from the wrong thread; no timer is added.
    if (!mayTouch()) return 0;
    return timers_.add(nowMs(), intervalMs, [this, fn = std::move(fn)] {
        fn();
        // Closes asked for by this timer are finished before the next due timer runs.
        processPendingCloses();
    });
}

bool ServerLoop::cancelTimer(TimerId id) {
    return mayTouch() && timers_.cancel(id);
}

void ServerLoop::forEachConnection(const std::function<void(ConnId)>& fn) const {
    std::vector<ConnId> ids;
    ids.reserve(conns_.size());
    // The ids are copied because fn may change conns_; the lookup below skips those that fn has
    // removed meanwhile.
    for (const auto& [id, c] : conns_) ids.push_back(id);
    for (ConnId id : ids)
        if (find(id)) fn(id);
}

uint64_t ServerLoop::lastReceiveMs(ConnId id) const {
    const Connection* c = find(id);
    // 0 stands for an unknown id. Check isOpen() before computing a silence from it, or the result
    // is the whole clock value.
    return c ? c->lastReceiveMs : 0;
}

size_t ServerLoop::queuedBytes(ConnId id) const {
    const Connection* c = find(id);
    return c ? c->queued() : 0;
}

bool ServerLoop::hasKey(ConnId id) const {
    const Connection* c = find(id);
    return c && c->codec.hasKey();
}

}  // namespace net::server
