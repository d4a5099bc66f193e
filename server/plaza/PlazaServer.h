#pragma once
// The plaza server in one object: the epoll loop (net/server) on a thread of its own, the store
// worker, and the plaza service between them. The executable, the tests and the demo run it this
// way, beside the room servers and the web service in one process if they like.
//
//   PlazaServerOptions o;
//   o.port = 0;                      // any free port
//   o.storePath = "/tmp/mj.sqlite";  // the store the web service and the room servers use
//   std::string error;
//   auto plaza = PlazaServer::start(o, &error);
//   ... clients connect to 127.0.0.1:plaza->port() ...
//   plaza->stop();

#include <cstdint>
#include <memory>
#include <string>

#include "net/server/ServerTypes.h"
#include "server/plaza/PlazaService.h"
#include "server/store/Store.h"

namespace server::plaza {

struct PlazaServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7601;  // 0 picks a free port
    std::string storePath;
    store::OpenOptions storeOptions;
    PlazaLimits limits;
    bool guests = true;
    // The switches for settings the store does not hold (see PlazaService.h).
    PlazaSwitches switches;
    std::uint32_t serverUserLimit = 1000;
    net::server::LoopLimits loopLimits;
    // How often the loop runs the service's timers (real time).
    std::uint32_t tickIntervalMs = 500;
};

class PlazaServer {
  public:
    // Opens the store, listens and starts the loop thread. Null with *error set on failure.
    static std::unique_ptr<PlazaServer> start(const PlazaServerOptions& options, std::string* error);
    ~PlazaServer();
    PlazaServer(const PlazaServer&) = delete;
    PlazaServer& operator=(const PlazaServer&) = delete;

    std::uint16_t port() const;
    // Ends the loop (open conversations are closed) and the store worker. Idempotent.
    void stop();
    // Waits until the store has done every job handed to it so far and the loop has handled the
    // answers (and the jobs those answers started).
    void sync();
    // Conversations open now, read on the loop thread.
    std::size_t sessionCount();

  private:
    struct Impl;
    explicit PlazaServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::plaza
