/*
 * Runs per-frame updates and timers for their targets, after the functions queued by other
 * threads. update() drives it all, and its callbacks may schedule or cancel entries while it walks
 * the lists. Cancelling therefore only marks an entry as removed, and compact() frees the marked
 * ones once the walk is over. Pausing is recorded per target in paused_, apart from the entries.
 * The mutex guards the function queue alone, so the other members belong to one thread.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Frame times are sums of 1/60; without a little slack a 1.5 s timer would wait a frame.
constexpr double kEpsilon = 1e-6;
}

Scheduler::~Scheduler() {
    for (Timer* t : timers_) delete t;
    for (Update* u : updates_) delete u;
}

// Rescheduling a live (target, key) replaces its function and interval but keeps the elapsed time,
// run count, repeat and delay it already had. Passing paused as false does not resume a target
// that is paused.
void Scheduler::schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    for (Timer* t : timers_) {
        if (!t->removed && t->target == target && t->key == key) {
            t->interval = interval;
            t->fn = std::move(fn);
            if (paused) pauseTarget(target);
            return;
        }
    }
    Timer* t = new Timer;
    t->fn = std::move(fn);
    t->target = target;
    t->key = key;
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->useDelay = delay > 0;
    // The timer loop in update() checks the size afresh on each turn, so it would reach a timer
    // added by a callback and charge it for a frame that began before it existed.
    t->fresh = updating_;
    timers_.push_back(t);
    if (paused) pauseTarget(target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (Timer* t : timers_)
        if (!t->removed && t->target == target && t->key == key) t->removed = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer* t : timers_)
        if (t->target == target) t->removed = true;
    for (Update* u : updates_)
        if (u->target == target) u->removed = true;
    // The pause mark goes too; otherwise a later object at the same address would start out
    // paused.
    paused_.erase(target);
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (Timer* t : timers_) t->removed = true;
    for (Update* u : updates_) u->removed = true;
    paused_.clear();
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (const Timer* t : timers_)
        if (!t->removed && t->target == target && t->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> fn) {
    for (Update* u : updates_) {
        if (!u->removed && u->target == target) {
            u->fn = std::move(fn);
            u->priority = priority;
            return;
        }
    }
    Update* u = new Update{target, priority, std::move(fn), false};
    // upper_bound places a new entry behind those of equal priority: with 0, 0, 5 in the list,
    // another 0 goes in third.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const Update* x) { return p < x->priority; });
    updates_.insert(pos, u);
    if (paused) pauseTarget(target);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (Update* u : updates_)
        if (u->target == target) u->removed = true;
    if (!updating_) compact();
}

void Scheduler::pauseTarget(void* target) { paused_[target] = 1; }
void Scheduler::resumeTarget(void* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(void* target) const { return paused_.count(target) != 0; }

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    mainQueue_.push_back(std::move(fn));
}

void Scheduler::clearMainThreadQueue() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    mainQueue_.clear();
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return mainQueue_.size();
}

// Deleting inside the predicate works because remove_if calls it once per element. Entries are
// freed and indexes shift here, so this must not run while update() is walking the lists.
void Scheduler::compact() {
    auto deadTimer = [](Timer* t) {
        if (!t->removed) return false;
        delete t;
        return true;
    };
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), deadTimer), timers_.end());
    auto deadUpdate = [](Update* u) {
        if (!u->removed) return false;
        delete u;
        return true;
    };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), deadUpdate), updates_.end());
}

void Scheduler::update(float frameDt) {
    const double dt = static_cast<double>(frameDt) * timeScale_;
    updating_ = true;

    // Work handed over by other threads runs first, in the order it was queued.
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping under the lock and calling without it lets a queued function queue another one
        // without deadlock; the new one runs in the next update.
        queued.swap(mainQueue_);
    }
    for (auto& fn : queued) fn();

    // Index loops: callbacks may append new entries, which wait for the next frame.
    const size_t nUpdates = updates_.size();
    for (size_t i = 0; i < nUpdates && i < updates_.size(); ++i) {
        Update* u = updates_[i];
        if (u->removed || isTargetPaused(u->target)) continue;
        auto fn = u->fn;  // the callback may unschedule itself
        fn(static_cast<float>(dt));
    }

    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i];
        if (t->fresh) continue;
        if (t->removed || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        // A long frame may cover several periods; fire each one, as a real clock would.
        while (!t->removed) {
            if (t->useDelay) {
                if (t->elapsed + kEpsilon < t->delay) break;
                // The remainder carries over: with delay 1, interval 0.5 and 1.6 s elapsed, the
                // first firing leaves 0.6 and the second leaves 0.1.
                t->elapsed -= t->delay;
                t->useDelay = false;
            } else {
                if (t->elapsed + kEpsilon < t->interval) break;
                t->elapsed = t->interval > 0 ? t->elapsed - t->interval : 0;
            }
            // The count is tested before it is raised, so repeat 2 fires at counts 0, 1 and 2.
            // Marking the last run as removed before the callback lets that callback schedule the
            // same key again as a new timer.
            const bool last = t->repeat != REPEAT_FOREVER && t->timesExecuted >= t->repeat;
            ++t->timesExecuted;
            if (last) t->removed = true;
            // Copy: the callback may replace or cancel this very timer.
            auto fn = t->fn;
            fn(static_cast<float>(t->interval > 0 ? t->interval : dt));
            if (t->interval <= 0) break;  // every-frame timers fire once per frame
            // If the callback paused its own target, the unused periods stay in elapsed and fire
            // after it is resumed.
            if (isTargetPaused(t->target)) break;
        }
    }

    updating_ = false;
    for (Timer* t : timers_) t->fresh = false;
    compact();
}

}  // namespace eng
