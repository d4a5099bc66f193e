/*
 * Runs repeating timers from two structures: timers_ holds the truth and heap_ gives the order. A
 * heap entry counts only while its due time matches the timer's, which lets cancel leave the heap
 * alone and dropStale discard leftovers once they reach the top.
 */
#include "net/server/LoopTimers.h"

#include <algorithm>
#include <vector>

namespace net::server {

TimerId LoopTimers::add(uint64_t nowMs, uint32_t intervalMs, std::function<void()> fn) {
    const TimerId id = nextId_++;
    const uint32_t interval = std::max<uint32_t>(intervalMs, 1);
    timers_.emplace(id, Timer{interval, nowMs + interval, std::move(fn)});
    heap_.push(Entry{nowMs + interval, id});
    return id;
}

bool LoopTimers::cancel(TimerId id) {
    return timers_.erase(id) != 0;
}

// Heap entries of cancelled or rescheduled timers are dropped lazily.
void LoopTimers::dropStale() const {
    while (!heap_.empty()) {
        const Entry& top = heap_.top();
        auto it = timers_.find(top.id);
        if (it != timers_.end() && it->second.due == top.due) return;
        heap_.pop();
    }
}

void LoopTimers::runDue(uint64_t nowMs) {
    // Due ids are collected before any callback runs, so a timer added by a callback waits for a
    // later call.
    std::vector<TimerId> due;
    dropStale();
    while (!heap_.empty() && heap_.top().due <= nowMs) {
        due.push_back(heap_.top().id);
        heap_.pop();
        dropStale();
    }
    for (TimerId id : due) {
        auto it = timers_.find(id);
        // An earlier callback in this run may have cancelled it.
        if (it == timers_.end()) continue;
        Timer& t = it->second;
        uint64_t next = t.due + t.interval;
        // With interval 100 and due 1000, a run at 1050 sets 1100 and keeps the rhythm, while a
        // run at 1250 skips ahead to 1350.
        if (next <= nowMs) next = nowMs + t.interval;
        t.due = next;
        heap_.push(Entry{t.due, id});
        auto fn = t.fn;  // the callback may cancel its own timer
        fn();
    }
}

int64_t LoopTimers::msUntilNext(uint64_t nowMs) const {
    dropStale();
    if (heap_.empty()) return -1;
    const uint64_t due = heap_.top().due;
    return due <= nowMs ? 0 : static_cast<int64_t>(due - nowMs);
}

}  // namespace net::server
