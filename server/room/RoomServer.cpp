/*
 * Builds a running room server from one or more loop threads, a store worker and password threads,
 * and takes it down again. Each shard joins a loop, its transport, its store gateway and a room
 * service: packets go from the loop's callbacks into that service, and store jobs go through the
 * gateway to the one worker. The shards share the directory, the connection quota and the room
 * number drawer. Once the threads run, a service is reached only on its own loop, which is why the
 * public methods go through LoopShard::call. start() wires everything before a thread exists;
 * stop() ends the loops before the store worker.
 */
#include "server/room/RoomServer.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "net/server/LoopCall.h"
#include "net/server/ServerLoop.h"
#include "server/game/Random.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/SharedDirectory.h"
#include "server/room/WorkerStoreGateway.h"
#include "server/store/StoreWorker.h"

namespace server::room {

namespace {

// Six random digits, the first not zero.
std::uint32_t pickRoomNumber() {
    game::SystemRandom random;
    const auto n = game::uniformBelow(random, 900000);
    // The draw lies in 0 to 899999, so the result runs from 100000 to 999999. If uniformBelow
    // gives no value, std::random_device supplies the draw, reduced to the same range.
    return 100000 + (n ? *n : static_cast<std::uint32_t>(std::random_device{}() % 900000));
}

}  // namespace

// One loop thread: its epoll loop, the service on it and the service's way to the store.
struct LoopShard;

// Keeps a reference to the shard list, not a copy: start() builds each transport while the list is
// still being filled, and an index is looked up only when a session moves or a job is sent across.
class LoopTransport final : public Transport {
  public:
    LoopTransport(net::server::ServerLoop& loop, std::vector<std::unique_ptr<LoopShard>>& shards)
        : loop_(loop), shards_(shards) {}
    bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
              std::size_t length) override {
        // A closing connection is an ordinary case and fails without a log line; other failures
        // are logged. The caller sees false for both, and RoomService::sendBody then drops the
        // session.
        const net::server::SendStatus st = loop_.send(conn, mainCmd, subCmd, body, length);
        if (st != net::server::SendStatus::Ok && st != net::server::SendStatus::Closing)
            ROOM_INFO("conn %llu: send %u/%u failed: %s", static_cast<unsigned long long>(conn), mainCmd,
                      subCmd, net::server::toString(st));
        return st == net::server::SendStatus::Ok;
    }
    void close(ConnId conn) override { loop_.close(conn); }
    void handOver(ConnId conn, int thread, std::function<void(RoomService&, bool)> arrive) override;
    void runOn(int thread, std::function<void(RoomService&)> fn) override;

  private:
    net::server::ServerLoop& loop_;
    std::vector<std::unique_ptr<LoopShard>>& shards_;
};

// The members are destroyed in reverse order, so the service goes before the gateway and the
// transport it refers to, and the loop goes after them. The thread must have been joined by then,
// which stop() does.
struct LoopShard {
    std::unique_ptr<net::server::ServerLoop> loop;
    std::unique_ptr<LoopTransport> transport;
    std::unique_ptr<WorkerStoreGateway> gateway;
    std::unique_ptr<RoomService> service;
    std::thread thread;

    // Runs fn on this loop's thread and waits for it.
    template <typename Fn>
    auto call(Fn fn) -> decltype(fn()) {
        // The caller waits here, so fn may capture the caller's locals by reference.
        return net::server::callOnLoop(*loop, std::move(fn));
    }
};

// Calls arrive with the target shard's service whether or not the move works, so the caller can
// clean up in one place. The raw shard pointer stays valid because the list holds unique_ptrs: the
// shards themselves do not move when it grows. An index outside the list makes at() throw.
void LoopTransport::handOver(ConnId conn, int thread, std::function<void(RoomService&, bool)> arrive) {
    LoopShard* to = shards_.at(static_cast<std::size_t>(thread)).get();
    const bool moving = loop_.handOver(conn, *to->loop, [to, arrive](bool arrived) { arrive(*to->service, arrived); });
    // A connection that cannot move (it is closing) is nobody's; the other side still hears of it.
    if (!moving) to->loop->post([to, arrive] { arrive(*to->service, false); });
}

// Returns without waiting for fn. The service is looked up when the job runs on the target loop,
// not here.
void LoopTransport::runOn(int thread, std::function<void(RoomService&)> fn) {
    LoopShard* to = shards_.at(static_cast<std::size_t>(thread)).get();
    to->loop->post([to, fn = std::move(fn)] { fn(*to->service); });
}

