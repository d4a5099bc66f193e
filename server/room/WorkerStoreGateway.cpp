/*
 * Turns each store request into a job for the store worker, so the calling thread never waits for
 * the database. Requests with an answer take a done callback, which travels with the job and is
 * handed to post_ together with the result; plain writes have no callback and only log a failure.
 * A logon check may take one more hop, from the worker to the hash workers. The jobs of a match
 * share a slot that beginMatch's job fills with the match id, so that job has to run before those
 * that save hands or finish the match.
 */
#include "server/room/WorkerStoreGateway.h"

#include "server/room/RoomLog.h"
#include "server/store/Password.h"

namespace server::room {

using store::Store;
using store::StoreResult;

// The worker is kept by reference and the hash workers by plain pointer, so both must outlive the
// gateway. The gateway in turn must outlive its queued jobs, several of which capture this.
WorkerStoreGateway::WorkerStoreGateway(store::StoreWorker& worker, Post post,
                                       std::function<std::uint32_t()> pickNumber, store::HashWorkers* hashes)
    : worker_(worker), hashes_(hashes), post_(std::move(post)), pickNumber_(std::move(pickNumber)) {}

namespace {

// What the derivation of a logon check needs, kept together so that a refused job can still be
// answered.
struct PasswordCheck {
    std::uint32_t userId = 0;
    std::string secret;
    store::Result<store::StoredCredential> credential = store::Result<store::StoredCredential>::notFound();
    std::function<void(store::Result<store::UserRecord>)> done;
};

// An unknown user costs a derivation too, so that the answer's time does not tell whether the
// user exists.
const store::PasswordHash& stranger() {
    // Hashed once, on first use, from a random secret. Initialising a local static is thread-safe,
    // so hash threads may arrive here together.
    static const store::PasswordHash hash = store::hashPassword(store::randomHex(16));
    return hash;
}

// Does the slow derivation and reads the result: NotFound for an unknown user, BadPassword for a
// wrong secret, otherwise the user record. Expects a credential that is not an error, as
// authenticate has already answered those.
store::Result<store::UserRecord> verdict(PasswordCheck& c) {
    using R = store::Result<store::UserRecord>;
    R r = R::notFound();
    if (c.credential) {
        r = store::verifyPassword(c.secret, c.credential->password) ? R(c.credential->user)
                                                                    : R::fail(StoreResult::BadPassword);
    } else {
        // The result is dropped on purpose; only the time it takes matters.
        store::verifyPassword(c.secret, stranger());
    }
    // Overwrites the characters with zeros at the same length, as the secret is not needed after
    // the derivation.
    c.secret.assign(c.secret.size(), '\0');
    return r;
}

}  // namespace

void WorkerStoreGateway::run(store::StoreWorker::Job job) {
    // Counted before the hand-over, so jobsPosted() already includes a job by the time the worker
    // can start it.
    ++posted_;
    // A job refused by a stopped worker does not run, so a done callback inside it is not called.
    if (!worker_.post(std::move(job))) ROOM_WARN("store: worker stopped, a store job was dropped");
}

void WorkerStoreGateway::authenticate(std::uint32_t userId, std::string secret,
                                      std::function<void(store::Result<store::UserRecord>)> done) {
    // Shared rather than moved from job to job: if the hash workers refuse their job, this one
    // still holds the callback and can answer.
    auto check = std::make_shared<PasswordCheck>();
    check->userId = userId;
    check->secret = std::move(secret);
    check->done = std::move(done);
    run([this, check](Store& s) {
        using R = store::Result<store::UserRecord>;
        // Every outcome leaves through here, on the worker's or a hash worker's thread, so post_
        // must be callable from both. It wipes the secret again because some paths never reach
        // verdict.
        auto answer = [this, check](R r) {
            check->secret.assign(check->secret.size(), '\0');
            post_([check, r = std::move(r)]() mutable { check->done(std::move(r)); });
        };
        check->credential = s.credentialFor(check->userId, check->secret);
        if (check->credential.isError()) {
            ROOM_WARN("store: logon check of user %u failed: %s", check->userId,
                      check->credential.error().c_str());
            answer(R::failed(check->credential));
            return;
        }
        // The store has already confirmed the secret during the lookup, so the costly derivation
        // is skipped.
        if (check->credential && check->credential->secretMatched) {
            answer(check->credential->user);
            return;
        }
        if (!hashes_) {
            answer(verdict(*check));
            return;
        }
        // A refused job is answered with an error, not with BadPassword, so the player is not told
        // that a correct password was wrong.
        if (!hashes_->post([answer, check] { answer(verdict(*check)); })) {
            ROOM_WARN("store: logon check of user %u refused: too many waiting", check->userId);
            answer(R::error("too many logon checks waiting"));
        }
    });
}

void WorkerStoreGateway::roomOfUser(std::uint32_t userId,
                                    std::function<void(store::Result<store::RoomRecord>)> done) {
    // The lambda is mutable so that done and the room can be moved on into the posted answer.
    // Having no open room is an ordinary answer and is not logged.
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
    // The rule is captured by value, because the caller's reference may be gone when the job runs.
    run([this, ownerId, serverId, rule, cost, done = std::move(done)](Store& s) mutable {
        CreateOutcome out;
        // Three cases: an open room gives Conflict and is returned in existing, a failed lookup
        // gives Error, and only a clear "not found" goes on to create. Treating a failed lookup as
        // "no room" could give the owner a second one.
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
            if (room) out.room = *room;
        }
        // Only real store errors are logged; other refusals reach the caller through out.result.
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
        // The status name is logged beside the error text, so a refusal without text can still be
        // told apart.
        if (auto r = s.closeRoom(roomId, reason, refund); !r)
            ROOM_WARN("store: closing room id %lld failed: %s %s", static_cast<long long>(roomId),
                      store::toString(r.status()), r.error().c_str());
    });
}

