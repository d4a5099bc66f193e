#pragma once
// Repeating timers kept in due order, driven by whoever owns the clock (the server loop).

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "net/server/ServerTypes.h"

namespace net::server {

class LoopTimers {
  public:
    // Fires every intervalMs (at least 1) from nowMs on, until cancelled.
    TimerId add(uint64_t nowMs, uint32_t intervalMs, std::function<void()> fn);
    bool cancel(TimerId id);
    // Runs every timer due at nowMs, each at most once; a timer that fell behind is not run
    // again to catch up. Timers may add or cancel timers while running.
    void runDue(uint64_t nowMs);
    // Milliseconds until the next timer is due (0 if one is due), or -1 with no timers.
    int64_t msUntilNext(uint64_t nowMs) const;
    size_t size() const { return timers_.size(); }

  private:
    struct Timer {
        uint32_t interval;
        uint64_t due;
        std::function<void()> fn;
    };
    struct Entry {
        uint64_t due;
        TimerId id;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : id > o.id; }
    };
    void dropStale() const;

    std::unordered_map<TimerId, Timer> timers_;
    mutable std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
    TimerId nextId_ = 1;
};

}  // namespace net::server
