/*
 * Keeps users, rooms, members, progress and matches in memory behind the store gateway's
 * interface. A call changes the data at once, but its answer is queued in pending_ and reaches the
 * caller only when runPending() is called, in the order of the calls. While failing_ is set, the
 * calls that give an answer report an injected error instead. resume() rebuilds the open rooms of
 * a server from what the other calls left behind.
 */
#include "server/room/MemoryStoreGateway.h"

namespace server::room {

using store::StoreResult;

void MemoryStoreGateway::addUser(const store::UserRecord& user, std::string password) {
    // Adding a known id again replaces the whole record, room cards included.
    users_[user.userId] = User{user, std::move(password)};
}

int MemoryStoreGateway::runPending(int limit) {
    int ran = 0;
    while (!pending_.empty() && ran < limit) {
        // Taken off the queue before it runs, so an answer may itself call the gateway and queue
        // more. Those run in this same call as long as the limit allows.
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        fn();
        ++ran;
    }
    return ran;
}

std::int32_t MemoryStoreGateway::cardsOf(std::uint32_t userId) const {
    // An unknown user gives -1, which cannot be mistaken for a user with no cards.
    auto it = users_.find(userId);
    return it == users_.end() ? -1 : it->second.record.roomCards;
}

// Goes by membership, not ownership, so it also finds a room where the user is only a guest.
std::optional<store::RoomRecord> MemoryStoreGateway::openRoomOf(std::uint32_t userId) const {
    for (const auto& [roomId, member] : members_) {
        if (member.userId != userId) continue;
        auto r = rooms_.find(roomId);
        if (r != rooms_.end() && r->second.open) return r->second;
    }
    return std::nullopt;
}

namespace {
constexpr const char* kInjected = "injected store failure";
}

store::Result<store::RoomRecord> MemoryStoreGateway::roomResult(std::optional<store::RoomRecord> room) const {
    using R = store::Result<store::RoomRecord>;
    if (failing_) return R::error(kInjected);
    return room ? R(*room) : R::notFound();
}

void MemoryStoreGateway::authenticate(std::uint32_t userId, std::string secret,
                                      std::function<void(store::Result<store::UserRecord>)> done) {
    using R = store::Result<store::UserRecord>;
    auto it = users_.find(userId);
    // The outcome is fixed here, at the time of the call; a change to the user before runPending()
    // does not alter the queued answer. An injected failure hides all other outcomes.
    R r = failing_                        ? R::error(kInjected)
          : it == users_.end()            ? R::notFound()
          : it->second.password == secret ? R(it->second.record)
                                          : R::fail(StoreResult::BadPassword);
    pending_.push_back([done = std::move(done), r = std::move(r)] { done(r); });
}

void MemoryStoreGateway::roomOfUser(std::uint32_t userId,
                                    std::function<void(store::Result<store::RoomRecord>)> done) {
    pending_.push_back([done = std::move(done), room = roomResult(openRoomOf(userId))] { done(room); });
}

void MemoryStoreGateway::findRoom(std::uint32_t number,
                                  std::function<void(store::Result<store::RoomRecord>)> done) {
    std::optional<store::RoomRecord> found;
    for (const auto& [id, room] : rooms_) {
        // A closed room keeps its record but no longer matches, so its number gives NotFound.
        if (room.open && room.number == number) found = room;
    }
    pending_.push_back([done = std::move(done), found = roomResult(found)] { done(found); });
}

void MemoryStoreGateway::createRoom(std::uint32_t ownerId, std::uint16_t serverId,
                                    const store::RoomRule& rule, int cost,
                                    std::function<void(CreateOutcome)> done) {
    CreateOutcome out;
    auto it = users_.find(ownerId);
    // The order of the tests decides which result is reported: a user who already sits in an open
    // room gets Conflict and that room, even if he could not pay either. Cards are taken only once
    // every test has passed; a balance of 3 covers a cost of 3 and drops to 0.
    if (failing_) {
        out.result = StoreResult::Error;
        out.error = kInjected;
    } else if (auto existing = openRoomOf(ownerId)) {
        out.result = StoreResult::Conflict;
        out.existing = existing;
    } else if (it == users_.end()) {
        out.result = StoreResult::NotFound;
    } else if (it->second.record.roomCards < cost) {
        out.result = StoreResult::NotEnoughCards;
    } else {
        it->second.record.roomCards -= cost;
        store::RoomRecord room;
        room.roomId = nextRoomId_++;
        room.number = nextNumber_++;
        room.serverId = serverId;
        room.ownerId = ownerId;
        room.rule = rule;
        room.cardsPaid = cost;
        rooms_[room.roomId] = room;
        // The owner takes chair 0, and resume() closes a room where he is not found there.
        members_.emplace(room.roomId, store::MemberRecord{ownerId, 0});
        out.result = StoreResult::Ok;
        out.room = room;
    }
    pending_.push_back([done = std::move(done), out] { done(out); });
}

void MemoryStoreGateway::addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair) {
    // Removing the old entry first leaves the user with one chair per room, so a second call moves
    // him to the new chair.
    removeMember(roomId, userId);
    members_.emplace(roomId, store::MemberRecord{userId, chair});
}

void MemoryStoreGateway::removeMember(std::int64_t roomId, std::uint32_t userId) {
    auto [a, b] = members_.equal_range(roomId);
    // Erasing leaves the other iterators valid, and b lies behind the room's entries, so it still
    // marks the end.
    for (auto it = a; it != b;) it = it->second.userId == userId ? members_.erase(it) : std::next(it);
}

