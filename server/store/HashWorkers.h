#pragma once
// A few threads for the slow part of a logon check (the password derivation), apart from the
// store's own thread: a flood of guesses waits here, never in front of the game's records.
// Jobs wait in one bounded queue and run in the order they came on whichever thread is free.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace store {

class HashWorkers {
  public:
    using Job = std::function<void()>;

    HashWorkers(int threads, std::size_t maxQueued);
    ~HashWorkers();
    HashWorkers(const HashWorkers&) = delete;
    HashWorkers& operator=(const HashWorkers&) = delete;

    // False when the queue is full or the workers are stopping: the job is not taken.
    bool post(Job job);
    // Runs what is queued, then ends the threads.
    void stop();
    // Blocks until every job posted so far has run.
    void flush();
    std::size_t queued() const;

  private:
    void run();

    const std::size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    int busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace store
