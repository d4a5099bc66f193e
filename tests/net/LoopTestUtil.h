/*
 * Runs a real server loop on a background thread and lets a test drive it over loopback sockets.
 * LoopRunner owns the loop and its thread, while LoopRecord supplies the callbacks that copy what
 * the loop reports into lists guarded by one mutex. The test thread waits on those lists or reads
 * them under the same lock. TestClient is the other end: it encodes and sends on the calling
 * thread and decodes replies while it waits for them. The record must outlive the runner, because
 * the callbacks point into it.
 */
#pragma once
// A server loop on its own thread with a thread-safe record of its callbacks, and a plain
// blocking loopback client that speaks the codec.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "net/codec/ClientCodec.h"
#include "net/server/ServerLoop.h"
#include "tests/net/CodecTestUtil.h"

namespace nettest {

using net::server::CloseReason;
using net::server::ConnId;

// Polls pred until it holds or the (real-time) bound passes.
inline bool eventually(const std::function<bool()>& pred, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so it runs at least once even with a bound of
    // zero.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// What the loop reported, safe to read from the test thread.
class LoopRecord {
  public:
    // The optional onPacket runs on the loop's thread after the record's lock is released, so it
    // may read the record or send a reply without deadlocking.
    net::server::LoopCallbacks callbacks(std::function<void(ConnId, const Got&)> onPacket = nullptr) {
        net::server::LoopCallbacks cb;
        cb.onOpen = [this](ConnId id, const std::string&) { add([&] { opened.push_back(id); }); };
        cb.onPacket = [this, onPacket](ConnId id, uint16_t m, uint16_t s, const uint8_t* b, uint16_t n) {
            // Copies the body so that the record owns its bytes after the callback returns.
            Got g{m, s, std::vector<uint8_t>(b, b + n)};
            add([&] { packets.emplace_back(id, g); });
            if (onPacket) onPacket(id, g);
        };
        cb.onClose = [this](ConnId id, CloseReason r) { add([&] { closed[id] = r; }); };
        return cb;
    }
    // Waits (real time, bounded) until pred holds under the record's lock.
    bool waitFor(const std::function<bool()>& pred, double seconds = 10) {
        // The condition runs with the mutex held, so it should look at the fields directly;
        // calling read() from it would lock the same mutex twice.
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::duration<double>(seconds), pred);
    }
    // Returns by value, so the result stays valid after the lock is released.
    template <class F>
    auto read(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        return f();
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<ConnId> opened;
    std::vector<std::pair<ConnId, Got>> packets;
    std::map<ConnId, CloseReason> closed;

  private:
    template <class F>
    void add(F f) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            f();
        }
        // Notifies after unlocking, so a woken waiter does not run straight into a held mutex.
        cv.notify_all();
    }
};

class LoopRunner {
  public:
    explicit LoopRunner(net::server::LoopCallbacks cb, net::server::LoopLimits limits = {})
        : loop(std::move(cb), limits) {
        // Port 0 lets the kernel pick a free port, which loop.port() then gives. Listening happens
        // before the thread starts, so clients can connect as soon as the constructor returns with
        // ok set.
        ok = loop.listen("127.0.0.1", 0);
        if (ok) thread = std::thread([this] { loop.run(); });
    }
    ~LoopRunner() { stop(); }
    // May be called early and again by the destructor: after the first join the thread is no
    // longer joinable.
    void stop() {
        loop.stop();
        if (thread.joinable()) thread.join();
    }
    // Runs f on the loop's thread and returns its result.
    template <class F>
    auto call(F f) -> decltype(f()) {
        // A packaged_task cannot be copied, so the posted lambda holds it through a shared pointer
        // and stays copyable.
        auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
        auto result = task->get_future();
        loop.post([task] { (*task)(); });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "loop did not run the call";
            // Returning instead could leave a queued task that refers to locals of a caller that
            // has moved on.
            std::abort();
        }
        return result.get();
    }

    net::server::ServerLoop loop;
    std::thread thread;
    bool ok = false;
};

// A blocking loopback client with a codec.
class TestClient {
  public:
    ~TestClient() { close(); }
    // From `from` (another loopback address, say 127.0.0.2) when given.
    bool connect(uint16_t port, const char* from = nullptr) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd >= 0 && from) {
            // The local port stays 0, so the kernel chooses one and just the address is fixed.
            sockaddr_in local{};
            local.sin_family = AF_INET;
            if (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
                ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                return false;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool sendRaw(const std::vector<uint8_t>& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the test process. A send may take part of the bytes, hence
            // the loop.
            const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }
    // Advances the codec's state, so packets must be sent in the order they were encoded. A
    // refused body gives length 0 and an empty vector.
    std::vector<uint8_t> encode(uint16_t m, uint16_t s, const std::vector<uint8_t>& body) {
        uint8_t out[net::codec::kPacketBufferSize];
        const size_t n = codec.encode(m, s, body.data(), body.size(), out);
        return std::vector<uint8_t>(out, out + n);
    }
    bool sendPacket(uint16_t m, uint16_t s, const std::vector<uint8_t>& body = {}) {
        return sendRaw(encode(m, s, body));
    }
    // Reads until `count` packets have arrived, the server closed, or the time is up.
    bool waitPackets(size_t count, double seconds = 10) {
        return pump([&] { return got.got.size() >= count; }, seconds);
    }
    // Packets that arrive before the close are still decoded into got.
    bool waitClosed(double seconds = 10) {
        return pump([&] { return eof; }, seconds);
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    int fd = -1;
    bool eof = false;
    net::codec::ClientCodec codec;
    Collect got;

  private:
    bool pump(const std::function<bool()>& done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        uint8_t buf[16384];
        while (!done()) {
            // Asks done() again because the end of the stream may be the very thing awaited.
            if (eof || std::chrono::steady_clock::now() >= deadline) return done();
            pollfd p{fd, POLLIN, 0};
            // Waits in slices of 20 ms so that the deadline is checked even when nothing arrives.
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // A receive error, such as a connection reset, counts as closed just like an orderly
            // end.
            if (n <= 0) {
                eof = true;
                continue;
            }
            codec.receive(buf, static_cast<size_t>(n), got);
        }
        return true;
    }
};

}  // namespace nettest
