#include "server/room/MemoryStoreGateway.h"

namespace server::room {

using store::StoreResult;

void MemoryStoreGateway::addUser(const store::UserRecord& user, std::string password) {
    users_[user.userId] = User{user, std::move(password)};
}

int MemoryStoreGateway::runPending(int limit) {
    int ran = 0;
    while (!pending_.empty() && ran < limit) {
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        fn();
        ++ran;
    }
    return ran;
}

std::int32_t MemoryStoreGateway::cardsOf(std::uint32_t userId) const {
    auto it = users_.find(userId);
    return it == users_.end() ? -1 : it->second.record.roomCards;
}

std::optional<store::RoomRecord> MemoryStoreGateway::openRoomOf(std::uint32_t userId) const {
    for (const auto& [roomId, user] : members_) {
        if (user != userId) continue;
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
        if (room.open && room.number == number) found = room;
    }
    pending_.push_back([done = std::move(done), found = roomResult(found)] { done(found); });
}

void MemoryStoreGateway::createRoom(std::uint32_t ownerId, std::uint16_t serverId,
                                    const store::RoomRule& rule, int cost,
                                    std::function<void(CreateOutcome)> done) {
    CreateOutcome out;
    auto it = users_.find(ownerId);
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
        members_.emplace(room.roomId, ownerId);
        out.result = StoreResult::Ok;
        out.room = room;
    }
    pending_.push_back([done = std::move(done), out] { done(out); });
}

void MemoryStoreGateway::addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t) {
    removeMember(roomId, userId);
    members_.emplace(roomId, userId);
}

void MemoryStoreGateway::removeMember(std::int64_t roomId, std::uint32_t userId) {
    auto [a, b] = members_.equal_range(roomId);
    for (auto it = a; it != b;) it = it->second == userId ? members_.erase(it) : std::next(it);
}

void MemoryStoreGateway::closeRoom(std::int64_t roomId, std::string, bool refund) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end() || !it->second.open) return;
    it->second.open = false;
    members_.erase(roomId);
    if (refund) {
        if (auto u = users_.find(it->second.ownerId); u != users_.end())
            u->second.record.roomCards += it->second.cardsPaid;
    }
}

MatchRef MemoryStoreGateway::beginMatch(store::MatchRecord) {
    auto ref = std::make_shared<MatchSlot>();
    ref->matchId = nextMatchId_++;
    return ref;
}

void MemoryStoreGateway::saveRound(const MatchRef&, store::RoundRecord) {
    ++rounds_;
}

void MemoryStoreGateway::finishMatch(const MatchRef&, store::MatchRecord) {
    ++finished_;
}

}  // namespace server::room
