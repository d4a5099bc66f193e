#pragma once
// The reference servers' store: one SQLite file shared by every server process (WAL
// mode, short transactions), with its schema migrated on open. Calls are synchronous;
// StoreWorker runs them off the game loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Records.h"

struct sqlite3;

namespace store {

class Store {
public:
    // Opens (creating if needed) and migrates; null with *error set on failure.
    static std::unique_ptr<Store> open(const std::string& path, std::string* error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int schemaVersion();
    const std::string& lastError() const { return error_; }

    // --- Users ---
    StoreResult createUser(const UserRecord& user, const std::string& password, int iterations = 0);
    std::optional<UserRecord> findUser(uint32_t userId);
    // Checks the text a client sent at logon against the stored hash.
    StoreResult authenticate(uint32_t userId, const std::string& password, UserRecord* out);
    StoreResult setPassword(uint32_t userId, const std::string& password, int iterations = 0);
    // Adds (or with a negative delta takes) cards; never below zero.
    StoreResult addRoomCards(uint32_t userId, int delta, int* newCount = nullptr);

    // --- Rooms ---
    // Takes `cost` cards from the owner and opens a room under a number from `pickNumber`
    // that no open room uses (tries up to 64 numbers). NotEnoughCards leaves everything as it was.
    StoreResult createRoom(uint32_t ownerId, uint16_t serverId, const RoomRule& rule, int cost,
                           const std::function<uint32_t()>& pickNumber, RoomRecord* out);
    std::optional<RoomRecord> findOpenRoom(uint32_t number);
    std::optional<RoomRecord> openRoomOfUser(uint32_t userId);
    std::vector<MemberRecord> members(int64_t roomId);
    StoreResult addMember(int64_t roomId, uint32_t userId, uint16_t chair);
    StoreResult removeMember(int64_t roomId, uint32_t userId);
    // Closes the room and frees its members; refunds the owner's cards when asked.
    StoreResult closeRoom(int64_t roomId, const std::string& reason, bool refund);
    // Closes every open room of one server (a server that restarts forgets its rooms); rooms
    // whose first hand never started refund their owner's cards.
    int closeRoomsOfServer(uint16_t serverId, const std::string& reason);

    // --- Records ---
    StoreResult beginMatch(MatchRecord* match);  // fills matchId
    StoreResult saveRound(const RoundRecord& round, int64_t* roundId = nullptr);
    StoreResult finishMatch(const MatchRecord& match);
    std::optional<MatchRecord> findMatch(int64_t matchId);
    std::vector<RoundRecord> roundsOfMatch(int64_t matchId);
    std::vector<int64_t> matchesOfUser(uint32_t userId, int limit);
    // A new random code of digits (at most 12) for a round; the same round keeps its code.
    StoreResult shareCodeForRound(int64_t roundId, std::string* code);
    std::optional<int64_t> roundOfShareCode(const std::string& code);

private:
    Store() = default;
    bool exec(const char* sql);
    bool migrate();
    bool begin();
    bool commit();
    void rollback();

    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace store
