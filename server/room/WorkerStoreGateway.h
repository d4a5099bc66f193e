#pragma once
// The store gateway over a StoreWorker: each call becomes a job on the worker's thread, and its
// answer is handed to `post`, which must run it on the service's thread (ServerLoop::post). The
// slow part of a logon check, the password derivation, runs on the hash workers when there are
// some, so that guesses never hold up the game's records.

#include <atomic>
#include <cstdint>
#include <functional>

#include "server/room/StoreGateway.h"
#include "server/store/HashWorkers.h"
#include "server/store/StoreWorker.h"

namespace server::room {

class WorkerStoreGateway final : public StoreGateway {
  public:
    using Post = std::function<void(std::function<void()>)>;
    // pickNumber draws a six-digit room number (it runs on the worker's thread). `hashes` may be
    // null: passwords are then derived on the worker's thread.
    WorkerStoreGateway(store::StoreWorker& worker, Post post, std::function<std::uint32_t()> pickNumber,
                       store::HashWorkers* hashes = nullptr);

    void authenticate(std::uint32_t userId, std::string secret,
                      std::function<void(store::Result<store::UserRecord>)> done) override;
    void roomOfUser(std::uint32_t userId, std::function<void(store::Result<store::RoomRecord>)> done) override;
    void findRoom(std::uint32_t number, std::function<void(store::Result<store::RoomRecord>)> done) override;
    void createRoom(std::uint32_t ownerId, std::uint16_t serverId, const store::RoomRule& rule, int cost,
                    std::function<void(CreateOutcome)> done) override;
    void addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair) override;
    void removeMember(std::int64_t roomId, std::uint32_t userId) override;
    void closeRoom(std::int64_t roomId, std::string reason, bool refund) override;
    MatchRef beginMatch(store::MatchRecord match) override;
    void saveProgress(store::RoomProgress progress) override;
    void saveHand(const MatchRef& ref, store::RoundRecord round, store::MatchRecord totals,
                  store::RoomProgress progress) override;
    void finishMatch(const MatchRef& ref, store::MatchRecord match) override;

    // Jobs handed to the worker so far (lets a caller wait until the store is quiet).
    std::uint64_t jobsPosted() const { return posted_.load(); }

  private:
    void run(store::StoreWorker::Job job);

    store::StoreWorker& worker_;
    store::HashWorkers* hashes_;
    Post post_;
    std::function<std::uint32_t()> pickNumber_;
    std::atomic<std::uint64_t> posted_{0};
};

}  // namespace server::room
