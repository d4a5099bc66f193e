// Rooms and their members.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

// Relies on the statement standing on a row and on the exact column order of kRoomColumns.
// resumeRooms uses it too, so a column added in the middle would shift the values there as well.
RoomRecord readRoom(const Statement& s) {
    // Columns: room_id, room_number, server_id, owner_id, hands, ci_rule, honour_rule,
    // gang_base, ci_base, zimo_mult, cards_paid, status
    RoomRecord r;
    r.roomId = s.i64(0);
    r.number = static_cast<std::uint32_t>(s.i64(1));
    r.serverId = static_cast<std::uint16_t>(s.i64(2));
    r.ownerId = static_cast<std::uint32_t>(s.i64(3));
    r.rule.hands = static_cast<std::uint16_t>(s.i64(4));
    r.rule.ciRule = static_cast<std::uint16_t>(s.i64(5));
    r.rule.honourRule = static_cast<std::uint16_t>(s.i64(6));
    r.rule.gangBase = static_cast<std::uint16_t>(s.i64(7));
    r.rule.ciBase = static_cast<std::uint16_t>(s.i64(8));
    r.rule.zimoMult = static_cast<std::uint16_t>(s.i64(9));
    r.cardsPaid = static_cast<int>(s.i64(10));
    // Status 0 is an open room; closing sets it to 1.
    r.open = s.i64(11) == 0;
    return r;
}

// Shared by the queries whose rows go to readRoom. New columns belong at the end, together with a
// matching read there.
const char* const kRoomColumns =
    "room_id, room_number, server_id, owner_id, hands, ci_rule, honour_rule, gang_base, ci_base, zimo_mult, "
    "cards_paid, status";

namespace {

// One room or NotFound, from a statement whose columns are kRoomColumns.
Result<RoomRecord> oneRoom(Statement& s) {
    // Steps once, so if several rows match, the first in the query's order is taken.
    const int rc = s.step();
    if (rc == SQLITE_ROW) return readRoom(s);
    if (rc == SQLITE_DONE) return Result<RoomRecord>::notFound();
    return sql::failure<RoomRecord>(s, rc);
}

}  // namespace

// Tries numbers from pickNumber until the insert is accepted, then takes the cards and seats the
// owner in the same transaction. The database itself decides whether a number is free, so there is
// no separate lookup that could be out of date by the time of the insert.
Result<RoomRecord> Store::createRoom(std::uint32_t ownerId, std::uint16_t serverId, const RoomRule& rule,
                                     int cost, const std::function<std::uint32_t()>& pickNumber) {
    using R = Result<RoomRecord>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Called again for each attempt, so it has to be able to give a different number, or the
        // tries are spent on the same clash.
        const std::uint32_t number = pickNumber();
        Statement ins(
            db_,
            "INSERT INTO rooms (room_number, server_id, owner_id, hands, ci_rule, honour_rule, gang_base, "
            "ci_base, zimo_mult, cards_paid, status, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,0,?)");
        ins.bind(1, number).bind(2, serverId).bind(3, ownerId).bind(4, rule.hands).bind(5, rule.ciRule);
        ins.bind(6, rule.honourRule).bind(7, rule.gangBase).bind(8, rule.ciBase).bind(9, rule.zimoMult);
        // cost is stored as cards_paid, the amount closeOpenRoom later gives back on a refund.
        // Status is the literal 0 in the SQL, so created_at is parameter 11.
        ins.bind(10, cost).bind(11, now());
        const int rc = ins.step();
        // Must come before the next test. The extended code 787 for a foreign key also has 19,
        // SQLITE_CONSTRAINT, in its low byte, and a missing owner would otherwise be retried 64
        // times as if the number were taken.
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return R::notFound();  // no such owner
        // The mask reduces an extended code to its basic one, for example 2067 (unique) to 19. A
        // constraint failure undoes just the failed insert, so the transaction stays usable for
        // the next try.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) continue;                // number in use by an open room
        if (rc != SQLITE_DONE) return sql::failure<RoomRecord>(ins, rc);
        auto newId = db_->lastInsertId();
        if (!newId) return R::failed(newId);
        RoomRecord out;
        out.roomId = *newId;
        out.number = number;
        out.serverId = serverId;
        out.ownerId = ownerId;
        out.rule = rule;
        out.cardsPaid = cost;
        out.open = true;
        // The cards and the owner's chair go with the room or not at all.
        auto paid = changeCards(ownerId, -cost, "room", std::to_string(out.roomId));
        // Returning here skips the commit, so an owner whose cards could not be taken is not left
        // with a room.
        if (!paid) return R::failed(paid);
        // Chair 0 marks the owner's seat; resumeRooms closes a room whose chair 0 is not held by
        // its owner.
        if (Status st = addMember(out.roomId, ownerId, 0); !st) return R::failed(st);
        if (Status st = tx.commit(); !st) return R::failed(st);
        return out;
    }
    return R::error("no free room number after 64 tries");
}

