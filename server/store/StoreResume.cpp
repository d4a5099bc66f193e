// Where open rooms stand, and taking them back when their server starts again.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

namespace {

// readProgress reads these columns by position, so a change of order or a new column has to be
// made in both places.
constexpr const char* kProgressColumns =
    "room_id, hands_played, banker, hand_running, hand_banker, ci_tile, hand_text, play_record";

RoomProgress readProgress(const Statement& s) {
    RoomProgress p;
    p.roomId = s.i64(0);
    p.handsPlayed = static_cast<int>(s.i64(1));
    p.banker = static_cast<std::uint16_t>(s.i64(2));
    p.handRunning = s.i64(3) != 0;
    p.handBanker = static_cast<std::uint16_t>(s.i64(4));
    p.ciTile = static_cast<std::uint8_t>(s.i64(5));
    p.handText = s.text(6);
    p.playRecord = s.text(7);
    return p;
}

// The latest match of a room.
struct RoomMatch {
    // The default 0 is not used to mean "no match"; resumeRooms holds this struct in an optional
    // for that.
    std::int64_t matchId = 0;
    std::string gameNumber;
    bool ended = false;
    // Counted from the rows in rounds, not taken from matches.hands_played.
    int rounds = 0;
    // Indexed by chair; a chair without a match_players row keeps user id 0.
    std::array<std::uint32_t, 4> players{};
    std::array<Counters, 4> counters{};
};

}  // namespace

// Opens no transaction of its own, so resumeRooms can call it inside the one it already holds;
// saveRoomProgress wraps it for other callers. A room has one progress row, which each write
// replaces in full.
Status Store::writeProgress(const RoomProgress& p) {
    Statement s(db_,
                "INSERT INTO room_progress (room_id, hands_played, banker, hand_running, "
                "hand_banker, ci_tile, hand_text, play_record, updated_at) VALUES (?,?,?,?,?,?,?,?,?) "
                "ON CONFLICT(room_id) DO UPDATE SET hands_played = excluded.hands_played, "
                "banker = excluded.banker, hand_running = excluded.hand_running, "
                "hand_banker = excluded.hand_banker, ci_tile = excluded.ci_tile, hand_text = excluded.hand_text, "
                "play_record = excluded.play_record, updated_at = excluded.updated_at");
    s.bind(1, p.roomId).bind(2, p.handsPlayed).bind(3, p.banker).bind(4, p.handRunning ? 1 : 0);
    s.bind(5, p.handBanker).bind(6, p.ciTile).bind(7, p.handText).bind(8, p.playRecord).bind(9, now());
    return sql::run(s);
}

Status Store::saveRoomProgress(const RoomProgress& progress) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    if (Status st = writeProgress(progress); !st) return st;
    return tx.commit();
}

// A room without a progress row gives NotFound, which resumeRooms treats as an ordinary case and
// keeps apart from a database error.
Result<RoomProgress> Store::roomProgress(std::int64_t roomId) {
    const std::string text =
        std::string("SELECT ") + kProgressColumns + " FROM room_progress WHERE room_id = ?";
    Statement s(db_, text.c_str());
    s.bind(1, roomId);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return readProgress(s);
    if (rc == SQLITE_DONE) return Result<RoomProgress>::notFound();
    return sql::failure<RoomProgress>(s, rc);
}

// The ended_at test makes a second call harmless: a match that has ended keeps its first reason
// and time, and the call still succeeds. hands_played is recounted from the stored rounds.
Status Store::endMatch(std::int64_t matchId, const std::string& reason) {
    Statement s(
        db_,
        "UPDATE matches SET end_reason = ?, ended_at = ?, hands_played = (SELECT COUNT(*) FROM rounds "
        "WHERE match_id = ?) WHERE match_id = ? AND ended_at IS NULL");
    s.bind(1, reason).bind(2, now()).bind(3, matchId).bind(4, matchId);
    return sql::run(s);
}

