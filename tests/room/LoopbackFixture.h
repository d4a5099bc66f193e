#pragma once
// The room request against a raw loopback peer that plays the room server, on the virtual clock.
// Every connection the request builds is counted, and its connect can be held at a gate (the socket
// is connected, but the connection does not come up until the gate opens).

#include <condition_variable>
#include <memory>
#include <mutex>

#include "net/BQT_BSDSocket.h"
#include "net/BQT_SocketDataWrapper.h"
#include "net/SocketReadyWait.h"
#include "tests/net/ClientFixture.h"
#include "tests/room/RoomFixture.h"

namespace roomtest {

class ConnectGate {
  public:
    SocketReadiness wait(int fd, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return open_ || aborted_; });
        if (aborted_) return SocketReadiness::Timeout;
        lock.unlock();
        return waitForSocketReady(fd, timeoutMs);
    }
    void open() { set(open_); }
    void abort() { set(aborted_); }

  private:
    void set(bool& flag) {
        {
            std::lock_guard<std::mutex> lock(m_);
            flag = true;
        }
        cv_.notify_all();
    }
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    bool aborted_ = false;
};

inline const std::vector<std::string> kDropEvents = {"EVENT_SERVER_DROPPED", "EVENT_SERVER_DROPPED2",
                                                     "EVENT_Disconnection", "EVENT_SERVER_CONNECT_ERROR",
                                                     "EVENT_SERVER_CONNECT_ERROR2"};

class LoopbackTest : public RoomTest {
  protected:
    void SetUp() override {
        RoomTest::SetUp();
        LB_User::getInstance()->setUserID(4242);
        LB_Token::getInstance()->setPassword("secret");
        std::vector<std::string> names = kDropEvents;
        names.push_back("EVENT_SERVER_DidConnection");
        names.push_back("EVENT_WECHAT_CONNECT_NEW_ROOM");
        for (const std::string& name : names)
            eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                name, [this, name](eng::EventCustom*) { events.push_back(name); });
        auto gate = gate_;
        BQT_RoomClientRequest::setConnectionFactory([this, gate](const char* host, int port) {
            ++built;
            BQT_SocketDataWrapper* w = BQT_SocketDataWrapper::createWithNoAutoRelease(host, port);
            if (holdConnects)
                w->getSocket()->setReadyWait([gate](int fd, int ms) { return gate->wait(fd, ms); });
            return w;
        });
    }
    void TearDown() override {
        gate_->abort();
        BQT_RoomClientRequest::destroyInstance();
        // Leave no network thread behind for the next test's engine.
        clock().runUntil([] { return BQT_BSDSocket::liveThreads() == 0; }, 5.0);
        EXPECT_EQ(BQT_BSDSocket::liveThreads(), 0);
        RoomTest::TearDown();
    }

    bool runUntil(const std::function<bool()>& pred, double realSeconds = 5.0) {
        return clock().runUntil(pred, realSeconds);
    }
    // Frames at zero virtual time: the network thread works, no timer moves (so nothing is received:
    // the receive pump is a timer).
    bool waitFrozen(const std::function<bool()>& pred, double realSeconds = 5.0) {
        return clock().runUntil(pred, realSeconds, false);
    }
    bool waitPackets(nettest::RawPeer& peer, size_t n) {
        return runUntil([&] { return peer.poll() && peer.got.got.size() >= n; });
    }
    bool waitClosed(nettest::RawPeer& peer) {
        return waitFrozen([&] {
            peer.poll();
            return peer.eof;
        });
    }
    size_t countOf(const std::string& name) const { return std::count(events.begin(), events.end(), name); }
    size_t drops() const {
        size_t n = 0;
        for (const std::string& e : kDropEvents) n += countOf(e);
        return n;
    }
    void connectTo(nettest::RawListener& listener) { request->setRoomIP("127.0.0.1", listener.port()); }
    bool alertShowing() const { return !dialogs.alerts.empty(); }

    nettest::RawListener listener;
    std::vector<std::string> events;
    int built = 0;  // connections the request has built
    bool holdConnects = false;
    std::shared_ptr<ConnectGate> gate_ = std::make_shared<ConnectGate>();
};

}  // namespace roomtest
