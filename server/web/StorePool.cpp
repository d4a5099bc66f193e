/*
 * Opens all the store connections up front, then lends each to one thread at a time, with idle_
 * guarded by mutex_ and freed_ waking a waiter.
 */
#include "server/web/StorePool.h"

namespace server::web {

std::unique_ptr<StorePool> StorePool::open(const std::string& path, int size,
                                           const store::OpenOptions& options, std::string* error) {
    std::unique_ptr<StorePool> pool(new StorePool);
    // A size of 0 or less still opens one connection; with none, take would wait forever.
    for (int i = 0; i < (size > 0 ? size : 1); ++i) {
        auto s = store::Store::open(path, options, error);
        if (!s) return nullptr;
        pool->idle_.push_back(std::move(s));
    }
    return pool;
}

StorePool::Lease StorePool::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty(); });
    auto s = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(s));
}

void StorePool::giveBack(std::unique_ptr<store::Store> store) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(store));
    }
    // Notifies after the lock is released, so the woken thread need not wait for it.
    freed_.notify_one();
}

}  // namespace server::web