// Works in one transaction: it ends matches left running in closed rooms, then takes each open
// room of the server and either closes it or adds it to the result. An error on one room returns
// before the commit, so the changes made for earlier rooms are not kept either.
Result<std::vector<ResumableRoom>> Store::resumeRooms(std::uint16_t serverId, const std::string& stopReason) {
    using R = Result<std::vector<ResumableRoom>>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());

    {
        // The ids are gathered first, so that endMatch does not update matches while the select is
        // still walking that table.
        std::vector<std::int64_t> unended;
        Statement s(
            db_,
            "SELECT m.match_id FROM matches m JOIN rooms r ON r.room_id = m.room_id WHERE r.server_id = ? "
            "AND r.status <> 0 AND m.ended_at IS NULL");
        s.bind(1, serverId);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) unended.push_back(s.i64(0));
        if (rc != SQLITE_DONE) return sql::failure<std::vector<ResumableRoom>>(s, rc);
        for (std::int64_t id : unended) {
            if (Status st = endMatch(id, stopReason); !st) return R::failed(st);
        }
    }

    // Read in full before the loop, since the loop closes rooms and so changes the status this
    // query filters on.
    std::vector<RoomRecord> rooms;
    {
        const std::string text = std::string("SELECT ") + kRoomColumns +
                                 " FROM rooms WHERE server_id = ? AND status = 0 ORDER BY room_id";
        Statement s(db_, text.c_str());
        s.bind(1, serverId);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) rooms.push_back(readRoom(s));
        if (rc != SQLITE_DONE) return sql::failure<std::vector<ResumableRoom>>(s, rc);
    }

    std::vector<ResumableRoom> out;
    for (const RoomRecord& room : rooms) {
        std::optional<RoomMatch> match;
        {
            // The highest match_id counts as the latest match. A room that has not started one
            // yields no row, and match stays empty.
            Statement s(
                db_,
                "SELECT match_id, game_number, ended_at IS NOT NULL, (SELECT COUNT(*) FROM rounds r WHERE "
                "r.match_id = m.match_id) FROM matches m WHERE room_id = ? ORDER BY match_id DESC LIMIT 1");
            s.bind(1, room.roomId);
            const int rc = s.step();
            if (rc == SQLITE_ROW) {
                match = RoomMatch{};
                match->matchId = s.i64(0);
                match->gameNumber = s.text(1);
                match->ended = s.i64(2) != 0;
                match->rounds = static_cast<int>(s.i64(3));
            } else if (rc != SQLITE_DONE) {
                return sql::failure<std::vector<ResumableRoom>>(s, rc);
            }
        }
        if (match) {
            Statement s(
                db_,
                "SELECT chair, user_id, total, ming_ci, an_ci, pi_ci, zimo, bao_ci FROM match_players WHERE "
                "match_id = ?");
            s.bind(1, match->matchId);
            int rc;
            while ((rc = s.step()) == SQLITE_ROW) {
                const auto chair = s.i64(0);
                // The arrays in RoomMatch hold four chairs, so a row outside 0 to 3 must be
                // skipped before it is used as an index.
                if (chair < 0 || chair > 3) continue;
                match->players[chair] = static_cast<std::uint32_t>(s.i64(1));
                // Counters are filled from index 1: k = 1 takes column 2 (total) and k = 6 takes
                // column 7 (bao_ci). Index 0 is not written here.
                for (int k = 1; k <= 6; ++k)
                    match->counters[chair][k] = static_cast<std::int32_t>(s.i64(k + 1));
            }
            if (rc != SQLITE_DONE) return sql::failure<std::vector<ResumableRoom>>(s, rc);
        }
        auto progress = roomProgress(room.roomId);
        // Only a real error stops the resume; missing progress is dealt with below.
        if (progress.isError()) return R::failed(progress);

        // A match that ended whose room was not closed after it (the stop came between the two).
        if (match && match->ended) {
            if (Status st = closeOpenRoom(room.roomId, "match ended", false); !st) return R::failed(st);
            continue;
        }
        // Rounds without progress: written by a server that did not keep any. Not resumed.
        if (!progress && match && match->rounds > 0) {
            if (Status st = endMatch(match->matchId, stopReason); !st) return R::failed(st);
            if (Status st = closeOpenRoom(room.roomId, "server restarted", false); !st) return R::failed(st);
            continue;
        }
        // Without saved progress the room has no stored rounds either, or it would have been
        // closed above, so default values stand for a fresh start. roomId is set because
        // writeProgress uses it as the key.
        RoomProgress p = progress ? *progress : RoomProgress{};
        p.roomId = room.roomId;
        // The server stopped in the middle of a hand. That hand is not continued: it is stored as
        // an aborted round and the room goes on from the hands counted in p.handsPlayed, which is
        // left unchanged.
        if (p.handRunning) {
            if (match) {
                RoundRecord cut;
                cut.matchId = match->matchId;
                // With 3 rounds stored, the cut hand becomes round 4.
                cut.roundNo = match->rounds + 1;
                cut.banker = p.handBanker;
                cut.ciTile = p.ciTile;
                cut.handText = p.handText;
                // The record gets a closing entry made of the hand's banker and a fixed code; for
                // banker 2 it is "2,M00,".
                cut.playRecord = p.playRecord + std::to_string(p.handBanker) + ",M00,";
                cut.aborted = true;
                for (int c = 0; c < 4; ++c) cut.players[c].userId = match->players[c];
                auto id = insertRound(cut);
                if (!id) return R::failed(id);
                // Keeps the count in step with the row just inserted, because the update below,
                // the refund decision and roundsSaved rely on it.
                ++match->rounds;
                Statement up(db_, "UPDATE matches SET hands_played = ? WHERE match_id = ?");
                up.bind(1, match->rounds).bind(2, match->matchId);
                if (Status st = sql::run(up); !st) return R::failed(st);
            }
            p.handRunning = false;
            p.handText.clear();
            p.playRecord.clear();
            // The cleared state must be stored in the same transaction as the aborted round. If
            // the flag stayed set, the next start would record the same hand again.
            if (Status st = writeProgress(p); !st) return R::failed(st);
        }
        // Covers a stop after the last hand but before the match was ended. With rule.hands at 8,
        // a room with 8 hands played is closed here, while one with 7 goes on.
        if (match && p.handsPlayed >= room.rule.hands) {
            if (Status st = endMatch(match->matchId, kAllHandsPlayed); !st) return R::failed(st);
            if (Status st = closeOpenRoom(room.roomId, kAllHandsPlayed, false); !st) return R::failed(st);
            continue;
        }

        ResumableRoom rr;
        rr.room = room;
        bool seatsOk = true;
        int seated = 0;
        // The this-> is needed because the new local variable hides the method of the same name.
        auto members = this->members(room.roomId);
        if (!members) return R::failed(members);
        for (const MemberRecord& m : *members) {
            // Seat value 0 means the chair is still empty, so a second member on the same chair is
            // caught here. The range test has to come first, as it guards the index.
            if (m.chair > 3 || rr.seats[m.chair] != 0) {
                seatsOk = false;
                continue;
            }
            // A failed lookup aborts the whole resume, but a member whose user no longer exists
            // just makes this room unfit to go on.
            auto user = findUser(m.userId);
            if (user.isError()) return R::failed(user);
            if (!user) {
                seatsOk = false;
                continue;
            }
            rr.users[m.chair] = std::move(user).value();
            rr.seats[m.chair] = m.userId;
            ++seated;
        }
        // Nobody left to play, or chairs that cannot be told apart: the room cannot go on.
        if (!seatsOk || seated == 0 || rr.seats[0] != room.ownerId) {
            // The cards go back only if no round is stored. The cut hand counts as one: a room
            // stopped during its first hand goes from 0 to 1 rounds above and gets no refund.
            const bool dealt = match && match->rounds > 0;
            if (match) {
                if (Status st = endMatch(match->matchId, stopReason); !st) return R::failed(st);
            }
            if (Status st = closeOpenRoom(room.roomId, "server restarted", !dealt); !st) return R::failed(st);
            continue;
        }
        if (match) {
            rr.matchId = match->matchId;
            rr.gameNumber = match->gameNumber;
            rr.roundsSaved = match->rounds;
            rr.counters = match->counters;
        }
        // handsPlayed can differ from roundsSaved, since an aborted round raises the stored rounds
        // but not the hands played.
        rr.handsPlayed = p.handsPlayed;
        rr.banker = p.banker;
        out.push_back(std::move(rr));
    }
    if (Status st = tx.commit(); !st) return R::failed(st);
    return out;
}

}  // namespace store
