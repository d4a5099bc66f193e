/*
 * Assembles the plaza service with its store worker, network loop and transport, and runs the loop
 * on a thread of its own. Connection events and timer ticks reach the service on that thread, and
 * its replies leave through the transport. The gateway is given the worker for store jobs and a
 * function that posts back to the loop. Other threads reach the service by running a function on
 * the loop, and shutdown ends the loop before the worker.
 */
#include "server/plaza/PlazaServer.h"

#include <mutex>
#include <thread>

#include "net/server/LoopCall.h"
#include "net/server/ServerLoop.h"
#include "server/plaza/PlazaLog.h"
#include "server/plaza/WorkerPlazaGateway.h"
#include "server/store/StoreWorker.h"

namespace server::plaza {

namespace {

class LoopTransport final : public PlazaTransport {
  public:
    explicit LoopTransport(net::server::ServerLoop& loop) : loop_(loop) {}
    bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
              std::size_t length) override {
        const net::server::SendStatus st = loop_.send(conn, mainCmd, subCmd, body, length);
        // A connection already closing is an ordinary outcome and is not logged, but the caller
        // still gets false.
        if (st != net::server::SendStatus::Ok && st != net::server::SendStatus::Closing)
            PLAZA_INFO("conn %llu: send %u/%u failed: %s", static_cast<unsigned long long>(conn), mainCmd,
                       subCmd, net::server::toString(st));
        return st == net::server::SendStatus::Ok;
    }
    void close(ConnId conn) override { loop_.close(conn); }

  private:
    net::server::ServerLoop& loop_;
};

}  // namespace

// Members are destroyed in reverse order, so the service goes before the gateway, transport, loop
// and worker it refers to. Keep users declared after what they use.
struct PlazaServer::Impl {
    PlazaServerOptions options;
    std::unique_ptr<store::StoreWorker> worker;
    std::unique_ptr<net::server::ServerLoop> loop;
    std::unique_ptr<LoopTransport> transport;
    std::unique_ptr<WorkerPlazaGateway> gateway;
    std::unique_ptr<PlazaService> service;
    std::thread thread;
    std::mutex stopMutex;
    bool stopped = false;

    // Runs fn on the loop thread and waits for it; what fn sent is on its way when it returns.
    template <typename Fn>
    auto onLoop(Fn fn) -> decltype(fn()) {
        return net::server::callOnLoop(*loop, std::move(fn));
    }
};

PlazaServer::PlazaServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<PlazaServer> PlazaServer::start(const PlazaServerOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    std::string storeError;
    auto db = store::Store::open(options.storePath, options.storeOptions, &storeError);
    if (!db) {
        if (error) *error = "cannot open store " + store::redactedAddress(options.storePath) + ": " + storeError;
        return nullptr;
    }
    impl->worker = std::make_unique<store::StoreWorker>(std::move(db));

    // The callbacks keep this raw pointer. It stays valid because the Impl lives on the heap and
    // only its unique_ptr moves into the PlazaServer.
    Impl* p = impl.get();
    net::server::LoopCallbacks callbacks;
    // The service does not exist yet at this point; the callbacks may use it because the loop
    // starts running only after everything is built.
    callbacks.onOpen = [p](net::server::ConnId id, const std::string& peer) { p->service->onOpen(id, peer); };
    callbacks.onPacket = [p](net::server::ConnId id, uint16_t m, uint16_t s, const uint8_t* body,
                             uint16_t n) { p->service->onPacket(id, m, s, body, n); };
    callbacks.onClose = [p](net::server::ConnId id, net::server::CloseReason) { p->service->onClose(id); };
    impl->loop = std::make_unique<net::server::ServerLoop>(std::move(callbacks), options.loopLimits);
    impl->transport = std::make_unique<LoopTransport>(*impl->loop);
    impl->gateway = std::make_unique<WorkerPlazaGateway>(
        *impl->worker, [p](std::function<void()> fn) { p->loop->post(std::move(fn)); });

    PlazaOptions po;
    po.limits = options.limits;
    po.guests = options.guests;
    po.switches = options.switches;
    po.serverUserLimit = options.serverUserLimit;
    po.clockMs = [p] { return p->loop->nowMs(); };
    impl->service = std::make_unique<PlazaService>(std::move(po), *impl->transport, *impl->gateway);

    if (!impl->loop->listen(options.host, options.port)) {
        if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        // The worker already exists when listening fails, so it is stopped before the Impl is torn
        // down.
        impl->worker->stop();
        return nullptr;
    }
    impl->loop->addTimer(options.tickIntervalMs, [p] { p->service->tick(); });
    impl->thread = std::thread([p] { p->loop->run(); });
    while (!impl->loop->isRunning()) std::this_thread::yield();
    PLAZA_INFO("plaza listening on %s:%u", options.host.c_str(), impl->loop->port());
    return std::unique_ptr<PlazaServer>(new PlazaServer(std::move(impl)));
}

PlazaServer::~PlazaServer() {
    stop();
}

std::uint16_t PlazaServer::port() const {
    return impl_->loop->port();
}

// Later calls return at once, so an explicit stop followed by the destructor is fine. It must not
// be called from the loop thread, which cannot join itself.
void PlazaServer::stop() {
    std::lock_guard<std::mutex> lock(impl_->stopMutex);
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->loop->stop();
    // Once joined, the loop thread can no longer run service code, so the worker is stopped only
    // after this.
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->worker->stop();
    PLAZA_INFO("plaza stopped");
}

void PlazaServer::sync() {
    if (impl_->stopped) return;
    // Each round flushes the worker, then passes once through the loop so that posted answers can
    // run. If an answer led to another store job, the count has changed and a further round
    // follows; after 16 rounds it returns even if jobs still appear.
    for (int round = 0; round < 16; ++round) {
        const std::uint64_t before = impl_->gateway->jobsPosted();
        impl_->worker->flush();
        impl_->onLoop([] {});
        if (impl_->gateway->jobsPosted() == before) return;
    }
}

std::size_t PlazaServer::sessionCount() {
    if (impl_->stopped) return 0;
    // Counted on the loop thread, where the service changes its sessions, so the service needs no
    // lock for it.
    return impl_->onLoop([this] { return impl_->service->sessionCount(); });
}

}  // namespace server::plaza
