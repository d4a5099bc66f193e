#include "server/room/RoomServer.h"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "net/server/ServerLoop.h"
#include "server/game/Random.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/WorkerStoreGateway.h"
#include "server/store/StoreWorker.h"

namespace server::room {

namespace {

class LoopTransport final : public Transport {
  public:
    explicit LoopTransport(net::server::ServerLoop& loop) : loop_(loop) {}
    bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
              std::size_t length) override {
        const net::server::SendStatus st = loop_.send(conn, mainCmd, subCmd, body, length);
        if (st != net::server::SendStatus::Ok && st != net::server::SendStatus::Closing)
            ROOM_INFO("conn %llu: send %u/%u failed: %s", static_cast<unsigned long long>(conn), mainCmd,
                      subCmd, net::server::toString(st));
        return st == net::server::SendStatus::Ok;
    }
    void close(ConnId conn) override { loop_.close(conn); }

  private:
    net::server::ServerLoop& loop_;
};

// Six random digits, the first not zero.
std::uint32_t pickRoomNumber() {
    game::SystemRandom random;
    const auto n = game::uniformBelow(random, 900000);
    return 100000 + (n ? *n : static_cast<std::uint32_t>(std::random_device{}() % 900000));
}

}  // namespace

struct RoomServer::Impl {
    RoomServerOptions options;
    game::SteadyClock steady;
    std::unique_ptr<store::StoreWorker> worker;
    std::unique_ptr<store::HashWorkers> hashes;
    std::unique_ptr<net::server::ServerLoop> loop;
    std::unique_ptr<LoopTransport> transport;
    std::unique_ptr<WorkerStoreGateway> gateway;
    std::unique_ptr<RoomService> service;
    std::thread thread;
    std::mutex stopMutex;
    bool stopped = false;
    store::GameServerRecord registryEntry;

    // Announces the server (again) with its online count, on the store's thread.
    void report(std::uint32_t online, bool announce) {
        store::GameServerRecord entry = registryEntry;
        entry.onlineCount = online;
        worker->post([entry, announce](store::Store& s) {
            store::Status st =
                announce ? s.registerServer(entry) : s.reportOnline(entry.serverId, entry.onlineCount);
            if (st.isNotFound()) st = s.registerServer(entry);  // the registry lost it: announce again
            if (!st)
                ROOM_WARN("store: registry entry of server %u not written: %s %s", entry.serverId,
                          store::toString(st.status()), st.error().c_str());
        });
    }

    // Runs fn on the loop thread and waits for it.
    template <typename Fn>
    auto onLoop(Fn fn) -> decltype(fn()) {
        using R = decltype(fn());
        std::promise<R> done;
        auto result = done.get_future();
        loop->post([&] {
            // What fn sent is on its way before the caller goes on.
            if constexpr (std::is_void_v<R>) {
                fn();
                loop->flush();
                done.set_value();
            } else {
                R r = fn();
                loop->flush();
                done.set_value(std::move(r));
            }
        });
        return result.get();
    }
};

