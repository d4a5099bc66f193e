#pragma once
// The plaza's store over a StoreWorker: each call is a job on the worker's thread, and its
// answer is handed to `post`, which must run it on the service's thread (ServerLoop::post).

#include <atomic>
#include <cstdint>
#include <functional>

#include "server/plaza/PlazaGateway.h"
#include "server/store/StoreWorker.h"

namespace server::plaza {

class WorkerPlazaGateway final : public PlazaGateway {
  public:
    using Post = std::function<void(std::function<void()>)>;
    WorkerPlazaGateway(store::StoreWorker& worker, Post post);

    void checkLoginSecret(std::uint32_t userId, std::string secret, UserDone done) override;
    void registerGuest(std::string account, std::string digest, store::UserRecord profile,
                       UserDone done) override;
    void guestLogon(std::string account, std::string digest, UserDone done) override;
    void listing(std::uint32_t userId, std::int64_t freshSeconds, PlazaSwitches defaults,
                 std::function<void(store::Result<PlazaListing>)> done) override;

    // Jobs handed to the worker so far (lets a caller wait until the store is quiet).
    std::uint64_t jobsPosted() const { return posted_.load(); }

  private:
    void run(store::StoreWorker::Job job);
    void answer(UserDone done, store::Result<store::UserRecord> r);

    store::StoreWorker& worker_;
    Post post_;
    std::atomic<std::uint64_t> posted_{0};
};

}  // namespace server::plaza
