#pragma once
// The room server in one object: epoll loops on threads of their own (one or several, each with
// the rooms and connections it owns), the store worker, and a room service on each loop. The
// executable, the tests and the demo all run it this way.
//
//   RoomServerOptions o;
//   o.port = 0;                      // any free port
//   o.storePath = "/tmp/mj.sqlite";
//   std::string error;
//   auto server = RoomServer::start(o, &error);
//   ... clients connect to 127.0.0.1:server->port() ...
//   server->stop();                  // records written, connections closed

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/server/ServerTypes.h"
#include "server/game/Clock.h"
#include "server/room/BotSeats.h"
#include "server/room/Deals.h"
#include "server/room/ServiceOptions.h"
#include "server/store/Store.h"

namespace server::room {

struct RoomServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7610;  // 0 picks a free port
    std::uint16_t serverId = 1;
    std::string storePath;
    store::OpenOptions storeOptions;
    // Reproducible walls for tests and demos (see seededDeals); never for real play.
    std::optional<std::uint64_t> seed;
    // Deals for every new room; takes precedence over `seed`.
    DealFactory deals;
    // The game's time. Null: the steady clock. A ManualTime (ManualTime.h) lets a test move time
    // and call tick().
    const game::Clock* clock = nullptr;
    ServiceLimits limits;
    // Relay only voice addresses under this prefix (empty: any); see ServiceOptions.
    std::string voiceAddressPrefix;
    // Bots for the empty chairs of rooms (development servers); see BotSeats.
    BotOptions bots;
    // The connection caps (in all and per address) and the output limits of the loop.
    net::server::LoopLimits loopLimits;
    // Threads that derive passwords for logon checks, and how many checks may wait for them
    // (beyond that a logon is told to try again).
    int passwordThreads = 2;
    std::size_t passwordQueue = 256;
    // How long a stop waits after telling the players it is maintenance before it closes their
    // connections (real time): the client shows only what it read before the drop.
    std::uint32_t stopGraceMs = 1500;
    // How often the loop runs the service's timers (real time).
    std::uint32_t tickIntervalMs = 250;
    // The server announces itself in the store's registry, where the plaza lists it: its game
    // kind, the name players see and the host they connect to (empty: `host`). Its online count
    // is reported every reportIntervalMs; a stopped server leaves the registry.
    std::uint16_t kindId = 106;
    std::string serverName;  // empty: "房间服务器 <server id>"
    std::string publicHost;
    std::uint32_t reportIntervalMs = 10000;
    // Loop threads, each owning its rooms (by number) and their connections; 0: one per core.
    int threads = 1;
    // Draws the number of a new room (on the store's thread; the store draws again when it is
    // taken). Empty: six random digits. Tests choose which loop thread a room lands on.
    std::function<std::uint32_t()> roomNumbers;
};

class RoomServer {
  public:
    // Opens the store, takes back the rooms this server id left open (their running hands
    // stored as aborted; see RoomService::resume), listens and starts the loop thread. Null with
    // *error set on failure.
    static std::unique_ptr<RoomServer> start(const RoomServerOptions& options, std::string* error);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    std::uint16_t port() const;
    std::uint16_t serverId() const;
    // The loop threads it runs.
    int threads() const;

    // Stops accepting, cuts the running hands short (stored as aborted) and tells the players
    // with a maintenance text, ends the loop, then writes everything the store still has to
    // write. The rooms stay open in the store: a server started again with this server id takes
    // them back. Idempotent.
    void stop();
    // Runs the service's timers now, on the loop thread, and waits for them.
    void tick();
    // Reports the online count to the registry now (as the report timer does); sync() waits
    // for the store to have it.
    void reportOnline();
    // Waits until the store has done every job handed to it so far and the loop has handled
    // the answers (and the jobs those answers started).
    void sync();
    // Number of connections the service follows, read on the loop thread.
    std::size_t sessionCount();
    std::size_t roomCount();
    // The rooms each loop thread holds, by thread.
    std::vector<std::size_t> roomsByThread();
    // Cuts the connections of a logged-on user from the server's side; false when he had none.
    bool dropUser(std::uint32_t userId);

  private:
    struct Impl;
    explicit RoomServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::room
