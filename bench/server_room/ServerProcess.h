#pragma once
// The room server of a load run in a child process of its own, pinned to a given number of
// cores, so that its memory and CPU time can be read apart from the bots'.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "server/room/RoomServer.h"

namespace bench_room {

// The load run's server: no flood limit and no cap per address (every bot is on loopback).
void loadRunOptions(server::room::RoomServerOptions& o);

class ServerProcess {
  public:
    // Forks; the child opens the store and listens on a free loopback port with the options
    // `tune` leaves (the load run's by default). Call before any thread is started in this
    // process.
    ServerProcess(const std::string& storePath, int cores,
                  const std::function<void(server::room::RoomServerOptions&)>& tune = loadRunOptions);
    ~ServerProcess();
    bool ok() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // Resident memory now and at its peak, in KiB.
    long rssKb() const;
    long peakRssKb() const;
    // CPU time so far in seconds, in the process itself and in the kernel on its behalf.
    struct CpuTimes {
        double user = 0;
        double system = 0;
        double total() const { return user + system; }
    };
    CpuTimes cpuTimes() const;
    // Stops the server cleanly (as SIGTERM does) and waits for the child.
    void stop();

  private:
    long statusField(const char* name) const;
    pid_t pid_ = -1;
    int stopFd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace bench_room
