/*
 * Runs one room connection from connect() to its end. The network thread queues raw chunks and
 * reports state changes, which are handed to the main thread; there a timed pump takes the chunks
 * and feeds them through the codec to the response delegate. The flags started_, disconnected_ and
 * ended_ make the steps happen once: after a quiet close, a drop or a connect error has been
 * handled, later connection callbacks post nothing.
 */
#include "net/BQT_SocketDataWrapper.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "net/BQT_MessageHold.h"
#include "net/BQT_SocketTimer.h"

namespace {
// A timer is found again by its key and target together, so schedule and unschedule must use the
// same pair.
const char* const kPumpKey = "RemoteRecvData";
const char* const kAliveKey = "IsConnection";
constexpr float kPumpInterval = 0.05f;
constexpr float kAliveInterval = 2.0f;

void post(const char* name) {
    BQT_GameNotifytionCenter::getInstance()->postNotify(name, nullptr);
}
}  // namespace

BQT_SocketDataWrapper* BQT_SocketDataWrapper::createWithNoAutoRelease(const char* host, int port) {
    return new BQT_SocketDataWrapper(host, port);
}

// The creation reference goes to the autorelease pool here, so a caller that keeps the wrapper
// must retain it; createWithNoAutoRelease() leaves that reference with the caller.
BQT_SocketDataWrapper* BQT_SocketDataWrapper::create(const char* host, int port) {
    auto* w = createWithNoAutoRelease(host, port);
    w->autorelease();
    return w;
}

BQT_SocketDataWrapper::BQT_SocketDataWrapper(const char* host, int port)
    : ClientLink(BQT_BSDSocket::createWithNoAutoRelease(), host, port) {
    if (hostIsNull_) {
        // Nothing to connect to: the owner sees a dead connection now, the events next frame.
        alive_ = false;
        socketClientDisconnectWithError();
    }
}

void BQT_SocketDataWrapper::connect() {
    if (started_ || disconnected_ || hostIsNull_) return;
    started_ = true;
    socket_->setManualCloseFlag(false);
    checkServerIsConnection();
    // On failure SocketConnectError() only hands over a call; its main-thread end runs later and
    // also removes the pump scheduled below.
    if (!socket_->startThread(host_.c_str(), port_)) {
        ENG_LOGE("no network thread for %s:%d", host_.c_str(), port_);
        SocketConnectError();
    }
    // The lambda holds a bare this. ~ClientLink unschedules the target's timers, so the pump
    // cannot fire on a destroyed wrapper.
    if (eng::Scheduler* s = scheduler())
        s->schedule([this](float dt) { RemoteRecvData(dt); }, this, kPumpInterval, false, kPumpKey);
}

void BQT_SocketDataWrapper::disConnection() {
    if (disconnected_) return;
    disconnected_ = true;
    removeAlive();
    // The flag is set before Close() so that the socket can tell this from a lost connection. A
    // drop call already on its way to the main thread is stopped there by disconnected_.
    socket_->setManualCloseFlag(true);
    socket_->Close();
    clearQueues();
}

void BQT_SocketDataWrapper::testClose() {
    socket_->Close();
}

void BQT_SocketDataWrapper::checkServerIsConnection() {
    if (eng::Scheduler* s = scheduler())
        s->schedule([this](float dt) { IsConnection(dt); }, this, kAliveInterval, false, kAliveKey);
}

void BQT_SocketDataWrapper::removeAlive() {
    if (eng::Scheduler* s = scheduler()) {
        s->unschedule(kAliveKey, this);
        s->unschedule(kPumpKey, this);
    }
}

void BQT_SocketDataWrapper::IsConnection(float) {
    alive_ = true;
}

void BQT_SocketDataWrapper::RemoteRecvData(float) {
    if (!alive_) {
        if (eng::Scheduler* s = scheduler()) s->unschedule(kPumpKey, this);
    }
    // The hold is tested before a chunk is taken, so held data stays queued in its arrival order.
    if (BQT_MessageHold::isSet()) return;
    // The chunk is taken under the queue mutex but dispatched outside it: a handler may
    // disconnect (which empties the queue) or release this wrapper.
    BQT_SocketData* chunk = takeReceived();
    if (!chunk) return;
    // onPacket() still reads disconnected_ after the handler returns, so the extra reference must
    // last until the whole chunk is done.
    eng::RefPtr<BQT_SocketDataWrapper> keep(this);
    RemoteSocketData(chunk);
    chunk->release();
}

