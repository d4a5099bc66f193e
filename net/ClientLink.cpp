/*
 * Carries packets between the main thread and a socket's network thread through two mutex-guarded
 * queues. SendData() encodes on the main thread and queues the result, which the network thread
 * pops packet by packet. In the other direction the network thread queues raw chunks; a derived
 * link takes one and passes it to dispatchChunk(), which runs the codec and ends in that link's
 * onPacket() or onKeepAlive(). The codec has no lock because it belongs to the main thread.
 */
#include "net/ClientLink.h"

#include <algorithm>
#include <cstring>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

// Adapts the codec's sink interface to the link's protected virtuals, so that ClientLink need not
// expose them.
class ClientLink::Dispatch final : public net::codec::PacketSink {
  public:
    explicit Dispatch(ClientLink& link) : link_(link) {}
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override {
        return link_.onPacket(mainCmd, subCmd, body, length);
    }
    bool onKeepAlive() override { return link_.onKeepAlive(); }

  private:
    ClientLink& link_;
};

ClientLink::ClientLink(BQT_BSDSocket* socket, const char* host, int port)
    : socket_(socket),
      hostIsNull_(host == nullptr),
      port_(port),
      scheduler_(eng::Director::getInstance()->getScheduler()),
      life_(std::make_shared<LifeToken>(LifeToken{this})) {
    // At most 255 characters are read and a longer host is cut. A null host leaves host_ empty,
    // and hostIsNull_ tells it from an empty string.
    if (host) host_.assign(host, strnlen(host, kMaxHostLength));
    socket_->setDelegate(this);
}

ClientLink::~ClientLink() {
    if (eng::Scheduler* s = scheduler()) s->unscheduleAllForTarget(this);
    // Calls still waiting for the main thread share this token and do nothing once self is null.
    life_->self = nullptr;
    // After this the network thread never calls back; releasing the socket stops its thread.
    socket_->setDelegate(nullptr);
    socket_->release();
    // Emptied last, when the network thread can no longer add a chunk.
    clearQueues();
}

eng::Scheduler* ClientLink::scheduler() const {
    eng::Director* d = eng::Director::peekInstance();
    // The pointer comparison also catches a new director with another scheduler, on which this
    // link has no timers.
    return d && d->getScheduler() == scheduler_ ? scheduler_ : nullptr;
}

bool ClientLink::SendData(uint16_t mainCmd, uint16_t subCmd) {
    return SendData(mainCmd, subCmd, nullptr, 0);
}

bool ClientLink::SendData(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length) {
    uint8_t buffer[net::codec::kPacketBufferSize];
    // Encoding advances the scrambler, so packets must be queued in the order they were encoded.
    // The lock below covers just the push.
    const size_t size = codec_.encode(mainCmd, subCmd, body, length, buffer);
    if (size == 0) {
        ENG_LOGW("SendData %u/%u: body of %zu bytes refused (at most %zu)", mainCmd, subCmd, length,
                 codec_.maxBody());
        return false;
    }
    BQT_SocketData* packet = BQT_SocketData::createWithNoAutoRelease(buffer, size);
    std::lock_guard<std::mutex> lock(sendMutex_);
    sendQueue_.push_back(packet);
    return true;
}

void ClientLink::dispatchChunk(BQT_SocketData* chunk) {
    Dispatch dispatch(*this);
    codec_.receive(chunk->getData(), chunk->getLength(), dispatch);
}

BQT_SocketData* ClientLink::takeReceived() {
    std::lock_guard<std::mutex> lock(recvMutex_);
    if (recvQueue_.empty()) return nullptr;
    BQT_SocketData* chunk = recvQueue_.front();
    recvQueue_.pop_front();
    return chunk;
}

void ClientLink::clearReceived() {
    // The queue is swapped out under the mutex and released outside it, so the network thread
    // waits only for the swap.
    std::deque<BQT_SocketData*> recvs;
    {
        std::lock_guard<std::mutex> lock(recvMutex_);
        recvs.swap(recvQueue_);
    }
    for (BQT_SocketData* d : recvs) d->release();
}

void ClientLink::clearQueues() {
    std::deque<BQT_SocketData*> sends;
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        sends.swap(sendQueue_);
    }
    for (BQT_SocketData* d : sends) d->release();
    clearReceived();
}

size_t ClientLink::pendingReceiveChunks() const {
    std::lock_guard<std::mutex> lock(recvMutex_);
    return recvQueue_.size();
}

size_t ClientLink::pendingSendPackets() const {
    std::lock_guard<std::mutex> lock(sendMutex_);
    return sendQueue_.size();
}

void ClientLink::toMainThread(void (*call)(ClientLink&)) {
    // The call holds the token, not a reference, so a waiting call does not keep the link alive.
    std::shared_ptr<LifeToken> token = life_;
    // The socket thread can outlive the director that made this link (shutdown): then there is
    // no main thread left to tell.
    eng::Director::postToMainThread(scheduler_, [token, call] {
        ClientLink* self = token->self;
        if (!self) return;
        // The call may lead to the owner releasing the link; this reference keeps it valid until
        // the call returns.
        eng::RefPtr<ClientLink> keep(self);
        call(*self);
    });
}

// --- Network thread ---

BQT_SocketData* ClientLink::getSocketSendData() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (sendQueue_.empty()) return nullptr;
    BQT_SocketData* packet = sendQueue_.front();
    sendQueue_.pop_front();
    return packet;
}

void ClientLink::socketDidReadData(const char* data, int length) {
    if (!data || length <= 0) return;
    // Reads never exceed one buffer; a longer call is split rather than cut.
    for (size_t off = 0; off < static_cast<size_t>(length); off += BQT_SocketData::kCapacity) {
        // A 10,000-byte read becomes chunks of 8,192 and 1,808 bytes. A packet may straddle them,
        // since the codec reassembles the stream.
        const size_t n = std::min(BQT_SocketData::kCapacity, static_cast<size_t>(length) - off);
        BQT_SocketData* chunk = BQT_SocketData::createWithNoAutoRelease(data + off, n);
        std::lock_guard<std::mutex> lock(recvMutex_);
        recvQueue_.push_back(chunk);
    }
    onBytesRead();
}
