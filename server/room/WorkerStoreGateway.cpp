#include "server/room/WorkerStoreGateway.h"

#include "server/room/RoomLog.h"

namespace server::room {

using store::Store;
using store::StoreResult;

WorkerStoreGateway::WorkerStoreGateway(store::StoreWorker& worker, Post post,
                                       std::function<std::uint32_t()> pickNumber)
    : worker_(worker), post_(std::move(post)), pickNumber_(std::move(pickNumber)) {}

void WorkerStoreGateway::run(store::StoreWorker::Job job) {
    ++posted_;
    if (!worker_.post(std::move(job))) ROOM_WARN("store: worker stopped, a store job was dropped");
}

void WorkerStoreGateway::authenticate(std::uint32_t userId, std::string secret,
                                      std::function<void(StoreResult, store::UserRecord)> done) {
    run([this, userId, secret = std::move(secret), done = std::move(done)](Store& s) mutable {
        store::UserRecord user;
        const StoreResult r = s.authenticate(userId, secret, &user);
        secret.assign(secret.size(), '\0');
        post_([done = std::move(done), r, user = std::move(user)]() mutable { done(r, std::move(user)); });
    });
}

void WorkerStoreGateway::roomOfUser(std::uint32_t userId,
                                    std::function<void(std::optional<store::RoomRecord>)> done) {
    run([this, userId, done = std::move(done)](Store& s) mutable {
        auto room = s.openRoomOfUser(userId);
        post_([done = std::move(done), room]() { done(room); });
    });
}

void WorkerStoreGateway::findRoom(std::uint32_t number,
                                  std::function<void(std::optional<store::RoomRecord>)> done) {
    run([this, number, done = std::move(done)](Store& s) mutable {
        auto room = s.findOpenRoom(number);
        post_([done = std::move(done), room]() { done(room); });
    });
}

void WorkerStoreGateway::createRoom(std::uint32_t ownerId, std::uint16_t serverId,
                                    const store::RoomRule& rule, int cost,
                                    std::function<void(CreateOutcome)> done) {
    run([this, ownerId, serverId, rule, cost, done = std::move(done)](Store& s) mutable {
        CreateOutcome out;
        if (auto existing = s.openRoomOfUser(ownerId)) {
            out.result = StoreResult::Conflict;
            out.existing = existing;
        } else {
            out.result = s.createRoom(ownerId, serverId, rule, cost, pickNumber_, &out.room);
            if (out.result == StoreResult::Ok &&
                s.addMember(out.room.roomId, ownerId, 0) != StoreResult::Ok) {
                ROOM_WARN("store: room %u: owner %u not recorded as member", out.room.number, ownerId);
            }
        }
        post_([done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); });
    });
}

void WorkerStoreGateway::addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair) {
    run([roomId, userId, chair](Store& s) {
        if (s.addMember(roomId, userId, chair) != StoreResult::Ok)
            ROOM_WARN("store: member %u of room id %lld not recorded", userId,
                      static_cast<long long>(roomId));
    });
}

void WorkerStoreGateway::removeMember(std::int64_t roomId, std::uint32_t userId) {
    run([roomId, userId](Store& s) { s.removeMember(roomId, userId); });
}

void WorkerStoreGateway::closeRoom(std::int64_t roomId, std::string reason, bool refund) {
    run([roomId, reason = std::move(reason), refund](Store& s) {
        const StoreResult r = s.closeRoom(roomId, reason, refund);
        if (r != StoreResult::Ok)
            ROOM_WARN("store: closing room id %lld failed: %s", static_cast<long long>(roomId),
                      store::toString(r));
    });
}

MatchRef WorkerStoreGateway::beginMatch(store::MatchRecord match) {
    auto ref = std::make_shared<MatchSlot>();
    run([ref, match = std::move(match)](Store& s) mutable {
        if (s.beginMatch(&match) == StoreResult::Ok) {
            ref->matchId = match.matchId;
        } else {
            ROOM_WARN("store: match of room %u not begun: %s", match.roomNumber, s.lastError().c_str());
        }
    });
    return ref;
}

void WorkerStoreGateway::saveRound(const MatchRef& ref, store::RoundRecord round) {
    run([ref, round = std::move(round)](Store& s) mutable {
        if (!ref || ref->matchId == 0) return;
        round.matchId = ref->matchId;
        if (s.saveRound(round) != StoreResult::Ok)
            ROOM_WARN("store: round %d of match %lld not saved", round.roundNo,
                      static_cast<long long>(ref->matchId));
    });
}

void WorkerStoreGateway::finishMatch(const MatchRef& ref, store::MatchRecord match) {
    run([ref, match = std::move(match)](Store& s) mutable {
        if (!ref || ref->matchId == 0) return;
        match.matchId = ref->matchId;
        if (s.finishMatch(match) != StoreResult::Ok)
            ROOM_WARN("store: match %lld not finished", static_cast<long long>(ref->matchId));
    });
}

}  // namespace server::room
