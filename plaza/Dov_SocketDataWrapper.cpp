/*
 * Runs a client connection with three timers around a socket whose loop has its own thread.
 * connect() starts the supervision, the loop thread and the receive pump; a successful connection
 * adds the keep-alive. Received chunks wait in a queue until RemoteRecvData() takes one, and
 * onPacket() passes packets to the response delegate. A drop clears the shared flag alive_, which
 * IsConnection() later turns into notifications.
 */
#include "plaza/Dov_SocketDataWrapper.h"

#include <chrono>
#include <string>

#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/Value.h"
#include "plaza/BSDSocket.h"

namespace {

const char* const kPumpKey = "RemoteRecvData";
const char* const kSupervisionKey = "IsConnection";
const char* const kKeepAliveKey = "keepAlive";

// The steady clock does not follow changes to the system time, so these values suit only
// differences between them; 1999 ms gives 1.
uint32_t steadySeconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() /
                                 1000);
}

void postText(const char* name, const std::string& text) {
    eng::NotificationCenter::getInstance()->postNotification(name, eng::ValueRef::create(text));
}

}  // namespace

Dov_SocketDataWrapper* Dov_SocketDataWrapper::createWithNoAutoRelease(const char* host, int port) {
    return new Dov_SocketDataWrapper(host, port);
}

Dov_SocketDataWrapper::Dov_SocketDataWrapper(const char* host, int port)
    : ClientLink(BSDSocket::createWithNoAutoRelease(), host, port) {
    codec_.setSizeFieldRule(net::codec::SizeFieldRule::SkipShortFrames);
    if (hostIsNull_) {
        // Nothing to connect to: both notifications now.
        socketClientDisconnectWithError();
        IsConnection(0);
    }
}

void Dov_SocketDataWrapper::connect() {
    if (started_ || hostIsNull_) return;
    started_ = true;
    // Blocks here up to the ready wait (plus the name resolution); success starts the keep-alive.
    socket_->connectHere(host_.c_str(), port_);
    eng::Scheduler* s = scheduler();
    if (s)
        s->schedule([this](float dt) { IsConnection(dt); }, this, kSupervisionInterval, false,
                    kSupervisionKey);
    // Without a thread the connection is only marked as dropped here; posting the error is left to
    // the supervision timer.
    if (!socket_->startLoopThread()) {
        ENG_LOGE("no network thread for %s:%d", host_.c_str(), port_);
        socketClientDisconnectWithError();
    }
    if (s) s->schedule([this](float dt) { RemoteRecvData(dt); }, this, kPumpInterval, false, kPumpKey);
}

void Dov_SocketDataWrapper::disConnection() {
    // Set before the socket is closed, so that onPacket(), when its handler ends up here, sees it
    // and stops.
    closedByOwner_ = true;
    socket_->Close();
    stopTimers();
    clearQueues();
}

void Dov_SocketDataWrapper::stopTimers() {
    if (eng::Scheduler* s = scheduler()) {
        s->unschedule(kKeepAliveKey, this);
        s->unschedule(kSupervisionKey, this);
        s->unschedule(kPumpKey, this);
    }
}

void Dov_SocketDataWrapper::IsConnection(float) {
    if (!alive_.load() && !reportSuppressed) {
        postText("EVENT_SERVER_ERROR", kConnectionFailedText);
        postText("request_login_fail", "auto");
    }
    // Setting the flag again makes one drop give one report: the tick after a drop posts, and the
    // next finds true and stays silent until another drop. With reportSuppressed set, the drop is
    // used up without a report.
    alive_ = true;
}

void Dov_SocketDataWrapper::keepAlive(float) {
    SendData(net::codec::kKeepAliveMain, net::codec::kKeepAliveSub);
    ENG_LOG("*******************send keepalive\n");
}

void Dov_SocketDataWrapper::RemoteRecvData(float) {
    if (!alive_.load()) {
        // Only later ticks are cancelled; this one goes on, so a chunk already queued can still be
        // dispatched.
        if (eng::Scheduler* s = scheduler()) s->unschedule(kPumpKey, this);
    }
    // Taken under the queue mutex, dispatched outside it: a handler may disconnect (which empties
    // the queue) or destroy the request that owns this wrapper.
    SocketData* chunk = takeReceived();
    if (!chunk) return;
    // Holds a reference until the function returns, so the object outlives dispatchChunk() even if
    // a handler gives up the owner's.
    eng::RefPtr<Dov_SocketDataWrapper> keep(this);
    dispatchChunk(chunk);
    chunk->release();
}

bool Dov_SocketDataWrapper::onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body,
                                     uint16_t length) {
    ClientReponseDelegate* d = responseDelegate_;
    // With no delegate, a command counts as known and the connection stays up.
    const bool known = !d || d->OnEventTCPSocketReadWithCommand(_CMD_Command{mainCmd, subCmd},
                                                                const_cast<uint8_t*>(body), length);
    // Checked before the result, since the handler may have called disConnection(), and a close by
    // the owner must not be marked as an error.
    if (closedByOwner_) return false;
    if (known) return true;
    ENG_LOG("当服务发过来的消息客户端不能识别，断开网络:maincmd_id:%d,subcmd_id:%d", mainCmd, subCmd);
    socketClientDisconnectWithError();
    clearReceived();
    // A peer that speaks something else is not listened to any further.
    socket_->Close();
    return false;
}

// --- Callbacks: success on the main thread (inside connect), drops from either thread ---

void Dov_SocketDataWrapper::socketClientDidConnectionSuccess() {
    ENG_LOG("socket Client %s:%d DidConnection Success", host_.c_str(), port_);
    alive_ = true;
    if (eng::Scheduler* s = scheduler())
        s->schedule([this](float dt) { keepAlive(dt); }, this, keepAliveInterval_, false, kKeepAliveKey);
}

void Dov_SocketDataWrapper::socketClientDisconnectWithError() {
    ENG_LOG("socket Client %s:%d Disconnect With Error", host_.c_str(), port_);
    // Only the flag changes, as the call can come from the network thread; posting is left to
    // IsConnection().
    alive_ = false;
}

SocketData* Dov_SocketDataWrapper::getSocketSendData() {
    SocketData* packet = ClientLink::getSocketSendData();
    if (packet) lastSend_ = steadySeconds();
    return packet;
}

void Dov_SocketDataWrapper::onBytesRead() {
    lastReceipt_ = steadySeconds();
}

void Dov_printBuffer(const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string line;
    char hex[8];
    for (size_t i = 0; i < length; ++i) {
        snprintf(hex, sizeof hex, "%x ", p[i]);
        line += hex;
        // The first byte gets a line of its own and later full lines hold ten: 12 bytes print as
        // 1, 10 and 1.
        if (i == 0 || i % 10 == 0) {
            ENG_LOG("%s", line.c_str());
            line.clear();
        }
    }
    if (!line.empty()) ENG_LOG("%s", line.c_str());
}
