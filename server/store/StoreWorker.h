#pragma once
// Runs store calls on a thread of their own so the game loop never waits for the disk.
// Jobs run in the order they were posted; stop() finishes every job already posted, so a
// finished hand's record is written even when the server is shutting down.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/store/Store.h"

namespace store {

class StoreWorker {
  public:
    using Job = std::function<void(Store&)>;

    explicit StoreWorker(std::unique_ptr<Store> store);
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // False once stopping: the job is not taken.
    bool post(Job job);
    // Blocks until every job posted so far has run (tests, shutdown).
    void flush();
    // Runs what is queued, then ends the thread.
    void stop();
    size_t queued() const;

  private:
    void run();

    std::unique_ptr<Store> store_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};

}  // namespace store
