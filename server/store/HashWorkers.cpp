/*
 * Runs posted jobs on a fixed set of threads that share a queue, a busy count and a stop flag
 * under one mutex. post() wakes a thread, run() takes the front job and runs it unlocked, and
 * stop() joins the threads once the queue has drained.
 */
#include "server/store/HashWorkers.h"

namespace store {

HashWorkers::HashWorkers(int threads, std::size_t maxQueued) : maxQueued_(maxQueued) {
    // threads_ is the last member declared, so the mutex, conditions and queue exist before a
    // thread enters run().
    for (int i = 0; i < (threads > 0 ? threads : 1); ++i) threads_.emplace_back([this] { run(); });
}

HashWorkers::~HashWorkers() {
    stop();
}

bool HashWorkers::post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The limit counts waiting jobs; those already running have left the queue.
        if (stopping_ || jobs_.size() >= maxQueued_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void HashWorkers::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
}

void HashWorkers::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

std::size_t HashWorkers::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void HashWorkers::run() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                idle_.notify_all();
                return;  // stopping and drained
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Counted under the same lock as the pop, or flush() could see an empty queue and miss
            // this job.
            ++busy_;
        }
        job();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
            if (jobs_.empty() && busy_ == 0) idle_.notify_all();
        }
    }
}

}  // namespace store
