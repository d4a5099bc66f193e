/*
 * Feeds jobs from a mutex-guarded queue to a single thread that runs them on the store. post()
 * wakes that thread through wake_, and the thread signals idle_ when nothing is left to run, which
 * is what flush() waits for.
 */
#include "server/store/StoreWorker.h"

namespace store {

StoreWorker::StoreWorker(std::unique_ptr<Store> store) : store_(std::move(store)) {
    thread_ = std::thread([this] { run(); });
}

StoreWorker::~StoreWorker() {
    stop();
}

bool StoreWorker::post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void StoreWorker::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void StoreWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

size_t StoreWorker::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void StoreWorker::run() {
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
            // The job has left the queue but not run yet, so without this flag flush() could see
            // an empty queue and return too early.
            busy_ = true;
        }
        // Runs unlocked, so post() needn't wait for the disk.
        job(*store_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }
}

}  // namespace store