// The shards are declared after the clock, worker, hash threads and directory they point to, and
// so are destroyed before them.
struct RoomServer::Impl {
    RoomServerOptions options;
    game::SteadyClock steady;
    std::unique_ptr<store::StoreWorker> worker;
    std::unique_ptr<store::HashWorkers> hashes;
    std::unique_ptr<SharedDirectory> directory;
    std::vector<std::unique_ptr<LoopShard>> shards;
    // Held for the whole of stop(), so a second caller returns only after the first has finished.
    std::mutex stopMutex;
    // Never goes back to false: a stopped server is not restarted, a new one is made with start().
    bool stopped = false;
    // The pattern for each report. Its port is filled in after listening; report() copies it and
    // sets the online count on the copy.
    store::GameServerRecord registryEntry;

    LoopShard& first() { return *shards.front(); }

    // Announces the server (again) with its online count, on the store's thread.
    void report(std::uint32_t online, bool announce) {
        // The job takes this copy by value, so the store's thread reads nothing of Impl.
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

    // Runs fn(service) on every loop thread in turn and adds up the answers.
    template <typename Fn>
    std::size_t sum(Fn fn) {
        // The shards are asked one after the other, so the total is no snapshot: a session that
        // moves meanwhile may be counted twice or not at all. fn gets the whole shard, which lets
        // stop() count the loop's connections too.
        std::size_t total = 0;
        for (auto& shard : shards) total += shard->call([&] { return fn(*shard); });
        return total;
    }
};

RoomServer::RoomServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<RoomServer> RoomServer::start(const RoomServerOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    int threads = options.threads;
    // hardware_concurrency() may return 0 when it cannot tell, hence the floor of 1. The cap below
    // holds for explicit counts as well: 0 on 8 cores gives 8, and 100 gives 64.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, 64);
    // Stores the resolved count, so threads() reports what runs and not the 0 that was asked for.
    impl->options.threads = threads;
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
    // The port is left out here: when port 0 is asked for, the real one is known only after
    // listening.
    store::GameServerRecord entry;
    entry.serverId = options.serverId;
    entry.kindId = options.kindId;
    entry.sortId = options.serverId;
    entry.name =
        options.serverName.empty() ? "房间服务器 " + std::to_string(options.serverId) : options.serverName;
    entry.host = options.publicHost.empty() ? options.host : options.publicHost;
    impl->registryEntry = entry;
    // From here on the store belongs to the worker and is used through posted jobs, so the direct
    // resumeRooms call had to come earlier.
    impl->worker = std::make_unique<store::StoreWorker>(std::move(db));
    impl->hashes = std::make_unique<store::HashWorkers>(options.passwordThreads, options.passwordQueue);
    impl->directory = std::make_unique<SharedDirectory>(options.limits.logon);
    // An explicit factory wins over the seed, and the seed over the system deals. Each service
    // gets a copy of the one chosen here.
    const DealFactory deals =
        options.deals ? options.deals : options.seed ? seededDeals(*options.seed) : systemDeals();
    // One quota for all loops makes the caps hold for the whole server: with 32 per address and 4
    // loops, an address gets 32 connections, not 128.
    auto quota = std::make_shared<net::server::ConnectionQuota>(options.loopLimits.maxConnections,
                                                                options.loopLimits.maxPerAddress);

    // One drawer for all the loops' gateways (it runs on the store's one thread).
    auto numbers = std::make_shared<std::function<std::uint32_t()>>(
        options.roomNumbers ? options.roomNumbers : std::function<std::uint32_t()>(pickRoomNumber));
    // Stays valid for the report timer after impl is moved into the RoomServer, since moving a
    // unique_ptr leaves the object where it is.
    Impl* p = impl.get();
    for (int t = 0; t < threads; ++t) {
        auto shard = std::make_unique<LoopShard>();
        // The callbacks capture the shard and not the service, which does not exist yet;
        // sp->service is read when an event arrives, and by then it is set.
        LoopShard* sp = shard.get();
        net::server::LoopCallbacks callbacks;
        callbacks.onOpen = [sp](net::server::ConnId id, const std::string& peer) { sp->service->onOpen(id, peer); };
        callbacks.onPacket = [sp](net::server::ConnId id, uint16_t m, uint16_t s, const uint8_t* body,
                                  uint16_t n) { sp->service->onPacket(id, m, s, body, n); };
        callbacks.onClose = [sp](net::server::ConnId id, net::server::CloseReason) { sp->service->onClose(id); };
        shard->loop = std::make_unique<net::server::ServerLoop>(std::move(callbacks), options.loopLimits, quota);
        // Ids stay unique as connections move between the loops.
        shard->loop->setIdSpace(16 + static_cast<net::server::ConnId>(t), static_cast<net::server::ConnId>(threads));
        shard->transport = std::make_unique<LoopTransport>(*shard->loop, impl->shards);
        // The second argument is the gateway's way back: what it posts there runs on this shard's
        // loop, where the service may be used without a lock.
        shard->gateway = std::make_unique<WorkerStoreGateway>(
            *impl->worker, [sp](std::function<void()> fn) { sp->loop->post(std::move(fn)); },
            [numbers] { return (*numbers)(); },
            impl->hashes.get());
        ServiceOptions so;
        so.serverId = options.serverId;
        so.limits = options.limits;
        so.deals = deals;
        so.clock = options.clock ? options.clock : &impl->steady;
        // Flood control stays on the steady clock even when options.clock replaces game time:
        // under a manual clock standing still, the guard would see no time pass between packets.
        so.floodClock = &impl->steady;
        so.voiceAddressPrefix = options.voiceAddressPrefix;
        so.thread = t;
        so.threads = threads;
        so.directory = impl->directory.get();
        so.bots = options.bots;
        shard->service = std::make_unique<RoomService>(std::move(so), *shard->transport, *shard->gateway);
        impl->shards.push_back(std::move(shard));
    }
    if (!resumable->empty()) {
        // Each room goes back to the thread its number names.
        std::vector<std::vector<store::ResumableRoom>> byThread(static_cast<std::size_t>(threads));
        // The thread count may differ from the earlier run, so the owner is worked out anew: with
        // 4 threads, room 123457 goes to thread 1. The services can be called directly below
        // because no loop thread runs yet.
        for (const store::ResumableRoom& room : *resumable)
            byThread[room.room.number % static_cast<std::uint32_t>(threads)].push_back(room);
        for (int t = 0; t < threads; ++t)
            if (!byThread[static_cast<std::size_t>(t)].empty())
                impl->shards[static_cast<std::size_t>(t)]->service->resume(byThread[static_cast<std::size_t>(t)]);
        ROOM_INFO("took back %zu rooms left open by an earlier run of server %u", resumable->size(),
                  options.serverId);
    }

    // The first loop accepts; each connection opens on the loops in turn, and moves to the loop
    // of its room when it enters one.
    const bool listening = impl->first().loop->listen(options.host, options.port);
    if (threads > 1) {
        std::vector<net::server::ServerLoop*> loops;
        for (auto& shard : impl->shards) loops.push_back(shard->loop.get());
        impl->first().loop->spreadAccepted(std::move(loops));
    }
    if (!listening) {
        if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        // The loop threads have not started, so there is nothing to join; only the hash threads
        // and the worker need stopping.
        impl->hashes->stop();
        impl->worker->stop();
        return nullptr;
    }
    for (auto& shard : impl->shards) {
        RoomService* service = shard->service.get();
        shard->loop->addTimer(options.tickIntervalMs, [service] { service->tick(); });
    }
    // One timer serves the whole server, because the directory's count covers the users of all
    // shards.
    impl->first().loop->addTimer(options.reportIntervalMs,
                                 [p] { p->report(static_cast<std::uint32_t>(p->directory->onlineCount()), false); });
    // Must precede the first announcement and the start of the threads: the report timer reads the
    // entry on the first loop's thread.
    impl->registryEntry.port = impl->first().loop->port();
    impl->report(0, true);
    for (auto& shard : impl->shards) {
        LoopShard* sp = shard.get();
        shard->thread = std::thread([sp] { sp->loop->run(); });
    }
    // Returns to the caller only when all loops run, so calls such as tick() and sync() can follow
    // at once.
    for (auto& shard : impl->shards)
        while (!shard->loop->isRunning()) std::this_thread::yield();
    ROOM_INFO("room server %u listening on %s:%u with %d loop threads", options.serverId, options.host.c_str(),
              impl->first().loop->port(), threads);
    // The constructor is private, so make_unique cannot be used here.
    return std::unique_ptr<RoomServer>(new RoomServer(std::move(impl)));
}

RoomServer::~RoomServer() {
    // Joins the loop threads if nobody called stop() before; destroying a joinable std::thread
    // would terminate the process.
    stop();
}

std::uint16_t RoomServer::port() const {
    return impl_->shards.front()->loop->port();
}
std::uint16_t RoomServer::serverId() const {
    return impl_->options.serverId;
}
int RoomServer::threads() const {
    return impl_->options.threads;
}

// Works in phases, each done on all shards before the next begins: stop listening, shut the
// services down, drop the connections, join the loops, then stop the hash threads and the worker.
// Must not run on a loop thread, which would have to join itself.
void RoomServer::stop() {
    std::lock_guard<std::mutex> lock(impl_->stopMutex);
    if (impl_->stopped) return;
    impl_->stopped = true;
    std::size_t told = 0;
    for (auto& shard : impl_->shards) shard->call([&] { shard->loop->stopListening(); });
    // Counts the players who were sent the maintenance text. With none, the grace wait below is
    // skipped.
    for (auto& shard : impl_->shards) told += shard->call([&] { return shard->service->shutdown(); });
    // The client reads what arrived at its own pace and gives up what it has not read when the
    // connection drops: the maintenance text is given time to be shown before the connections
    // close, and they close after their output (bounded: one that does not read is cut when the
    // loop ends).
    if (told > 0) std::this_thread::sleep_for(std::chrono::milliseconds(impl_->options.stopGraceMs));
    for (auto& shard : impl_->shards) shard->call([&] { shard->service->dropAll("the server stops"); });
    // Polls at most 200 times with 10 ms between, so about two seconds, then the loops stop
    // whatever is still connected.
    for (int i = 0; i < 200 && impl_->sum([](LoopShard& s) { return s.loop->connectionCount(); }) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& shard : impl_->shards) shard->loop->stop();
    for (auto& shard : impl_->shards)
        if (shard->thread.joinable()) shard->thread.join();
    // Logon checks still under way find the loops gone; their answers are dropped.
    impl_->hashes->stop();
    const std::uint16_t id = impl_->options.serverId;
    // Posted after the loops are joined: a report from the timer queued later could register the
    // server again, since report() does so when the entry is not found.
    impl_->worker->post([id](store::Store& s) {
        if (auto st = s.removeServer(id); !st)
            ROOM_WARN("store: server %u not taken off the registry: %s", id, st.error().c_str());
    });
    impl_->worker->stop();
    ROOM_INFO("room server %u stopped", impl_->options.serverId);
}

void RoomServer::tick() {
    if (impl_->stopped) return;
    for (auto& shard : impl_->shards) shard->call([&] { shard->service->tick(); });
}

void RoomServer::reportOnline() {
    if (impl_->stopped) return;
    // Runs on the first loop's thread like the report timer, so the two cannot post out of step.
    impl_->first().call([this] { impl_->report(static_cast<std::uint32_t>(impl_->directory->onlineCount()), false); });
}

void RoomServer::sync() {
    if (impl_->stopped) {
        impl_->worker->flush();
        return;
    }
    auto posted = [this] {
        std::uint64_t n = 0;
        for (auto& shard : impl_->shards) n += shard->gateway->jobsPosted();
        return n;
    };
    // An answer may start another job (get-room asks twice, for instance), and a connection
    // handed to another thread goes on there: repeat until quiet.
    for (int round = 0; round < 16; ++round) {
        // An unchanged count after a full round means no answer started another job. If one
        // request needs two jobs, the count goes from 1 to 2 in the first round, stays at 2 in the
        // second, and the wait ends. After 16 rounds it returns in any case.
        const std::uint64_t before = posted();
        impl_->worker->flush();
        impl_->hashes->flush();
        // The first pass may make a later loop hand a connection to an earlier one that was
        // already visited; the second pass waits for that too.
        for (int pass = 0; pass < 2; ++pass)
            for (auto& shard : impl_->shards) shard->call([] {});
        if (posted() == before) return;
    }
}

std::size_t RoomServer::sessionCount() {
    if (impl_->stopped) return 0;
    return impl_->sum([](LoopShard& s) { return s.service->sessionCount(); });
}

std::size_t RoomServer::roomCount() {
    if (impl_->stopped) return 0;
    return impl_->sum([](LoopShard& s) { return s.service->roomCount(); });
}

std::vector<std::size_t> RoomServer::roomsByThread() {
    std::vector<std::size_t> rooms;
    if (impl_->stopped) return rooms;
    for (auto& shard : impl_->shards) rooms.push_back(shard->call([&] { return shard->service->roomCount(); }));
    return rooms;
}

bool RoomServer::dropUser(std::uint32_t userId) {
    if (impl_->stopped) return false;
    // A user's connection may be on any loop, so all are asked; one cut connection is enough for
    // true.
    return impl_->sum([userId](LoopShard& s) { return s.service->dropUser(userId); }) > 0;
}

}  // namespace server::room
