#pragma once
// The store as the room service uses it: every call is asynchronous, and every answer comes back
// on the service's own thread, later, never from inside the call. Writes without an answer are
// kept in order with the rest. Answers are store Results: a store that failed (Error, with its
// text) is told apart from "no such user" or "no such room".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/store/Records.h"
#include "server/store/Result.h"

namespace server::room {

// A match record being written: the store fills in its id when the match is begun, and the
// rounds and the final totals written later find it there.
struct MatchSlot {
    std::int64_t matchId = 0;
};
using MatchRef = std::shared_ptr<MatchSlot>;

struct CreateOutcome {
    store::StoreResult result = store::StoreResult::Error;
    std::string error;                          // the store's text when result is Error
    store::RoomRecord room;                     // the new room when result is Ok
    std::optional<store::RoomRecord> existing;  // Conflict: the open room the owner is already in
};

class StoreGateway {
  public:
    virtual ~StoreGateway() = default;

    // BadPassword or NotFound for credentials that do not match, Error when the store failed.
    virtual void authenticate(std::uint32_t userId, std::string secret,
                              std::function<void(store::Result<store::UserRecord>)> done) = 0;
    // The open room the user belongs to; NotFound when none.
    virtual void roomOfUser(std::uint32_t userId, std::function<void(store::Result<store::RoomRecord>)> done) = 0;
    virtual void findRoom(std::uint32_t number, std::function<void(store::Result<store::RoomRecord>)> done) = 0;
    // Opens a room with its owner in chair 0, paying `cost` cards; refused with Conflict when the
    // owner already belongs to an open room.
    virtual void createRoom(std::uint32_t ownerId, std::uint16_t serverId, const store::RoomRule& rule,
                            int cost, std::function<void(CreateOutcome)> done) = 0;
    virtual void addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair) = 0;
    virtual void removeMember(std::int64_t roomId, std::uint32_t userId) = 0;
    virtual void closeRoom(std::int64_t roomId, std::string reason, bool refund) = 0;

    virtual MatchRef beginMatch(store::MatchRecord match) = 0;
    // A hand was dealt: where the room stands, with the hand's deal (kept for a restart).
    virtual void saveProgress(store::RoomProgress progress) = 0;
    // A hand ended: its round, the match's totals after it and where the room stands, written
    // together (the round's and the totals' match id come from `ref`).
    virtual void saveHand(const MatchRef& ref, store::RoundRecord round, store::MatchRecord totals,
                          store::RoomProgress progress) = 0;
    virtual void finishMatch(const MatchRef& ref, store::MatchRecord match) = 0;
};

}  // namespace server::room
