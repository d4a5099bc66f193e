#include "net/BQT_SocketDataWrapper.h"

#include <algorithm>
#include <cstring>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "net/BQT_MessageHold.h"
#include "net/BQT_SocketTimer.h"

namespace {
const char* const kPumpKey = "RemoteRecvData";
const char* const kAliveKey = "IsConnection";
constexpr float kPumpInterval = 0.05f;
constexpr float kAliveInterval = 2.0f;

void post(const char* name) {
    BQT_GameNotifytionCenter::getInstance()->postNotify(name, nullptr);
}
}  // namespace

// Hands the packets of one chunk to the response delegate and answers keep-alive probes; stops
// as soon as a handler closed the connection.
class BQT_SocketDataWrapper::Dispatch final : public net::codec::PacketSink {
  public:
    explicit Dispatch(BQT_SocketDataWrapper& w) : w_(w) {}
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override {
        if (ClientReponseDelegate* d = w_.responseDelegate_)
            d->OnEventTCPSocketReadWithCommand(_CMD_Command{mainCmd, subCmd}, const_cast<uint8_t*>(body),
                                               length);
        return !w_.disconnected_;
    }
    bool onKeepAlive() override {
        w_.SendData(net::codec::kKeepAliveMain, net::codec::kKeepAliveSub);
        return !w_.disconnected_;
    }

  private:
    BQT_SocketDataWrapper& w_;
};

BQT_SocketDataWrapper* BQT_SocketDataWrapper::createWithNoAutoRelease(const char* host, int port) {
    return new BQT_SocketDataWrapper(host, port);
}

BQT_SocketDataWrapper* BQT_SocketDataWrapper::create(const char* host, int port) {
    auto* w = createWithNoAutoRelease(host, port);
    w->autorelease();
    return w;
}

BQT_SocketDataWrapper::BQT_SocketDataWrapper(const char* host, int port)
    : socket_(BQT_BSDSocket::createWithNoAutoRelease()),
      hostIsNull_(host == nullptr),
      port_(port),
      scheduler_(eng::Director::getInstance()->getScheduler()),
      life_(std::make_shared<LifeToken>(LifeToken{this})) {
    if (host) host_.assign(host, strnlen(host, kMaxHostLength));
    socket_->setDelegate(this);
    if (hostIsNull_) {
        // Nothing to connect to: the owner sees a dead connection now, the events next frame.
        alive_ = false;
        socketClientDisconnectWithError();
    }
}

BQT_SocketDataWrapper::~BQT_SocketDataWrapper() {
    if (eng::Scheduler* s = scheduler()) s->unscheduleAllForTarget(this);
    life_->self = nullptr;
    // After this the network thread never calls back; releasing the socket stops its thread.
    socket_->setDelegate(nullptr);
    socket_->release();
    clearQueues();
}

eng::Scheduler* BQT_SocketDataWrapper::scheduler() const {
    eng::Director* d = eng::Director::peekInstance();
    return d && d->getScheduler() == scheduler_ ? scheduler_ : nullptr;
}

void BQT_SocketDataWrapper::connect() {
    if (started_ || disconnected_ || hostIsNull_) return;
    started_ = true;
    socket_->setManualCloseFlag(false);
    checkServerIsConnection();
    if (!socket_->startThread(host_.c_str(), port_)) {
        ENG_LOGE("no network thread for %s:%d", host_.c_str(), port_);
        SocketConnectError();
    }
    if (eng::Scheduler* s = scheduler())
        s->schedule([this](float dt) { RemoteRecvData(dt); }, this, kPumpInterval, false, kPumpKey);
}

bool BQT_SocketDataWrapper::SendData(uint16_t mainCmd, uint16_t subCmd) {
    return SendData(mainCmd, subCmd, nullptr, 0);
}

