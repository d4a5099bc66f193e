#pragma once
// How a server process waits to be stopped: SIGINT and SIGTERM are blocked in the calling thread
// (and in every thread it starts afterwards) and taken by wait(), never by a handler running on
// some other thread. SIGPIPE is ignored: a peer gone mid-write is an error return, not a death.
// Construct it in main before starting any thread.

#include <csignal>

namespace net::server {

class StopSignals {
  public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Blocks until SIGINT or SIGTERM arrives; returns its number.
    int wait();

  private:
    sigset_t set_;
};

}  // namespace net::server
