#pragma once
// A fixed set of store connections shared by the threads that answer requests. A thread takes
// one for the length of one request and gives it back; when all are out it waits.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/Store.h"

namespace server::web {

class StorePool {
  public:
    // Null with *error set when a connection cannot be opened.
    static std::unique_ptr<StorePool> open(const std::string& path, int size,
                                           const store::OpenOptions& options, std::string* error);

    class Lease {
      public:
        Lease(StorePool& pool, std::unique_ptr<store::Store> store)
            : pool_(&pool), store_(std::move(store)) {}
        ~Lease() {
            if (store_) pool_->giveBack(std::move(store_));
        }
        Lease(Lease&& other) noexcept = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        store::Store& operator*() { return *store_; }
        store::Store* operator->() { return store_.get(); }

      private:
        StorePool* pool_;
        std::unique_ptr<store::Store> store_;
    };

    Lease take();

  private:
    StorePool() = default;
    void giveBack(std::unique_ptr<store::Store> store);

    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<store::Store>> idle_;
};

}  // namespace server::web