MatchRef WorkerStoreGateway::beginMatch(store::MatchRecord match) {
    // Returned at once, before the match has an id. The id is filled in by the job below, and the
    // jobs that use it read it on the worker's thread.
    auto ref = std::make_shared<MatchSlot>();
    run([ref, match = std::move(match)](Store& s) mutable {
        if (auto id = s.beginMatch(match)) {
            ref->matchId = *id;
        } else {
            // The slot's id is left unset, and the later jobs of this match take 0 to mean there
            // is nothing to attach to.
            ROOM_WARN("store: match of room %u not begun: %s", match.roomNumber, id.error().c_str());
        }
    });
    return ref;
}

void WorkerStoreGateway::saveProgress(store::RoomProgress progress) {
    run([progress = std::move(progress)](Store& s) {
        if (auto r = s.saveRoomProgress(progress); !r)
            ROOM_WARN("store: progress of room id %lld not saved: %s",
                      static_cast<long long>(progress.roomId), r.error().c_str());
    });
}

void WorkerStoreGateway::saveHand(const MatchRef& ref, store::RoundRecord round, store::MatchRecord totals,
                                  store::RoomProgress progress) {
    run([ref, round = std::move(round), totals = std::move(totals),
         progress = std::move(progress)](Store& s) mutable {
        // Tested inside the job, not at the call: when saveHand is called, the job that fills in
        // the id may still be waiting in the queue.
        if (!ref || ref->matchId == 0) return;
        // The caller could not know the id when it built these records, so both receive it here,
        // just before they are written.
        round.matchId = ref->matchId;
        totals.matchId = ref->matchId;
        if (auto r = s.saveHand(round, totals, progress); !r)
            ROOM_WARN("store: round %d of match %lld not saved: %s", round.roundNo,
                      static_cast<long long>(ref->matchId), r.error().c_str());
    });
}

void WorkerStoreGateway::finishMatch(const MatchRef& ref, store::MatchRecord match) {
    // Copying ref keeps the slot alive until the job has run, even if the room has dropped its own
    // reference.
    run([ref, match = std::move(match)](Store& s) mutable {
        if (!ref || ref->matchId == 0) return;
        match.matchId = ref->matchId;
        if (auto r = s.finishMatch(match); !r)
            ROOM_WARN("store: match %lld not finished: %s", static_cast<long long>(ref->matchId),
                      r.error().c_str());
    });
}

}  // namespace server::room
