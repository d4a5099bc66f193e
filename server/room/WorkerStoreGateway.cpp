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
                                      std::function<void(store::Result<store::UserRecord>)> done) {
    run([this, userId, secret = std::move(secret), done = std::move(done)](Store& s) mutable {
        auto r = s.authenticate(userId, secret);
        secret.assign(secret.size(), '\0');
        if (r.isError()) ROOM_WARN("store: logon check of user %u failed: %s", userId, r.error().c_str());
        post_([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
    });
}

void WorkerStoreGateway::roomOfUser(std::uint32_t userId,
                                    std::function<void(store::Result<store::RoomRecord>)> done) {
    run([this, userId, done = std::move(done)](Store& s) mutable {
        auto room = s.openRoomOfUser(userId);
        if (room.isError()) ROOM_WARN("store: room of user %u not read: %s", userId, room.error().c_str());
        post_([done = std::move(done), room = std::move(room)]() mutable { done(std::move(room)); });
    });
}

void WorkerStoreGateway::findRoom(std::uint32_t number,
                                  std::function<void(store::Result<store::RoomRecord>)> done) {
    run([this, number, done = std::move(done)](Store& s) mutable {
        auto room = s.findOpenRoom(number);
        if (room.isError()) ROOM_WARN("store: room %u not read: %s", number, room.error().c_str());
        post_([done = std::move(done), room = std::move(room)]() mutable { done(std::move(room)); });
    });
}

void WorkerStoreGateway::createRoom(std::uint32_t ownerId, std::uint16_t serverId,
                                    const store::RoomRule& rule, int cost,
                                    std::function<void(CreateOutcome)> done) {
    run([this, ownerId, serverId, rule, cost, done = std::move(done)](Store& s) mutable {
        CreateOutcome out;
        auto existing = s.openRoomOfUser(ownerId);
        if (existing) {
            out.result = StoreResult::Conflict;
            out.existing = *existing;
        } else if (existing.isError()) {
            out.result = StoreResult::Error;
            out.error = existing.error();
        } else {
            auto room = s.createRoom(ownerId, serverId, rule, cost, pickNumber_);
            out.result = room.status();
            out.error = room.error();
            if (room) {
                out.room = *room;
                if (auto added = s.addMember(out.room.roomId, ownerId, 0); !added)
                    ROOM_WARN("store: room %u: owner %u not recorded as member: %s", out.room.number, ownerId,
                              added.error().c_str());
            }
        }
        if (out.result == StoreResult::Error)
            ROOM_WARN("store: room of user %u not created: %s", ownerId, out.error.c_str());
        post_([done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); });
    });
}

void WorkerStoreGateway::addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair) {
    run([roomId, userId, chair](Store& s) {
        if (auto r = s.addMember(roomId, userId, chair); !r)
            ROOM_WARN("store: member %u of room id %lld not recorded: %s", userId,
                      static_cast<long long>(roomId), r.error().c_str());
    });
}

void WorkerStoreGateway::removeMember(std::int64_t roomId, std::uint32_t userId) {
    run([roomId, userId](Store& s) {
        if (auto r = s.removeMember(roomId, userId); !r)
            ROOM_WARN("store: member %u of room id %lld not removed: %s", userId,
                      static_cast<long long>(roomId), r.error().c_str());
    });
}

void WorkerStoreGateway::closeRoom(std::int64_t roomId, std::string reason, bool refund) {
    run([roomId, reason = std::move(reason), refund](Store& s) {
        if (auto r = s.closeRoom(roomId, reason, refund); !r)
            ROOM_WARN("store: closing room id %lld failed: %s %s", static_cast<long long>(roomId),
                      store::toString(r.status()), r.error().c_str());
    });
}

MatchRef WorkerStoreGateway::beginMatch(store::MatchRecord match) {
    auto ref = std::make_shared<MatchSlot>();
    run([ref, match = std::move(match)](Store& s) mutable {
        if (auto id = s.beginMatch(match)) {
            ref->matchId = *id;
        } else {
            ROOM_WARN("store: match of room %u not begun: %s", match.roomNumber, id.error().c_str());
        }
    });
    return ref;
}

void WorkerStoreGateway::saveRound(const MatchRef& ref, store::RoundRecord round) {
    run([ref, round = std::move(round)](Store& s) mutable {
        if (!ref || ref->matchId == 0) return;
        round.matchId = ref->matchId;
        if (auto r = s.saveRound(round); !r)
            ROOM_WARN("store: round %d of match %lld not saved: %s", round.roundNo,
                      static_cast<long long>(ref->matchId), r.error().c_str());
    });
}

void WorkerStoreGateway::finishMatch(const MatchRef& ref, store::MatchRecord match) {
    run([ref, match = std::move(match)](Store& s) mutable {
        if (!ref || ref->matchId == 0) return;
        match.matchId = ref->matchId;
        if (auto r = s.finishMatch(match); !r)
            ROOM_WARN("store: match %lld not finished: %s", static_cast<long long>(ref->matchId),
                      r.error().c_str());
    });
}

}  // namespace server::room
