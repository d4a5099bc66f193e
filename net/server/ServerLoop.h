#pragma once
// A non-blocking epoll loop for thousands of client connections of the framed, scrambled
// protocol: it accepts, reads and unscrambles, queues and writes scrambled packets with
// back-pressure limits, closes, keeps per-connection user data and runs timers (keep-alive
// probes, silence limits). One thread runs the loop; other threads reach it through post().
// Several loops may share the connections of one port (spreadAccepted) with caps counted for
// them all (a shared ConnectionQuota), and hand a connection over to one another (handOver).
//
//   ServerLoop loop(callbacks);
//   loop.listen("127.0.0.1", 7610);
//   std::thread t([&] { loop.run(); });
//   ...  loop.post([&] { loop.send(id, 100, 101, body, n); });
//   loop.stop(); t.join();

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/server/CloseDeadlines.h"
#include "net/server/ConnectionQuota.h"
#include "net/server/LoopTimers.h"
#include "net/server/ServerCodec.h"
#include "net/server/ServerTypes.h"

namespace net::server {

class ServerLoop {
  public:
    // `quota` counts the connections against the caps of `limits`; null: a quota of its own.
    // Loops that share a listener share one quota.
    explicit ServerLoop(LoopCallbacks callbacks, LoopLimits limits = {},
                        std::shared_ptr<ConnectionQuota> quota = nullptr);
    // The loop must have returned from run() (or never run).
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // Binds and listens on a numeric address ("127.0.0.1", "::1", "0.0.0.0"); port 0 picks a
    // free port. Call before run().
    bool listen(const std::string& host, uint16_t port);
    uint16_t port() const { return port_; }
    // The connections this loop accepts are given to these loops in turn (this one may be among
    // them): each opens there (onOpen on that loop's thread). Call before run().
    void spreadAccepted(std::vector<ServerLoop*> loops) { spread_ = std::move(loops); }
    // Connection ids are first, first + step, first + 2 step...: loops that hand connections to
    // one another give each a space of its own, so that an id stays unique as it moves. Call
    // before run().
    void setIdSpace(ConnId first, ConnId step);

    // Runs on the calling thread until stop(). On the way out every open connection is closed
    // (onClose with LoopStopped) and the work still posted is run.
    void run();

    // Closes the listening socket: no connection is accepted any more; those open stay.
    void stopListening();

    // --- Any thread ---
    void stop();
    // Runs fn on the loop's thread, in posting order.
    void post(std::function<void()> fn);
    bool isRunning() const { return running_.load(); }

    // --- The loop's thread (or any thread while the loop is not running) ---
    // Scrambles and queues one packet; nothing is queued unless it returns Ok.
    SendStatus send(ConnId id, uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length);
    // Stops reading, sends what is queued, then closes (at most closeFlushMs later). False for an
    // unknown id.
    bool close(ConnId id);
    // Writes now what was queued for idle connections during this turn (otherwise written
    // when the turn ends, so that the packets one request causes leave in one write).
    void flush() { flushQueued(); }
    // Moves an open connection, with its stream state and its queued output, to `target` (another
    // loop, on its own thread). It is no longer served here once the current callback returns;
    // `arrived` then runs on the target's thread: with true once the connection is the target's
    // (same id; send() works there), with false when it closed before it could move. Packets read
    // meanwhile reach the target's onPacket after `arrived`. No onClose here for a moved
    // connection. False (nothing happens) for an unknown or closing connection.
    bool handOver(ConnId id, ServerLoop& target, std::function<void(bool arrived)> arrived);
    bool isOpen(ConnId id) const;
    void setUserData(ConnId id, void* data);
    void* userData(ConnId id) const;
    // A repeating timer on the loop's thread.
    TimerId addTimer(uint32_t intervalMs, std::function<void()> fn);
    bool cancelTimer(TimerId id);
    size_t connectionCount() const { return conns_.size(); }
    // Visits every open connection (closing ones included); fn may send or close.
    void forEachConnection(const std::function<void(ConnId)>& fn) const;
    // The loop's monotonic clock, and the last time a connection received bytes (or opened).
    uint64_t nowMs() const;
    uint64_t lastReceiveMs(ConnId id) const;
    size_t queuedBytes(ConnId id) const;
    // Whether the client's first packet (with its key) has arrived.
    bool hasKey(ConnId id) const;

  private:
    struct Connection;
    class PacketRelay;

    bool mayTouch() const;
    Connection* find(ConnId id) const;
    void handleEvent(uint64_t tag, uint32_t events);
    void acceptAll();
    void handleRead(Connection& c);
    void handleWrite(Connection& c);
    void updateInterest(Connection& c);
    void closeNow(Connection& c, CloseReason reason);
    void processPendingCloses();
    void checkCloseDeadlines();
    void processMoves();
    void adopt(std::shared_ptr<Connection> c, std::function<void(bool)> arrived);
    void runPosted();
    // Writes what this turn queued for idle connections.
    void flushQueued();
    void wake();

    LoopCallbacks cb_;
    LoopLimits limits_;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int listenFd_ = -1;
    int reserveFd_ = -1;  // given up to accept-and-close when the process is out of descriptors
    uint16_t port_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::thread::id loopThread_;

    std::shared_ptr<ConnectionQuota> quota_;
    std::unordered_map<ConnId, std::shared_ptr<Connection>> conns_;
    std::vector<std::shared_ptr<Connection>> graveyard_;  // closed during this turn
    std::vector<ConnId> pendingClose_;
    std::vector<ConnId> pendingMoves_;
    std::vector<ConnId> toFlush_;
    ConnId nextId_ = 16;
    ConnId idStep_ = 1;
    LoopTimers timers_;
    CloseDeadlines closeDeadlines_;
    std::vector<ServerLoop*> spread_;
    size_t accepted_ = 0;
    std::unique_ptr<uint8_t[]> readBuf_;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace net::server
