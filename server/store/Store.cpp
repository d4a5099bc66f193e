#include "server/store/Store.h"

#include <sqlite3.h>

#include <ctime>
#include <random>

#include "server/store/Migrations.h"
#include "server/store/Password.h"
#include "server/store/Statement.h"

namespace store {

namespace {

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

RoomRecord readRoom(Statement& s) {
    // Columns: room_id, room_number, server_id, owner_id, hands, ci_rule, honour_rule,
    // gang_base, ci_base, zimo_mult, cards_paid, status
    RoomRecord r;
    r.roomId = s.i64(0);
    r.number = static_cast<uint32_t>(s.i64(1));
    r.serverId = static_cast<uint16_t>(s.i64(2));
    r.ownerId = static_cast<uint32_t>(s.i64(3));
    r.rule.hands = static_cast<uint16_t>(s.i64(4));
    r.rule.ciRule = static_cast<uint16_t>(s.i64(5));
    r.rule.honourRule = static_cast<uint16_t>(s.i64(6));
    r.rule.gangBase = static_cast<uint16_t>(s.i64(7));
    r.rule.ciBase = static_cast<uint16_t>(s.i64(8));
    r.rule.zimoMult = static_cast<uint16_t>(s.i64(9));
    r.cardsPaid = static_cast<int>(s.i64(10));
    r.open = s.i64(11) == 0;
    return r;
}

constexpr const char* kRoomColumns =
    "room_id, room_number, server_id, owner_id, hands, ci_rule, honour_rule, gang_base, ci_base, zimo_mult, "
    "cards_paid, status";

}  // namespace

const char* toString(StoreResult r) {
    switch (r) {
        case StoreResult::Ok: return "ok";
        case StoreResult::NotFound: return "not found";
        case StoreResult::BadPassword: return "bad password";
        case StoreResult::NotEnoughCards: return "not enough room cards";
        case StoreResult::Conflict: return "conflict";
        default: return "store error";
    }
}

std::unique_ptr<Store> Store::open(const std::string& path, std::string* error) {
    std::unique_ptr<Store> s(new Store);
    if (sqlite3_open_v2(path.c_str(), &s->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = s->db_ ? sqlite3_errmsg(s->db_) : "cannot open store";
        return nullptr;
    }
    // Several server processes share the file: wait for each other's short transactions.
    sqlite3_busy_timeout(s->db_, 5000);
    if (!s->exec("PRAGMA journal_mode=WAL;") || !s->exec("PRAGMA foreign_keys=ON;") ||
        !s->exec("PRAGMA synchronous=NORMAL;") || !s->migrate()) {
        if (error) *error = s->error_;
        return nullptr;
    }
    return s;
}

Store::~Store() {
    if (db_) sqlite3_close_v2(db_);
}

bool Store::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error_ = msg ? msg : "sqlite error";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool Store::begin() { return exec("BEGIN IMMEDIATE;"); }
bool Store::commit() { return exec("COMMIT;"); }
void Store::rollback() { exec("ROLLBACK;"); }

int Store::schemaVersion() {
    Statement s(db_, "SELECT version FROM schema_version");
    return s.step() == SQLITE_ROW ? static_cast<int>(s.i64(0)) : 0;
}

bool Store::migrate() {
    if (!begin()) return false;
    if (!exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);")) {
        rollback();
        return false;
    }
    {
        Statement count(db_, "SELECT COUNT(*) FROM schema_version");
        if (count.step() == SQLITE_ROW && count.i64(0) == 0) {
            if (!exec("INSERT INTO schema_version VALUES (0);")) {
                rollback();
                return false;
            }
        }
    }
    const auto& list = migrations();
    for (int v = schemaVersion(); v < static_cast<int>(list.size()); ++v) {
        if (!exec(list[static_cast<size_t>(v)])) {
            error_ = "migration " + std::to_string(v + 1) + " failed: " + error_;
            rollback();
            return false;
        }
        Statement up(db_, "UPDATE schema_version SET version = ?");
        up.bind(1, v + 1);
        if (!up.run()) {
            rollback();
            return false;
        }
    }
    return commit();
}

// --- Users ---

StoreResult Store::createUser(const UserRecord& u, const std::string& password, int iterations) {
    PasswordHash h = hashPassword(password, iterations);
    Statement s(db_,
                "INSERT INTO users (user_id, game_id, nickname, gender, face_id, room_cards, pw_salt, pw_hash, "
                "pw_iter, created_at) VALUES (?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, u.userId).bind(2, u.gameId).bind(3, u.nickname).bind(4, u.gender).bind(5, u.faceId);
    s.bind(6, u.roomCards).bindBlob(7, h.salt).bindBlob(8, h.hash).bind(9, h.iterations).bind(10, nowSeconds());
    int rc = s.step();
    if (rc == SQLITE_DONE) return StoreResult::Ok;
    error_ = s.error();
    return rc == SQLITE_CONSTRAINT ? StoreResult::Conflict : StoreResult::Error;
}

std::optional<UserRecord> Store::findUser(uint32_t userId) {
    Statement s(db_, "SELECT user_id, game_id, nickname, gender, face_id, room_cards FROM users WHERE user_id = ?");
    s.bind(1, userId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    UserRecord u;
    u.userId = static_cast<uint32_t>(s.i64(0));
    u.gameId = static_cast<uint32_t>(s.i64(1));
    u.nickname = s.text(2);
    u.gender = static_cast<uint8_t>(s.i64(3));
    u.faceId = static_cast<uint16_t>(s.i64(4));
    u.roomCards = static_cast<int32_t>(s.i64(5));
    return u;
}

StoreResult Store::authenticate(uint32_t userId, const std::string& password, UserRecord* out) {
    Statement s(db_, "SELECT pw_salt, pw_hash, pw_iter FROM users WHERE user_id = ?");
    s.bind(1, userId);
    if (s.step() != SQLITE_ROW) return StoreResult::NotFound;
    PasswordHash h{s.blob(0), s.blob(1), static_cast<int>(s.i64(2))};
    if (!verifyPassword(password, h)) return StoreResult::BadPassword;
    if (out) {
        auto u = findUser(userId);
        if (!u) return StoreResult::NotFound;
        *out = *u;
    }
    return StoreResult::Ok;
}

StoreResult Store::setPassword(uint32_t userId, const std::string& password, int iterations) {
    PasswordHash h = hashPassword(password, iterations);
    Statement s(db_, "UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iter = ? WHERE user_id = ?");
    s.bindBlob(1, h.salt).bindBlob(2, h.hash).bind(3, h.iterations).bind(4, userId);
    if (!s.run()) return StoreResult::Error;
    return sqlite3_changes(db_) == 1 ? StoreResult::Ok : StoreResult::NotFound;
}

StoreResult Store::addRoomCards(uint32_t userId, int delta, int* newCount) {
    if (!begin()) return StoreResult::Error;
    Statement get(db_, "SELECT room_cards FROM users WHERE user_id = ?");
    get.bind(1, userId);
    if (get.step() != SQLITE_ROW) {
        rollback();
        return StoreResult::NotFound;
    }
    const int64_t next = get.i64(0) + delta;
    if (next < 0) {
        rollback();
        return StoreResult::NotEnoughCards;
    }
    Statement set(db_, "UPDATE users SET room_cards = ? WHERE user_id = ?");
    set.bind(1, next).bind(2, userId);
    if (!set.run() || !commit()) {
        rollback();
        return StoreResult::Error;
    }
    if (newCount) *newCount = static_cast<int>(next);
    return StoreResult::Ok;
}

// --- Rooms ---

StoreResult Store::createRoom(uint32_t ownerId, uint16_t serverId, const RoomRule& rule, int cost,
                              const std::function<uint32_t()>& pickNumber, RoomRecord* out) {
    if (!begin()) return StoreResult::Error;
    Statement take(db_, "UPDATE users SET room_cards = room_cards - ? WHERE user_id = ? AND room_cards >= ?");
    take.bind(1, cost).bind(2, ownerId).bind(3, cost);
    if (!take.run()) {
        rollback();
        return StoreResult::Error;
    }
    if (sqlite3_changes(db_) != 1) {
        rollback();
        return findUser(ownerId) ? StoreResult::NotEnoughCards : StoreResult::NotFound;
    }
    for (int attempt = 0; attempt < 64; ++attempt) {
        const uint32_t number = pickNumber();
        Statement ins(db_,
                      "INSERT INTO rooms (room_number, server_id, owner_id, hands, ci_rule, honour_rule, gang_base, "
                      "ci_base, zimo_mult, cards_paid, status, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,0,?)");
        ins.bind(1, number).bind(2, serverId).bind(3, ownerId).bind(4, rule.hands).bind(5, rule.ciRule);
        ins.bind(6, rule.honourRule).bind(7, rule.gangBase).bind(8, rule.ciBase).bind(9, rule.zimoMult);
        ins.bind(10, cost).bind(11, nowSeconds());
        const int rc = ins.step();
        if (rc == SQLITE_CONSTRAINT) continue;  // number in use by an open room
        if (rc != SQLITE_DONE) break;
        if (!commit()) break;
        if (out) {
            out->roomId = sqlite3_last_insert_rowid(db_);
            out->number = number;
            out->serverId = serverId;
            out->ownerId = ownerId;
            out->rule = rule;
            out->cardsPaid = cost;
            out->open = true;
        }
        return StoreResult::Ok;
    }
    error_ = sqlite3_errmsg(db_);
    rollback();
    return StoreResult::Error;
}

std::optional<RoomRecord> Store::findOpenRoom(uint32_t number) {
    std::string sql = std::string("SELECT ") + kRoomColumns + " FROM rooms WHERE room_number = ? AND status = 0";
    Statement s(db_, sql.c_str());
    s.bind(1, number);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return readRoom(s);
}

std::optional<RoomRecord> Store::openRoomOfUser(uint32_t userId) {
    std::string sql = std::string("SELECT ") + kRoomColumns +
                      " FROM rooms WHERE status = 0 AND room_id IN (SELECT room_id FROM room_members WHERE "
                      "user_id = ?) ORDER BY room_id DESC LIMIT 1";
    Statement s(db_, sql.c_str());
    s.bind(1, userId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return readRoom(s);
}

std::vector<MemberRecord> Store::members(int64_t roomId) {
    std::vector<MemberRecord> out;
    Statement s(db_, "SELECT user_id, chair FROM room_members WHERE room_id = ? ORDER BY chair");
    s.bind(1, roomId);
    while (s.step() == SQLITE_ROW) out.push_back({static_cast<uint32_t>(s.i64(0)), static_cast<uint16_t>(s.i64(1))});
    return out;
}

StoreResult Store::addMember(int64_t roomId, uint32_t userId, uint16_t chair) {
    Statement s(db_, "INSERT OR REPLACE INTO room_members (room_id, user_id, chair) VALUES (?,?,?)");
    s.bind(1, roomId).bind(2, userId).bind(3, chair);
    return s.run() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::removeMember(int64_t roomId, uint32_t userId) {
    Statement s(db_, "DELETE FROM room_members WHERE room_id = ? AND user_id = ?");
    s.bind(1, roomId).bind(2, userId);
    return s.run() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::closeRoom(int64_t roomId, const std::string& reason, bool refund) {
    if (!begin()) return StoreResult::Error;
    Statement get(db_, "SELECT owner_id, cards_paid, status FROM rooms WHERE room_id = ?");
    get.bind(1, roomId);
    if (get.step() != SQLITE_ROW) {
        rollback();
        return StoreResult::NotFound;
    }
    const int64_t owner = get.i64(0), paid = get.i64(1), status = get.i64(2);
    if (status != 0) {  // already closed: never refund twice
        rollback();
        return StoreResult::Ok;
    }
    Statement close(db_, "UPDATE rooms SET status = 1, close_reason = ?, closed_at = ? WHERE room_id = ?");
    close.bind(1, reason).bind(2, nowSeconds()).bind(3, roomId);
    Statement free(db_, "DELETE FROM room_members WHERE room_id = ?");
    free.bind(1, roomId);
    bool ok = close.run() && free.run();
    if (ok && refund && paid > 0) {
        Statement back(db_, "UPDATE users SET room_cards = room_cards + ? WHERE user_id = ?");
        back.bind(1, paid).bind(2, owner);
        ok = back.run();
    }
    if (!ok || !commit()) {
        error_ = sqlite3_errmsg(db_);
        rollback();
        return StoreResult::Error;
    }
    return StoreResult::Ok;
}

int Store::closeRoomsOfServer(uint16_t serverId, const std::string& reason) {
    if (!begin()) return 0;
    // Rooms whose first hand never started give their cards back, as a dissolve would.
    Statement refund(db_,
                     "UPDATE users SET room_cards = room_cards + (SELECT COALESCE(SUM(r.cards_paid), 0) FROM rooms r "
                     "WHERE r.owner_id = users.user_id AND r.server_id = ? AND r.status = 0 AND NOT EXISTS "
                     "(SELECT 1 FROM matches m WHERE m.room_id = r.room_id AND m.hands_played > 0)) "
                     "WHERE user_id IN (SELECT owner_id FROM rooms WHERE server_id = ? AND status = 0)");
    refund.bind(1, serverId).bind(2, serverId);
    Statement free(db_,
                   "DELETE FROM room_members WHERE room_id IN (SELECT room_id FROM rooms WHERE server_id = ? AND "
                   "status = 0)");
    free.bind(1, serverId);
    Statement close(db_, "UPDATE rooms SET status = 1, close_reason = ?, closed_at = ? WHERE server_id = ? AND status = 0");
    close.bind(1, reason).bind(2, nowSeconds()).bind(3, serverId);
    if (!refund.run() || !free.run() || !close.run()) {
        error_ = sqlite3_errmsg(db_);
        rollback();
        return 0;
    }
    const int n = sqlite3_changes(db_);
    commit();
    return n;
}

// --- Records ---

StoreResult Store::beginMatch(MatchRecord* m) {
    if (!begin()) return StoreResult::Error;
    Statement ins(db_,
                  "INSERT INTO matches (room_id, room_number, game_number, owner_id, hands, ci_rule, honour_rule, "
                  "gang_base, ci_base, zimo_mult, started_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    ins.bind(1, m->roomId).bind(2, m->roomNumber).bind(3, m->gameNumber).bind(4, m->ownerId);
    ins.bind(5, m->rule.hands).bind(6, m->rule.ciRule).bind(7, m->rule.honourRule).bind(8, m->rule.gangBase);
    ins.bind(9, m->rule.ciBase).bind(10, m->rule.zimoMult).bind(11, nowSeconds());
    if (!ins.run()) {
        error_ = sqlite3_errmsg(db_);
        rollback();
        return StoreResult::Error;
    }
    m->matchId = sqlite3_last_insert_rowid(db_);
    for (int c = 0; c < 4; ++c) {
        Statement p(db_, "INSERT INTO match_players (match_id, chair, user_id, nickname) VALUES (?,?,?,?)");
        p.bind(1, m->matchId).bind(2, c).bind(3, m->players[c].userId).bind(4, m->players[c].nickname);
        if (!p.run()) {
            rollback();
            return StoreResult::Error;
        }
    }
    return commit() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::saveRound(const RoundRecord& r, int64_t* roundId) {
    if (!begin()) return StoreResult::Error;
    Statement ins(db_,
                  "INSERT INTO rounds (match_id, round_no, banker, winner, win_kind, win_tile, ci_tile, hand_text, "
                  "play_record, created_at) VALUES (?,?,?,?,?,?,?,?,?,?)");
    ins.bind(1, r.matchId).bind(2, r.roundNo).bind(3, r.banker).bind(4, r.winner).bind(5, r.winKind);
    ins.bind(6, r.winTile).bind(7, r.ciTile).bind(8, r.handText).bind(9, r.playRecord).bind(10, nowSeconds());
    if (!ins.run()) {
        error_ = sqlite3_errmsg(db_);
        rollback();
        return StoreResult::Error;
    }
    const int64_t id = sqlite3_last_insert_rowid(db_);
    for (int c = 0; c < 4; ++c) {
        const RoundPlayer& p = r.players[c];
        Statement rp(db_,
                     "INSERT INTO round_players (round_id, chair, user_id, score, ming_gang, an_gang, ci_score) "
                     "VALUES (?,?,?,?,?,?,?)");
        rp.bind(1, id).bind(2, c).bind(3, p.userId).bind(4, p.score).bind(5, p.mingGang).bind(6, p.anGang);
        rp.bind(7, p.ciScore);
        if (!rp.run()) {
            rollback();
            return StoreResult::Error;
        }
    }
    Statement up(db_, "UPDATE matches SET hands_played = MAX(hands_played, ?) WHERE match_id = ?");
    up.bind(1, r.roundNo).bind(2, r.matchId);
    if (!up.run() || !commit()) {
        rollback();
        return StoreResult::Error;
    }
    if (roundId) *roundId = id;
    return StoreResult::Ok;
}

StoreResult Store::finishMatch(const MatchRecord& m) {
    if (!begin()) return StoreResult::Error;
    Statement up(db_, "UPDATE matches SET hands_played = ?, end_reason = ?, ended_at = ? WHERE match_id = ?");
    up.bind(1, m.handsPlayed).bind(2, m.endReason).bind(3, nowSeconds()).bind(4, m.matchId);
    bool ok = up.run();
    for (int c = 0; ok && c < 4; ++c) {
        const auto& k = m.players[c].counters;
        Statement p(db_,
                    "UPDATE match_players SET total = ?, ming_ci = ?, an_ci = ?, pi_ci = ?, zimo = ?, bao_ci = ? "
                    "WHERE match_id = ? AND chair = ?");
        p.bind(1, k[1]).bind(2, k[2]).bind(3, k[3]).bind(4, k[4]).bind(5, k[5]).bind(6, k[6]);
        p.bind(7, m.matchId).bind(8, c);
        ok = p.run();
    }
    if (!ok || !commit()) {
        rollback();
        return StoreResult::Error;
    }
    return StoreResult::Ok;
}

std::optional<MatchRecord> Store::findMatch(int64_t matchId) {
    Statement s(db_,
                "SELECT room_id, room_number, game_number, owner_id, hands, ci_rule, honour_rule, gang_base, "
                "ci_base, zimo_mult, hands_played, COALESCE(end_reason, '') FROM matches WHERE match_id = ?");
    s.bind(1, matchId);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    MatchRecord m;
    m.matchId = matchId;
    m.roomId = s.i64(0);
    m.roomNumber = static_cast<uint32_t>(s.i64(1));
    m.gameNumber = s.text(2);
    m.ownerId = static_cast<uint32_t>(s.i64(3));
    m.rule = {static_cast<uint16_t>(s.i64(4)), static_cast<uint16_t>(s.i64(5)), static_cast<uint16_t>(s.i64(6)),
              static_cast<uint16_t>(s.i64(7)), static_cast<uint16_t>(s.i64(8)), static_cast<uint16_t>(s.i64(9))};
    m.handsPlayed = static_cast<int>(s.i64(10));
    m.endReason = s.text(11);
    Statement p(db_,
                "SELECT chair, user_id, nickname, total, ming_ci, an_ci, pi_ci, zimo, bao_ci FROM match_players "
                "WHERE match_id = ?");
    p.bind(1, matchId);
    while (p.step() == SQLITE_ROW) {
        const int c = static_cast<int>(p.i64(0));
        if (c < 0 || c > 3) continue;
        MatchPlayer& mp = m.players[c];
        mp.userId = static_cast<uint32_t>(p.i64(1));
        mp.nickname = p.text(2);
        for (int k = 1; k <= 6; ++k) mp.counters[k] = static_cast<int32_t>(p.i64(2 + k));
    }
    return m;
}

std::vector<RoundRecord> Store::roundsOfMatch(int64_t matchId) {
    std::vector<RoundRecord> out;
    Statement s(db_,
                "SELECT round_id, round_no, banker, winner, win_kind, win_tile, ci_tile, hand_text, play_record "
                "FROM rounds WHERE match_id = ? ORDER BY round_no");
    s.bind(1, matchId);
    while (s.step() == SQLITE_ROW) {
        RoundRecord r;
        r.matchId = matchId;
        const int64_t id = s.i64(0);
        r.roundNo = static_cast<int>(s.i64(1));
        r.banker = static_cast<uint16_t>(s.i64(2));
        r.winner = static_cast<uint16_t>(s.i64(3));
        r.winKind = static_cast<uint32_t>(s.i64(4));
        r.winTile = static_cast<uint8_t>(s.i64(5));
        r.ciTile = static_cast<uint8_t>(s.i64(6));
        r.handText = s.text(7);
        r.playRecord = s.text(8);
        Statement p(db_,
                    "SELECT chair, user_id, score, ming_gang, an_gang, ci_score FROM round_players WHERE round_id = ?");
        p.bind(1, id);
        while (p.step() == SQLITE_ROW) {
            const int c = static_cast<int>(p.i64(0));
            if (c < 0 || c > 3) continue;
            r.players[c] = {static_cast<uint32_t>(p.i64(1)), static_cast<int32_t>(p.i64(2)),
                            static_cast<int32_t>(p.i64(3)), static_cast<int32_t>(p.i64(4)),
                            static_cast<int32_t>(p.i64(5))};
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<int64_t> Store::matchesOfUser(uint32_t userId, int limit) {
    std::vector<int64_t> out;
    Statement s(db_,
                "SELECT m.match_id FROM matches m JOIN match_players p ON p.match_id = m.match_id WHERE p.user_id = ? "
                "ORDER BY m.match_id DESC LIMIT ?");
    s.bind(1, userId).bind(2, limit);
    while (s.step() == SQLITE_ROW) out.push_back(s.i64(0));
    return out;
}

StoreResult Store::shareCodeForRound(int64_t roundId, std::string* code) {
    {
        Statement have(db_, "SELECT code FROM share_codes WHERE round_id = ?");
        have.bind(1, roundId);
        if (have.step() == SQLITE_ROW) {
            *code = have.text(0);
            return StoreResult::Ok;
        }
    }
    std::random_device rd;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string c;
        c += static_cast<char>('1' + digit(rd) % 9);  // no leading zero
        while (c.size() < 12) c += static_cast<char>('0' + digit(rd));
        Statement ins(db_, "INSERT INTO share_codes (code, round_id, created_at) VALUES (?,?,?)");
        ins.bind(1, c).bind(2, roundId).bind(3, nowSeconds());
        const int rc = ins.step();
        if (rc == SQLITE_DONE) {
            *code = c;
            return StoreResult::Ok;
        }
        if (rc != SQLITE_CONSTRAINT) break;
    }
    return StoreResult::Error;
}

std::optional<int64_t> Store::roundOfShareCode(const std::string& code) {
    Statement s(db_, "SELECT round_id FROM share_codes WHERE code = ?");
    s.bind(1, code);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return s.i64(0);
}

}  // namespace store