// The room answers probes at once and stops a chunk as soon as a handler closed the connection.
bool BQT_SocketDataWrapper::onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body,
                                     uint16_t length) {
    // The delegate's own result is ignored; only a close during the call stops the chunk. The body
    // points into the codec's parse buffer, which the next frame overwrites.
    if (ClientReponseDelegate* d = responseDelegate_)
        d->OnEventTCPSocketReadWithCommand(_CMD_Command{mainCmd, subCmd}, const_cast<uint8_t*>(body), length);
    return !disconnected_;
}

bool BQT_SocketDataWrapper::onKeepAlive() {
    // The answer takes the same encoder and send queue as ordinary packets, so the scrambling
    // order stays the sending order.
    SendData(net::codec::kKeepAliveMain, net::codec::kKeepAliveSub);
    return !disconnected_;
}

// --- Network thread ---

void BQT_SocketDataWrapper::onBytesRead() {
    g_fSocketTimer.store(0.0f);
}

void BQT_SocketDataWrapper::socketClientDidConnectionSuccess() {
    // The downcast holds because the link handed back is the one that made this call. The lambda
    // captures nothing, as toMainThread() takes a plain function pointer.
    toMainThread([](ClientLink& l) { static_cast<BQT_SocketDataWrapper&>(l).didConnectOnMain(); });
}

void BQT_SocketDataWrapper::socketClientDisconnectWithError() {
    toMainThread([](ClientLink& l) { static_cast<BQT_SocketDataWrapper&>(l).droppedOnMain(); });
}

void BQT_SocketDataWrapper::SocketConnectError() {
    toMainThread([](ClientLink& l) { static_cast<BQT_SocketDataWrapper&>(l).connectErrorOnMain(); });
}

// --- Main thread ends of the connection callbacks ---
// A connection closed on purpose meanwhile reports nothing, and it ends at most once.

void BQT_SocketDataWrapper::didConnectOnMain() {
    if (disconnected_ || ended_) return;
    ENG_LOG("--socket Client %s:%d DidConnection Success", host_.c_str(), port_);
    alive_ = true;
    post("EVENT_SERVER_DidConnection");
}

void BQT_SocketDataWrapper::droppedOnMain() {
    if (disconnected_ || ended_) return;
    // What arrived before the drop is still delivered, ahead of the drop events.
    while (!disconnected_ && !BQT_MessageHold::isSet()) {
        // Drains at once what the pump would take tick by tick: with three chunks queued, the
        // fourth round gets null and ends the loop. toMainThread() holds a reference meanwhile, so
        // none is taken here.
        BQT_SocketData* chunk = takeReceived();
        if (!chunk) break;
        RemoteSocketData(chunk);
        chunk->release();
    }
    // A handler in the loop may have called disConnection(), after which no event may be posted.
    if (disconnected_) return;
    ended_ = true;
    ENG_LOG("Socket Client %s:%d Disconnect With Error", host_.c_str(), port_);
    // The alive timer sets alive_ back to true, so it is removed before the flag is cleared. Both
    // happen before the posts because listeners run inside them and may query isAlive().
    removeAlive();
    alive_ = false;
    post("EVENT_SERVER_DROPPED");
    post("EVENT_SERVER_DROPPED2");
    post("EVENT_Disconnection");
}

void BQT_SocketDataWrapper::connectErrorOnMain() {
    if (disconnected_ || ended_) return;
    ended_ = true;
    ENG_LOG("Socket ConnectError %s:%d", host_.c_str(), port_);
    removeAlive();
    alive_ = false;
    post("EVENT_SERVER_CONNECT_ERROR");
    post("EVENT_SERVER_CONNECT_ERROR2");
    post("EVENT_Disconnection");
}
