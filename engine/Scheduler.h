#pragma once
// Timers and per-frame updates, keyed by (target, key) so they can be cancelled, plus
// the thread-safe queue that other threads use to hand work to the main thread.

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
public:
    // Repeat count meaning: the timer fires once, then `repeat` more times.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffe;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Interval 0 fires every frame. Re-scheduling an existing (target, key) updates its
    // interval and keeps it running.
    void schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(SchedulerFunc fn, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(fn), target, interval, REPEAT_FOREVER, 0, paused, key);
    }
    void scheduleOnce(SchedulerFunc fn, void* target, float delay, const std::string& key) {
        schedule(std::move(fn), target, 0, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    // Per-frame update called before the timers, lower priority first.
    void scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> fn);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Thread-safe: runs fn on the main thread at the start of the next update.
    void performFunctionInMainThread(std::function<void()> fn);
    // Drops queued main-thread work (used at shutdown).
    void clearMainThreadQueue();
    size_t pendingMainThreadFunctions() const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // Advances every update and timer by dt seconds.
    void update(float dt);

private:
    struct Timer {
        SchedulerFunc fn;
        void* target = nullptr;
        std::string key;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
        bool fresh = true;  // added during the current update: starts next frame
    };
    struct Update {
        void* target = nullptr;
        int priority = 0;
        std::function<void(float)> fn;
        bool removed = false;
    };

    void compact();

    std::vector<Timer*> timers_;
    std::vector<Update*> updates_;
    std::unordered_map<void*, int> paused_;
    bool updating_ = false;
    float timeScale_ = 1.0f;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> mainQueue_;
};

}  // namespace eng