bool BQT_SocketDataWrapper::SendData(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length) {
    uint8_t buffer[net::codec::kPacketBufferSize];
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

void BQT_SocketDataWrapper::disConnection() {
    if (disconnected_) return;
    disconnected_ = true;
    removeAlive();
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
    if (BQT_MessageHold::isSet()) return;
    // The chunk is taken under the queue mutex but dispatched outside it: a handler may
    // disconnect (which empties the queue) or release this wrapper.
    BQT_SocketData* chunk = takeReceived();
    if (!chunk) return;
    eng::RefPtr<BQT_SocketDataWrapper> keep(this);
    RemoteSocketData(chunk);
    chunk->release();
}

void BQT_SocketDataWrapper::RemoteSocketData(BQT_SocketData* chunk) {
    Dispatch dispatch(*this);
    codec_.receive(chunk->getData(), chunk->getLength(), dispatch);
}

BQT_SocketData* BQT_SocketDataWrapper::takeReceived() {
    std::lock_guard<std::mutex> lock(recvMutex_);
    if (recvQueue_.empty()) return nullptr;
    BQT_SocketData* chunk = recvQueue_.front();
    recvQueue_.pop_front();
    return chunk;
}

void BQT_SocketDataWrapper::clearQueues() {
    std::deque<BQT_SocketData*> sends, recvs;
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        sends.swap(sendQueue_);
    }
    {
        std::lock_guard<std::mutex> lock(recvMutex_);
        recvs.swap(recvQueue_);
    }
    for (BQT_SocketData* d : sends) d->release();
    for (BQT_SocketData* d : recvs) d->release();
}

size_t BQT_SocketDataWrapper::pendingReceiveChunks() const {
    std::lock_guard<std::mutex> lock(recvMutex_);
    return recvQueue_.size();
}

size_t BQT_SocketDataWrapper::pendingSendPackets() const {
    std::lock_guard<std::mutex> lock(sendMutex_);
    return sendQueue_.size();
}

// --- Network thread ---

void BQT_SocketDataWrapper::toMainThread(MainHandler handler) {
    std::shared_ptr<LifeToken> token = life_;
    scheduler_->performFunctionInMainThread([token, handler] {
        BQT_SocketDataWrapper* self = token->self;
        if (!self) return;
        eng::RefPtr<BQT_SocketDataWrapper> keep(self);
        (self->*handler)();
    });
}

void BQT_SocketDataWrapper::socketClientDidConnectionSuccess() {
    toMainThread(&BQT_SocketDataWrapper::didConnectOnMain);
}

void BQT_SocketDataWrapper::socketClientDisconnectWithError() {
    toMainThread(&BQT_SocketDataWrapper::droppedOnMain);
}

void BQT_SocketDataWrapper::SocketConnectError() {
    toMainThread(&BQT_SocketDataWrapper::connectErrorOnMain);
}

BQT_SocketData* BQT_SocketDataWrapper::getSocketSendData() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (sendQueue_.empty()) return nullptr;
    BQT_SocketData* packet = sendQueue_.front();
    sendQueue_.pop_front();
    return packet;
}

void BQT_SocketDataWrapper::socketDidReadData(const char* data, int length) {
    if (!data || length <= 0) return;
    // Reads never exceed one buffer; a longer call is split rather than cut.
    for (size_t off = 0; off < static_cast<size_t>(length); off += BQT_SocketData::kCapacity) {
        const size_t n = std::min(BQT_SocketData::kCapacity, static_cast<size_t>(length) - off);
        BQT_SocketData* chunk = BQT_SocketData::createWithNoAutoRelease(data + off, n);
        std::lock_guard<std::mutex> lock(recvMutex_);
        recvQueue_.push_back(chunk);
    }
    g_fSocketTimer.store(0.0f);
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
        BQT_SocketData* chunk = takeReceived();
        if (!chunk) break;
        RemoteSocketData(chunk);
        chunk->release();
    }
    if (disconnected_) return;
    ended_ = true;
    ENG_LOG("Socket Client %s:%d Disconnect With Error", host_.c_str(), port_);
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