void MemoryStoreGateway::closeOpen(std::int64_t roomId, bool refund) {
    auto it = rooms_.find(roomId);
    // Closing a second time does nothing, so the cards are paid back once at most. The record
    // itself stays in rooms_, marked as closed.
    if (it == rooms_.end() || !it->second.open) return;
    it->second.open = false;
    members_.erase(roomId);
    progress_.erase(roomId);
    if (refund) {
        if (auto u = users_.find(it->second.ownerId); u != users_.end())
            u->second.record.roomCards += it->second.cardsPaid;
    }
}

void MemoryStoreGateway::closeRoom(std::int64_t roomId, std::string, bool refund) {
    closeOpen(roomId, refund);
}

MatchRef MemoryStoreGateway::beginMatch(store::MatchRecord match) {
    auto ref = std::make_shared<MatchSlot>();
    // The id is there as soon as the call returns, and saveHand() and finishMatch() find the match
    // by it.
    ref->matchId = nextMatchId_++;
    Match& m = matches_[ref->matchId];
    m.roomId = match.roomId;
    m.gameNumber = match.gameNumber;
    m.players = match.players;
    return ref;
}

void MemoryStoreGateway::saveProgress(store::RoomProgress progress) {
    // Progress for an unknown or closed room is dropped, so nothing is stored again after
    // closeOpen() has erased it.
    if (auto it = rooms_.find(progress.roomId); it != rooms_.end() && it->second.open)
        progress_[progress.roomId] = std::move(progress);
}

void MemoryStoreGateway::saveHand(const MatchRef& ref, store::RoundRecord, store::MatchRecord totals,
                                  store::RoomProgress progress) {
    // Counts every call, even one with a null ref or an unknown match; the match's own count and
    // the progress change only for a known match.
    ++rounds_;
    if (!ref) return;
    auto it = matches_.find(ref->matchId);
    if (it == matches_.end()) return;
    ++it->second.rounds;
    // Only the counters are taken over; the rest of each player's entry stays as beginMatch()
    // stored it.
    for (int c = 0; c < 4; ++c) it->second.players[c].counters = totals.players[c].counters;
    saveProgress(std::move(progress));
}

void MemoryStoreGateway::finishMatch(const MatchRef& ref, store::MatchRecord match) {
    ++finished_;
    if (!ref) return;
    if (auto it = matches_.find(ref->matchId); it != matches_.end()) {
        // The room stays open here. If it still is when resume() runs, it is closed there without
        // a refund.
        it->second.ended = true;
        for (int c = 0; c < 4; ++c) it->second.players[c].counters = match.players[c].counters;
    }
}

std::vector<store::ResumableRoom> MemoryStoreGateway::resume(std::uint16_t serverId) {
    // Only the callbacks are dropped; what the calls changed in the data stays.
    pending_.clear();  // answers the stopped service would have got
    std::vector<store::ResumableRoom> out;
    std::vector<std::int64_t> ids;
    for (const auto& [id, room] : rooms_) {
        if (room.open && room.serverId == serverId) ids.push_back(id);
    }
    for (std::int64_t id : ids) {
        const store::RoomRecord room = rooms_[id];
        Match* match = nullptr;
        std::int64_t matchId = 0;
        // There is no break, so with several matches in one room the last one visited is used.
        for (auto& [mid, m] : matches_) {
            if (m.roomId == id) {
                match = &m;
                matchId = mid;
            }
        }
        store::RoomProgress p = progress_.count(id) ? progress_[id] : store::RoomProgress{};
        if (match && match->ended) {
            closeOpen(id, false);
            continue;
        }
        // A hand that was running at the stop counts as a round although it was never saved: 2
        // saved rounds become 3. The flag is cleared in the stored progress as well, or the next
        // resume would count the same hand again.
        if (p.handRunning) {
            if (match) {
                ++match->rounds;
                ++rounds_;
            }
            p.handRunning = false;
            progress_[id] = p;
        }
        // All hands of the rule are played, say 8 of 8, and only the end was not recorded. The
        // match is ended now and the room is not handed back.
        if (match && p.handsPlayed >= room.rule.hands) {
            match->ended = true;
            closeOpen(id, false);
            continue;
        }
        store::ResumableRoom rr;
        rr.room = room;
        auto [a, b] = members_.equal_range(id);
        for (auto it = a; it != b; ++it) {
            const store::MemberRecord& m = it->second;
            // The seat arrays are indexed by chair, so a chair above 3 must not get through; a
            // member without a user record is left out as well.
            if (m.chair > 3 || !users_.count(m.userId)) continue;
            rr.seats[m.chair] = m.userId;
            rr.users[m.chair] = users_[m.userId].record;
        }
        if (rr.seats[0] != room.ownerId) {
            if (match) match->ended = true;
            // The cards go back only if no round was played. A hand cut off by the stop was added
            // to the rounds above, so it rules out the refund too.
            closeOpen(id, !match || match->rounds == 0);
            continue;
        }
        // Without a match the room is still returned, with its match fields left at their
        // defaults.
        if (match) {
            rr.matchId = matchId;
            rr.gameNumber = match->gameNumber;
            rr.roundsSaved = match->rounds;
            for (int c = 0; c < 4; ++c) rr.counters[c] = match->players[c].counters;
        }
        rr.handsPlayed = p.handsPlayed;
        rr.banker = p.banker;
        out.push_back(std::move(rr));
    }
    return out;
}

}  // namespace server::room