// Closed rooms stay in the table and their numbers can be used again, so the status test is what
// picks the current room.
Result<RoomRecord> Store::findOpenRoom(std::uint32_t number) {
    const std::string text =
        std::string("SELECT ") + kRoomColumns + " FROM rooms WHERE room_number = ? AND status = 0";
    Statement s(db_, text.c_str());
    s.bind(1, number);
    return oneRoom(s);
}

// Should a user be a member of several open rooms, the one with the highest room_id, the newest,
// is returned.
Result<RoomRecord> Store::openRoomOfUser(std::uint32_t userId) {
    const std::string text =
        std::string("SELECT ") + kRoomColumns +
        " FROM rooms WHERE status = 0 AND room_id IN (SELECT room_id FROM room_members WHERE "
        "user_id = ?) ORDER BY room_id DESC LIMIT 1";
    Statement s(db_, text.c_str());
    s.bind(1, userId);
    return oneRoom(s);
}

// A room without members, or an unknown room id, gives an empty list rather than NotFound.
Result<std::vector<MemberRecord>> Store::members(std::int64_t roomId) {
    std::vector<MemberRecord> out;
    Statement s(db_, "SELECT user_id, chair FROM room_members WHERE room_id = ? ORDER BY chair");
    s.bind(1, roomId);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back({static_cast<std::uint32_t>(s.i64(0)), static_cast<std::uint16_t>(s.i64(1))});
    if (rc != SQLITE_DONE) return sql::failure<std::vector<MemberRecord>>(s, rc);
    return out;
}

// Adding a user who is already in the room moves them to the new chair instead of failing.
Status Store::addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair) {
    Statement s(db_, "INSERT INTO room_members (room_id, user_id, chair) VALUES (?,?,?) "
                     "ON CONFLICT(room_id, user_id) DO UPDATE SET chair = excluded.chair");
    s.bind(1, roomId).bind(2, userId).bind(3, chair);
    return sql::run(s);
}

Status Store::removeMember(std::int64_t roomId, std::uint32_t userId) {
    Statement s(db_, "DELETE FROM room_members WHERE room_id = ? AND user_id = ?");
    s.bind(1, roomId).bind(2, userId);
    // Succeeds even if the user was not a member.
    return sql::run(s);
}

// Wraps closeOpenRoom in a transaction of its own. Code that already holds one, such as
// resumeRooms, calls closeOpenRoom directly.
Status Store::closeRoom(std::int64_t roomId, const std::string& reason, bool refund) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    if (Status st = closeOpenRoom(roomId, reason, refund); !st) return st;
    return tx.commit();
}

