// Game kinds and the room servers that announce themselves, for the plaza's lists.

#include <sqlite3.h>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

// An upsert keyed on kind_id: saving a known kind rewrites its other columns in place. The
// existing row is kept rather than deleted and inserted again, so servers that point at the kind
// keep their reference.
Status Store::saveKind(const GameKindRecord& k) {
    Statement s(
        db_,
        "INSERT INTO game_kinds (kind_id, sort_id, name, description) VALUES (?,?,?,?) ON CONFLICT(kind_id) "
        "DO UPDATE SET sort_id = excluded.sort_id, name = excluded.name, description = excluded.description");
    s.bind(1, k.kindId).bind(2, k.sortId).bind(3, k.name).bind(4, k.description);
    return sql::run(s);
}

Result<std::vector<GameKindRecord>> Store::kinds() {
    std::vector<GameKindRecord> out;
    Statement s(db_, "SELECT kind_id, sort_id, name, description FROM game_kinds ORDER BY sort_id, kind_id");
    int rc;
    // rc outlives the loop because it tells a finished read (SQLITE_DONE) from a broken one. On a
    // broken read the rows gathered so far are dropped and the error is returned instead of a
    // short list.
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back({static_cast<std::uint16_t>(s.i64(0)), static_cast<std::uint16_t>(s.i64(1)), s.text(2),
                       s.text(3)});
    if (rc != SQLITE_DONE) return sql::failure<std::vector<GameKindRecord>>(s, rc);
    return out;
}

// A server that announces itself again under the same id overwrites its former row, including
// address and online count, and gets a new reported_at.
Status Store::registerServer(const GameServerRecord& g) {
    Statement s(
        db_,
        "INSERT INTO game_servers (server_id, kind_id, sort_id, name, host, port, online_count, reported_at) "
        "VALUES (?,?,?,?,?,?,?,?) ON CONFLICT(server_id) DO UPDATE SET kind_id = excluded.kind_id, "
        "sort_id = excluded.sort_id, name = excluded.name, host = excluded.host, port = excluded.port, "
        "online_count = excluded.online_count, reported_at = excluded.reported_at");
    s.bind(1, g.serverId).bind(2, g.kindId).bind(3, g.sortId).bind(4, g.name).bind(5, g.host).bind(6, g.port);
    s.bind(7, g.onlineCount).bind(8, now());
    const int rc = s.exec();
    if (rc == SQLITE_DONE) return okStatus();
    // The foreign key failure is picked out before the general one so that the caller can tell a
    // kind_id missing from game_kinds from a database error.
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return Status::fail(StoreResult::Refused, "unknown game kind");
    return sql::failure<Done>(s, rc);
}

Status Store::reportOnline(std::uint16_t serverId, std::uint32_t onlineCount) {
    Statement s(db_, "UPDATE game_servers SET online_count = ?, reported_at = ? WHERE server_id = ?");
    s.bind(1, onlineCount).bind(2, now()).bind(3, serverId);
    if (Status st = sql::run(s); !st) return st;
    // SQLite counts matched rows even if the values stay the same, so 0 means that the server id
    // is not registered.
    return db_->changes() == 1 ? okStatus() : Status::notFound();
}

Status Store::removeServer(std::uint16_t serverId) {
    Statement s(db_, "DELETE FROM game_servers WHERE server_id = ?");
    s.bind(1, serverId);
    // Removing an id that has no row also succeeds.
    return sql::run(s);
}

Result<std::vector<GameServerRecord>> Store::servers(std::uint16_t kindId, std::int64_t freshSeconds) {
    std::vector<GameServerRecord> out;
    Statement s(
        db_,
        "SELECT server_id, kind_id, sort_id, name, host, port, online_count, reported_at FROM game_servers "
        "WHERE (? = 0 OR kind_id = ?) AND (? = 0 OR reported_at >= ?) ORDER BY sort_id, server_id");
    // Zero switches a filter off: kindId 0 lists servers of every kind, freshSeconds 0 ignores
    // age. With now() at 1000 and freshSeconds 60, rows reported at 940 or later are listed.
    s.bind(1, kindId).bind(2, kindId).bind(3, freshSeconds).bind(4, now() - freshSeconds);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        GameServerRecord g;
        g.serverId = static_cast<std::uint16_t>(s.i64(0));
        g.kindId = static_cast<std::uint16_t>(s.i64(1));
        g.sortId = static_cast<std::uint16_t>(s.i64(2));
        g.name = s.text(3);
        g.host = s.text(4);
        g.port = static_cast<std::uint16_t>(s.i64(5));
        g.onlineCount = static_cast<std::uint32_t>(s.i64(6));
        g.reportedAt = s.i64(7);
        out.push_back(std::move(g));
    }
    if (rc != SQLITE_DONE) return sql::failure<std::vector<GameServerRecord>>(s, rc);
    return out;
}

}  // namespace store