RoomServer::RoomServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<RoomServer> RoomServer::start(const RoomServerOptions& options, std::string* error) {
    static std::once_flag routed;
    std::call_once(routed, routeLoopLog);

    auto impl = std::make_unique<Impl>();
    impl->options = options;
    std::string storeError;
    auto db = store::Store::open(options.storePath, options.storeOptions, &storeError);
    if (!db) {
        if (error) *error = "cannot open store " + store::redactedAddress(options.storePath) + ": " + storeError;
        return nullptr;
    }
    // The rooms an earlier run of this server left open go on where they stood.
    auto resumable = db->resumeRooms(options.serverId, "server stopped");
    if (!resumable) {
        if (error) *error = "cannot take back the rooms an earlier run left open: " + resumable.error();
        return nullptr;
    }
    store::GameServerRecord entry;
    entry.serverId = options.serverId;
    entry.kindId = options.kindId;
    entry.sortId = options.serverId;
    entry.name =
        options.serverName.empty() ? "房间服务器 " + std::to_string(options.serverId) : options.serverName;
    entry.host = options.publicHost.empty() ? options.host : options.publicHost;
    impl->registryEntry = entry;
    impl->worker = std::make_unique<store::StoreWorker>(std::move(db));
    impl->hashes = std::make_unique<store::HashWorkers>(options.passwordThreads, options.passwordQueue);

    Impl* p = impl.get();
    net::server::LoopCallbacks callbacks;
    callbacks.onOpen = [p](net::server::ConnId id, const std::string& peer) { p->service->onOpen(id, peer); };
    callbacks.onPacket = [p](net::server::ConnId id, uint16_t m, uint16_t s, const uint8_t* body,
                             uint16_t n) { p->service->onPacket(id, m, s, body, n); };
    callbacks.onClose = [p](net::server::ConnId id, net::server::CloseReason) { p->service->onClose(id); };
    impl->loop = std::make_unique<net::server::ServerLoop>(std::move(callbacks), options.loopLimits);
    impl->transport = std::make_unique<LoopTransport>(*impl->loop);
    impl->gateway = std::make_unique<WorkerStoreGateway>(
        *impl->worker, [p](std::function<void()> fn) { p->loop->post(std::move(fn)); }, pickRoomNumber,
        impl->hashes.get());

    ServiceOptions so;
    so.serverId = options.serverId;
    so.limits = options.limits;
    so.deals = options.deals ? options.deals : options.seed ? seededDeals(*options.seed) : systemDeals();
    so.clock = options.clock ? options.clock : &impl->steady;
    so.floodClock = &impl->steady;
    so.voiceAddressPrefix = options.voiceAddressPrefix;
    impl->service = std::make_unique<RoomService>(std::move(so), *impl->transport, *impl->gateway);
    if (!resumable->empty()) {
        impl->service->resume(*resumable);
        ROOM_INFO("took back %zu rooms left open by an earlier run of server %u", resumable->size(),
                  options.serverId);
    }

    if (!impl->loop->listen(options.host, options.port)) {
        if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        impl->hashes->stop();
        impl->worker->stop();
        return nullptr;
    }
    impl->loop->addTimer(options.tickIntervalMs, [p] { p->service->tick(); });
    impl->loop->addTimer(options.reportIntervalMs,
                         [p] { p->report(static_cast<std::uint32_t>(p->service->userCount()), false); });
    impl->registryEntry.port = impl->loop->port();
    impl->report(0, true);
    impl->thread = std::thread([p] { p->loop->run(); });
    while (!impl->loop->isRunning()) std::this_thread::yield();
    ROOM_INFO("room server %u listening on %s:%u", options.serverId, options.host.c_str(),
              impl->loop->port());
    return std::unique_ptr<RoomServer>(new RoomServer(std::move(impl)));
}

RoomServer::~RoomServer() {
    stop();
}

std::uint16_t RoomServer::port() const {
    return impl_->loop->port();
}
std::uint16_t RoomServer::serverId() const {
    return impl_->options.serverId;
}

void RoomServer::stop() {
    std::lock_guard<std::mutex> lock(impl_->stopMutex);
    if (impl_->stopped) return;
    impl_->stopped = true;
    const std::size_t told = impl_->onLoop([this] {
        impl_->loop->stopListening();
        return impl_->service->shutdown();
    });
    // The client reads what arrived at its own pace and gives up what it has not read when the
    // connection drops: the maintenance text is given time to be shown before the connections
    // close, and they close after their output (bounded: one that does not read is cut when the
    // loop ends).
    if (told > 0) std::this_thread::sleep_for(std::chrono::milliseconds(impl_->options.stopGraceMs));
    impl_->onLoop([this] { impl_->service->dropAll("the server stops"); });
    for (int i = 0; i < 200 && impl_->onLoop([this] { return impl_->loop->connectionCount(); }) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    impl_->loop->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    // Logon checks still under way find the loop gone; their answers are dropped.
    impl_->hashes->stop();
    const std::uint16_t id = impl_->options.serverId;
    impl_->worker->post([id](store::Store& s) {
        if (auto st = s.removeServer(id); !st)
            ROOM_WARN("store: server %u not taken off the registry: %s", id, st.error().c_str());
    });
    impl_->worker->stop();
    ROOM_INFO("room server %u stopped", impl_->options.serverId);
}

void RoomServer::tick() {
    if (impl_->stopped) return;
    impl_->onLoop([this] { impl_->service->tick(); });
}

void RoomServer::reportOnline() {
    if (impl_->stopped) return;
    impl_->onLoop([this] { impl_->report(static_cast<std::uint32_t>(impl_->service->userCount()), false); });
}

void RoomServer::sync() {
    if (impl_->stopped) {
        impl_->worker->flush();
        return;
    }
    // An answer may start another job (get-room asks twice, for instance): repeat until quiet.
    for (int round = 0; round < 16; ++round) {
        const std::uint64_t before = impl_->gateway->jobsPosted();
        impl_->worker->flush();
        impl_->hashes->flush();
        impl_->onLoop([] {});
        if (impl_->gateway->jobsPosted() == before) return;
    }
}

std::size_t RoomServer::sessionCount() {
    if (impl_->stopped) return 0;
    return impl_->onLoop([this] { return impl_->service->sessionCount(); });
}

std::size_t RoomServer::roomCount() {
    if (impl_->stopped) return 0;
    return impl_->onLoop([this] { return impl_->service->roomCount(); });
}

bool RoomServer::dropUser(std::uint32_t userId) {
    if (impl_->stopped) return false;
    return impl_->onLoop([this, userId] { return impl_->service->dropUser(userId); }) > 0;
}

}  // namespace server::room