// Has to run inside the caller's transaction, because it makes several changes that belong
// together: the room's status, its members, its progress and the refund.
Status Store::closeOpenRoom(std::int64_t roomId, const std::string& reason, bool refund) {
    Statement get(db_, "SELECT owner_id, cards_paid, status FROM rooms WHERE room_id = ?");
    get.bind(1, roomId);
    const int rc = get.step();
    if (rc == SQLITE_DONE) return Status::notFound();
    if (rc != SQLITE_ROW) return sql::failure<Done>(get, rc);
    const auto owner = static_cast<std::uint32_t>(get.i64(0));
    const auto paid = static_cast<int>(get.i64(1));
    if (get.i64(2) != 0) return okStatus();  // already closed: never refund twice
    // Ends the read before the same row is updated; owner and paid were copied out above because
    // the columns cannot be read after this.
    get.reset();
    Statement close(db_, "UPDATE rooms SET status = 1, close_reason = ?, closed_at = ? WHERE room_id = ?");
    close.bind(1, reason).bind(2, now()).bind(3, roomId);
    if (Status st = sql::run(close); !st) return st;
    // The room row stays as history, but its members and progress are removed.
    Statement free(db_, "DELETE FROM room_members WHERE room_id = ?");
    free.bind(1, roomId);
    if (Status st = sql::run(free); !st) return st;
    Statement forget(db_, "DELETE FROM room_progress WHERE room_id = ?");
    forget.bind(1, roomId);
    if (Status st = sql::run(forget); !st) return st;
    // A room that cost nothing has nothing to give back, so no card change is made for it.
    if (refund && paid > 0) {
        auto back = changeCards(owner, paid, "refund", std::to_string(roomId));
        if (!back) return Status::failed(back);
    }
    return okStatus();
}

// Does for all open rooms of a server what closeOpenRoom does for one, and returns how many were
// closed. The refund is decided per room from its matches, not by the caller.
Result<int> Store::closeRoomsOfServer(std::uint16_t serverId, const std::string& reason) {
    using R = Result<int>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    // Rooms whose first hand never started give their cards back, as a dissolve would.
    struct Refund {
        std::uint32_t owner;
        int cards;
        std::int64_t roomId;
    };
    // Gathered first so that the card changes do not run while the select is still open.
    std::vector<Refund> refunds;
    {
        // A room qualifies if it cost cards and has no match with hands_played above 0. A match
        // that was created but has no hands counted does not block the refund.
        Statement unplayed(
            db_,
            "SELECT r.owner_id, r.cards_paid, r.room_id FROM rooms r WHERE r.server_id = ? AND "
            "r.status = 0 AND r.cards_paid > 0 AND NOT EXISTS (SELECT 1 FROM matches m WHERE "
            "m.room_id = r.room_id AND m.hands_played > 0)");
        unplayed.bind(1, serverId);
        int rc;
        while ((rc = unplayed.step()) == SQLITE_ROW)
            refunds.push_back({static_cast<std::uint32_t>(unplayed.i64(0)), static_cast<int>(unplayed.i64(1)),
                               unplayed.i64(2)});
        if (rc != SQLITE_DONE) return sql::failure<int>(unplayed, rc);
    }
    for (const Refund& r : refunds) {
        auto back = changeCards(r.owner, r.cards, "refund", std::to_string(r.roomId));
        if (!back) return R::failed(back);
    }
    // This delete and the next find their rooms by status 0, so they must run before the update
    // that closes them; afterwards they would match nothing.
    Statement free(
        db_,
        "DELETE FROM room_members WHERE room_id IN (SELECT room_id FROM rooms WHERE server_id = ? AND "
        "status = 0)");
    free.bind(1, serverId);
    if (Status st = sql::run(free); !st) return R::failed(st);
    Statement forget(
        db_,
        "DELETE FROM room_progress WHERE room_id IN (SELECT room_id FROM rooms WHERE server_id = ? AND "
        "status = 0)");
    forget.bind(1, serverId);
    if (Status st = sql::run(forget); !st) return R::failed(st);
    Statement close(
        db_,
        "UPDATE rooms SET status = 1, close_reason = ?, closed_at = ? WHERE server_id = ? AND status = 0");
    close.bind(1, reason).bind(2, now()).bind(3, serverId);
    if (Status st = sql::run(close); !st) return R::failed(st);
    // Read straight after the update, since changes() reports on the latest insert, update or
    // delete. It is 0 if the server had no open rooms, which still counts as success.
    const int n = db_->changes();
    if (Status st = tx.commit(); !st) return R::failed(st);
    return n;
}

}  // namespace store
