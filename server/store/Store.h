#pragma once
// The reference servers' store: one SQLite file shared by every server process (WAL mode,
// short transactions), with its schema migrated on open. Calls are synchronous; StoreWorker
// runs them off a game loop. Every call answers with a Result (Result.h): a value, NotFound or
// a refusal of the domain, or Error with the store's own text. One Store is one connection:
// use it from one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/store/Records.h"
#include "server/store/Result.h"

struct sqlite3;

namespace store {

struct OpenOptions {
    // How long a call waits for another connection's write transaction before it fails with
    // Error ("database is locked").
    int busyTimeoutMs = 5000;
    // A registered SQLite VFS by name (tests inject faults this way); empty: the default.
    std::string vfs;
    // Seconds since the epoch for time stamps and expiries; null: the system clock.
    std::function<std::int64_t()> now;
};

class Store {
  public:
    // Opens (creating if needed) and migrates; null with *error set on failure.
    static std::unique_ptr<Store> open(const std::string& path, std::string* error);
    static std::unique_ptr<Store> open(const std::string& path, const OpenOptions& options,
                                       std::string* error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Result<int> schemaVersion();

    // --- Users ---
    // Conflict when the user id or game id is taken.
    Status createUser(const UserRecord& user, const std::string& password, int iterations = 0);
    Result<UserRecord> findUser(std::uint32_t userId);
    // Checks the text a client sent at logon against the stored password hash. BadPassword for a
    // wrong text, NotFound for an unknown user.
    Result<UserRecord> authenticate(std::uint32_t userId, const std::string& password);
    Status setPassword(std::uint32_t userId, const std::string& password, int iterations = 0);
    // Adds (or with a negative delta takes) cards; never below zero (NotEnoughCards). The new count.
    Result<int> addRoomCards(std::uint32_t userId, int delta);

    // --- Rooms ---
    // Takes `cost` cards from the owner and opens a room under a number from `pickNumber`
    // that no open room uses (tries up to 64 numbers). NotEnoughCards leaves everything as it was.
    Result<RoomRecord> createRoom(std::uint32_t ownerId, std::uint16_t serverId, const RoomRule& rule,
                                  int cost, const std::function<std::uint32_t()>& pickNumber);
    Result<RoomRecord> findOpenRoom(std::uint32_t number);
    // NotFound when the user belongs to no open room.
    Result<RoomRecord> openRoomOfUser(std::uint32_t userId);
    Result<std::vector<MemberRecord>> members(std::int64_t roomId);
    Status addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair);
    Status removeMember(std::int64_t roomId, std::uint32_t userId);
    // Closes the room and frees its members; refunds the owner's cards when asked. Closing a
    // closed room changes nothing.
    Status closeRoom(std::int64_t roomId, const std::string& reason, bool refund);
    // Closes every open room of one server (a server that restarts forgets its rooms); rooms
    // whose first hand never started refund their owner's cards. The number of rooms closed.
    Result<int> closeRoomsOfServer(std::uint16_t serverId, const std::string& reason);

    // --- Records ---
    Result<std::int64_t> beginMatch(const MatchRecord& match);  // the new match id
    Result<std::int64_t> saveRound(const RoundRecord& round);   // the new round id
    Status finishMatch(const MatchRecord& match);
    Result<MatchRecord> findMatch(std::int64_t matchId);
    Result<std::vector<RoundRecord>> roundsOfMatch(std::int64_t matchId);
    // Newest first.
    Result<std::vector<std::int64_t>> matchesOfUser(std::uint32_t userId, int limit);
    // A new random code of digits (at most 12) for a round; the same round keeps its code.
    Result<std::string> shareCodeForRound(std::int64_t roundId);
    Result<std::int64_t> roundOfShareCode(const std::string& code);

  private:
    Store() = default;
    std::int64_t now() const;
    Status exec(const char* sql);
    Status migrate();

    sqlite3* db_ = nullptr;
    OpenOptions options_;
};

}  // namespace store
