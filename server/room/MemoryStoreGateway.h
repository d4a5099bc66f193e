#pragma once
// A store gateway held in memory, for the fuzz harness and other runs without a disk: users with
// plain passwords, rooms, members and counts of what was written. Answers wait in a queue until
// runPending(), the way real answers arrive later on the loop.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/room/StoreGateway.h"

namespace server::room {

class MemoryStoreGateway final : public StoreGateway {
  public:
    void addUser(const store::UserRecord& user, std::string password);
    // Runs the queued answers (and those they queue), at most `limit`; returns how many ran.
    int runPending(int limit = 1000);
    std::size_t pending() const { return pending_.size(); }

    int roundsSaved() const { return rounds_; }
    int matchesFinished() const { return finished_; }
    // The open rooms of a server as a restart takes them back, settled the way the store settles
    // them (Store::resumeRooms).
    std::vector<store::ResumableRoom> resume(std::uint16_t serverId);
    std::int32_t cardsOf(std::uint32_t userId) const;
    // While set, every call with an answer answers Error (a store that cannot be reached).
    void setFailing(bool failing) { failing_ = failing; }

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

  private:
    std::optional<store::RoomRecord> openRoomOf(std::uint32_t userId) const;
    store::Result<store::RoomRecord> roomResult(std::optional<store::RoomRecord> room) const;

    struct User {
        store::UserRecord record;
        std::string password;
    };
    struct Match {
        std::int64_t roomId = 0;
        std::string gameNumber;
        int rounds = 0;
        bool ended = false;
        std::array<store::MatchPlayer, 4> players{};
    };
    void closeOpen(std::int64_t roomId, bool refund);

    std::map<std::uint32_t, User> users_;
    std::map<std::int64_t, store::RoomRecord> rooms_;
    std::multimap<std::int64_t, store::MemberRecord> members_;
    std::map<std::int64_t, store::RoomProgress> progress_;
    std::map<std::int64_t, Match> matches_;
    std::deque<std::function<void()>> pending_;
    std::int64_t nextRoomId_ = 1;
    std::uint32_t nextNumber_ = 100000;
    std::int64_t nextMatchId_ = 1;
    int rounds_ = 0;
    int finished_ = 0;
    bool failing_ = false;
};

}  // namespace server::room
