// Opening, migrating, and the users.

#include "server/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include "server/store/Migrations.h"
#include "server/store/Password.h"
#include "server/store/StoreSql.h"

namespace store {

// Opens a store, brings its schema up to date, and serves its users, credentials and room cards.
// Opening picks the database from the address, connects and runs the migrations still due; a Store
// is handed out only when all of this succeeded. The calls then share the one connection in db_
// and turn each statement's step code into a Result. Logon checks meet in credentialFor, which
// tries a login secret before the costly password check. allocateUser and addRoomCards both change
// cards through changeCards, which needs a transaction already open so that balance and ledger
// move together.
const char* toString(StoreResult r) {
    switch (r) {
        case StoreResult::Ok:
            return "ok";
        case StoreResult::NotFound:
            return "not found";
        case StoreResult::BadPassword:
            return "bad password";
        case StoreResult::NotEnoughCards:
            return "not enough room cards";
        case StoreResult::Conflict:
            return "conflict";
        case StoreResult::Refused:
            return "refused";
        default:
            return "store error";
    }
}

namespace {

// A new store file is made readable by its owner only, from its creation on (SQLite gives its
// journal and shared-memory files the same mode). An existing file keeps the mode it has.
bool createOwnerOnly(const std::string& path, std::string* error) {
    // These names are no plain paths: SQLite takes them as a temporary, an in-memory or a URI
    // database, so there is no file to create here.
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return true;
    // O_EXCL makes "create if absent" a single step, so the mode is given only to a file made by
    // this very call, and a symbolic link at the path is not followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // This is the usual case on every later start, and also what happens when another server
    // process creates the file at the same moment.
    if (errno == EEXIST) return true;
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

std::unique_ptr<Store> Store::open(const std::string& path, std::string* error) {
    return open(path, OpenOptions{}, error);
}

std::unique_ptr<Store> Store::open(const std::string& path, const OpenOptions& options, std::string* error) {
    // The constructor is private, which rules out std::make_unique; the pointer frees the
    // half-opened store on each early return below.
    std::unique_ptr<Store> s(new Store);
    s->options_ = options;
    if (backendOf(path) == Backend::Postgres) {
        s->conn_ = Db::openPostgres(path, options.busyTimeoutMs, error);
    } else {
        // SQLite counts every allocation under one process-wide lock unless told not to; with
        // many threads, each on its own connection, that lock is what they would wait for. (It
        // can be set only before SQLite starts; if something started it earlier, nothing
        // changes.)
        static std::once_flag configured;
        std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
        // Has to come before openSqlite: SQLite would otherwise create a missing file itself, with
        // its own default permissions.
        if (!createOwnerOnly(path, error)) return nullptr;
        s->conn_ = Db::openSqlite(path, options.busyTimeoutMs, options.vfs, error);
    }
    if (!s->conn_) return nullptr;
    // db_ only borrows what conn_ owns; the statements take this raw pointer.
    s->db_ = s->conn_.get();
    if (Status st = s->migrate(); !st) {
        if (error) *error = st.error();
        return nullptr;
    }
    return s;
}

Store::~Store() = default;

std::int64_t Store::now() const {
    return options_.now ? options_.now() : static_cast<std::int64_t>(std::time(nullptr));
}

Status Store::exec(const char* sql) { return db_->exec(sql); }

Result<int> Store::schemaVersion() {
    Statement s(db_, "SELECT version FROM schema_version");
    const int rc = s.step();
    if (rc == SQLITE_ROW) return static_cast<int>(s.i64(0));
    // An empty table counts as version 0, a store on which no migration has run.
    if (rc == SQLITE_DONE) return 0;
    return sql::failure<int>(s, rc);
}

Status Store::migrate() {
    // All scripts and version updates share this transaction, and the commit is the last step, so
    // no early return below commits a half-migrated schema.
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    if (Status st = exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"); !st)
        return st;
    {
        // The block finalises this statement before the scripts run, because SQLite will not drop
        // a table while a read is pending on the same connection.
        Statement count(db_, "SELECT COUNT(*) FROM schema_version");
        const int rc = count.step();
        if (rc != SQLITE_ROW) return sql::failure<Done>(count, rc);
        // The table holds exactly one row: schemaVersion() reads the first it finds and the update
        // below has no WHERE. The insert therefore happens only when the table is empty.
        if (count.i64(0) == 0) {
            if (Status st = exec("INSERT INTO schema_version VALUES (0);"); !st) return st;
        }
    }
    const auto& list = migrations();
    auto version = schemaVersion();
    if (!version) return Status::failed(version);
    // Checked before any script runs, so a store migrated by a newer program is left untouched.
    if (*version > static_cast<int>(list.size()))
        return Status::error("the store's schema (version " + std::to_string(*version) +
                             ") is newer than this program knows");
    // The version is the number of scripts applied, and so also the index of the next one. At
    // version 3 with five scripts, list[3] and list[4] run and store 4 and then 5. Scripts may
    // therefore only be appended; reordering them would skip or repeat steps on existing stores.
    for (int v = *version; v < static_cast<int>(list.size()); ++v) {
        const std::string script = db_->backend() == Backend::Postgres ? postgresScript(list[static_cast<size_t>(v)])
                                                                       : std::string(list[static_cast<size_t>(v)]);
        if (Status st = db_->exec(script); !st)
            return Status::error("migration " + std::to_string(v + 1) + " failed: " + st.error());
        Statement up(db_, "UPDATE schema_version SET version = ?");
        up.bind(1, v + 1);
        if (Status st = sql::run(up); !st) return st;
    }
    return tx.commit();
}

// --- Users ---

bool looksLikeSecret(const std::string& text) {
    // Only the shape is tested. A password that happens to be 32 lowercase hex digits passes too,
    // but still works: when no secret matches, checkCredential goes on to the password.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// readUser takes these by position, so the list and that function must change together. Further
// columns of a query go after them, from index 8 on.
const char* const kUserColumns =
    "user_id, game_id, nickname, gender, face_id, room_cards, avatar_url, created_at";

// The statement must stand on a row. `first` is the index of user_id, so the eight columns can
// also sit further along in a wider query.
UserRecord readUser(const Statement& s, int first) {
    UserRecord u;
    u.userId = static_cast<std::uint32_t>(s.i64(first));
    u.gameId = static_cast<std::uint32_t>(s.i64(first + 1));
    u.nickname = s.text(first + 2);
    u.gender = static_cast<std::uint8_t>(s.i64(first + 3));
    u.faceId = static_cast<std::uint16_t>(s.i64(first + 4));
    u.roomCards = static_cast<std::int32_t>(s.i64(first + 5));
    u.avatarUrl = s.text(first + 6);
    u.createdAt = s.i64(first + 7);
    return u;
}

Status Store::createUser(const UserRecord& u, const std::string& password, int iterations) {
    // The slow derivation is done before the insert, so no write lock is held meanwhile.
    PasswordHash h = hashPassword(password, iterations);
    Statement s(
        db_,
        "INSERT INTO users (user_id, game_id, nickname, gender, face_id, room_cards, pw_salt, pw_hash, "
        "pw_iter, created_at, avatar_url) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, u.userId).bind(2, u.gameId).bind(3, u.nickname).bind(4, u.gender).bind(5, u.faceId);
    // The creation time comes from the store's clock; the record's own createdAt is ignored.
    s.bind(6, u.roomCards).bindBlob(7, h.salt).bindBlob(8, h.hash).bind(9, h.iterations).bind(10, now());
    s.bind(11, u.avatarUrl);
    return sql::run(s, StoreResult::Conflict);
}

Result<UserRecord> Store::allocateUser(UserRecord u) {
    // Random numbers, so that ids say nothing about how many players there are or who came
    // next: user ids of eight digits, game ids (shown to players) of six.
    std::random_device rd;
    std::uniform_int_distribution<std::uint32_t> userIds(10000000u, 99999999u), gameIds(100000u, 999999u);
    for (int attempt = 0; attempt < 64; ++attempt) {
        u.userId = userIds(rd);
        u.gameId = gameIds(rd);
        u.createdAt = now();
        Statement s(db_,
                    "INSERT INTO users (user_id, game_id, nickname, gender, face_id, room_cards, avatar_url, "
                    "created_at) VALUES (?,?,?,?,?,0,?,?)");
        s.bind(1, u.userId).bind(2, u.gameId).bind(3, u.nickname).bind(4, u.gender).bind(5, u.faceId);
        s.bind(6, u.avatarUrl).bind(7, u.createdAt);
        const int rc = s.exec();
        // The mask reduces extended codes to the basic one: SQLITE_CONSTRAINT_UNIQUE, 2067,
        // becomes 19. On PostgreSQL the savepoint around an insert keeps the surrounding
        // transaction usable for the next draw.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) continue;  // an id in use: draw again
        if (rc != SQLITE_DONE) return sql::failure<UserRecord>(s, rc);
        // The row was inserted with 0 cards, and the starting cards are added through changeCards
        // so that the ledger accounts for them: 10 cards give a "welcome" row with delta 10 and
        // balance 10. If that fails, the user row is already written, and the caller has to leave
        // the transaction uncommitted.
        const int cards = u.roomCards;
        u.roomCards = 0;
        if (cards > 0) {
            auto after = changeCards(u.userId, cards, "welcome", {});
            if (!after) return Result<UserRecord>::failed(after);
            u.roomCards = *after;
        }
        return u;
    }
    return Result<UserRecord>::error("no free user id after 64 tries");
}

Result<UserRecord> Store::findUser(std::uint32_t userId) {
    const std::string text = std::string("SELECT ") + kUserColumns + " FROM users WHERE user_id = ?";
    Statement s(db_, text.c_str());
    s.bind(1, userId);
    const int rc = s.step();
    // A step has three outcomes here: a row is the user, the end without a row means no such id,
    // and any other code is a failure of the store.
    if (rc == SQLITE_ROW) return readUser(s, 0);
    if (rc == SQLITE_DONE) return Result<UserRecord>::notFound();
    return sql::failure<UserRecord>(s, rc);
}

Result<UserRecord> Store::authenticate(std::uint32_t userId, const std::string& password) {
    return checkCredential(userId, password, true);
}

Result<StoredCredential> Store::credentialFor(std::uint32_t userId, const std::string& text) {
    using R = Result<StoredCredential>;
    const std::string query =
        std::string("SELECT ") + kUserColumns + ", pw_salt, pw_hash, pw_iter FROM users WHERE user_id = ?";
    Statement s(db_, query.c_str());
    s.bind(1, userId);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return R::notFound();
    if (rc != SQLITE_ROW) return sql::failure<StoredCredential>(s, rc);
    StoredCredential c;
    c.user = readUser(s, 0);
    // The user's columns fill 0 to 7, so salt, hash and iteration count follow at 8, 9 and 10.
    c.password = PasswordHash{s.blob(8), s.blob(9), static_cast<int>(s.i64(10))};
    // Everything needed is copied into c by now; the reset ends this read before secretMatches
    // uses the connection.
    s.reset();
    // A login secret is checked first: it costs one hash, the password a slow derivation.
    if (looksLikeSecret(text)) {
        auto match = secretMatches(userId, text);
        // A failed lookup is passed on as it is, so trouble in the store is not mistaken for a
        // secret that didn't match.
        if (!match) return R::failed(match);
        c.secretMatched = *match;
    }
    return c;
}

Result<UserRecord> Store::checkCredential(std::uint32_t userId, const std::string& text, bool secrets) {
    // Without `secrets` an empty text goes in, which fails the length test of looksLikeSecret, so
    // only the password can match.
    auto c = credentialFor(userId, secrets ? text : std::string());
    if (!c) return Result<UserRecord>::failed(c);
    if (c->secretMatched) return c->user;
    if (!verifyPassword(text, c->password)) return Result<UserRecord>::fail(StoreResult::BadPassword);
    return c->user;
}

Status Store::setPassword(std::uint32_t userId, const std::string& password, int iterations) {
    PasswordHash h = hashPassword(password, iterations);
    Statement s(db_, "UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iter = ? WHERE user_id = ?");
    s.bindBlob(1, h.salt).bindBlob(2, h.hash).bind(3, h.iterations).bind(4, userId);
    if (Status st = sql::run(s); !st) return st;
    // The update succeeds even when no row has this id; the count of changed rows tells an unknown
    // user from a stored password. Read it before another statement replaces it.
    return db_->changes() == 1 ? okStatus() : Status::notFound();
}

// --- Room cards ---

Result<int> Store::changeCards(std::uint32_t userId, int delta, const std::string& reason,
                               const std::string& ref) {
    // The balance is read here and written back below as an absolute number. Outside a
    // transaction, a change made in between by another connection would be overwritten.
    Statement get(db_, "SELECT room_cards FROM users WHERE user_id = ?");
    get.bind(1, userId);
    const int rc = get.step();
    if (rc == SQLITE_DONE) return Result<int>::notFound();
    if (rc != SQLITE_ROW) return sql::failure<int>(get, rc);
    // The sum is made in 64 bits, so it cannot overflow before the checks. 5 cards with delta -8
    // give -3 and NotEnoughCards; 2147483647 with delta 1 is Refused.
    const std::int64_t next = get.i64(0) + delta;
    if (next < 0) return Result<int>::fail(StoreResult::NotEnoughCards);
    if (next > INT32_MAX) return Result<int>::fail(StoreResult::Refused, "too many room cards");
    // A delta of 0 reports the current count, with no update and no ledger row.
    if (delta == 0) return static_cast<int>(next);
    Statement set(db_, "UPDATE users SET room_cards = ? WHERE user_id = ?");
    set.bind(1, next).bind(2, userId);
    if (Status st = sql::run(set); !st) return Result<int>::failed(st);
    Statement log(db_,
                  "INSERT INTO card_changes (user_id, delta, balance, reason, ref, at) VALUES (?,?,?,?,?,?)");
    // The ledger keeps the balance after the change: taking 2 from 5 cards stores delta -2 and
    // balance 3.
    log.bind(1, userId).bind(2, delta).bind(3, next).bind(4, reason).bind(5, ref).bind(6, now());
    if (Status st = sql::run(log); !st) return Result<int>::failed(st);
    return static_cast<int>(next);
}

Result<int> Store::addRoomCards(std::uint32_t userId, int delta, const std::string& reason,
                                const std::string& ref) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return Result<int>::failed(tx.begun());
    auto next = changeCards(userId, delta, reason, ref);
    // A refusal such as NotEnoughCards leaves before the commit and reaches the caller with its
    // own status.
    if (!next) return next;
    if (Status st = tx.commit(); !st) return Result<int>::failed(st);
    return next;
}

Result<std::vector<CardChange>> Store::cardChanges(std::uint32_t userId, int limit) {
    std::vector<CardChange> out;
    // Sorted by change_id and not by time, since changes made within the same second have equal
    // time stamps.
    Statement s(
        db_,
        "SELECT change_id, user_id, delta, balance, reason, ref, at FROM card_changes WHERE user_id = ? "
        "ORDER BY change_id DESC LIMIT ?");
    s.bind(1, userId).bind(2, limit);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        CardChange c;
        c.changeId = s.i64(0);
        c.userId = static_cast<std::uint32_t>(s.i64(1));
        c.delta = static_cast<int>(s.i64(2));
        c.balance = static_cast<int>(s.i64(3));
        c.reason = s.text(4);
        c.ref = s.text(5);
        c.at = s.i64(6);
        out.push_back(std::move(c));
    }
    // The loop ends on any code but SQLITE_ROW. Only SQLITE_DONE means the list is complete; after
    // an error the rows read so far are dropped.
    if (rc != SQLITE_DONE) return sql::failure<std::vector<CardChange>>(s, rc);
    return out;
}

}  // namespace store
