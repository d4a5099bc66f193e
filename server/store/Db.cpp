// Opening either database, scripts, transactions and row counts.

#include "server/store/Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace store {

namespace {

// Where a PostgreSQL address keeps its password: the user info of the authority, and a
// "password=" parameter of the query. Each span is [begin, end) of the address.
std::vector<std::pair<size_t, size_t>> passwordSpans(const std::string& a) {
    std::vector<std::pair<size_t, size_t>> out;
    const size_t scheme = a.find("://");
    if (scheme == std::string::npos) return out;
    const size_t start = scheme + 3;
    // npos is the largest size_t, so min picks whichever delimiter exists, and npos is left only
    // when there is neither.
    const size_t end = std::min(a.find('/', start), a.find('?', start));
    const size_t authorityEnd = end == std::string::npos ? a.size() : end;
    // Searches backwards within the authority, so a password that itself contains '@' is covered
    // up to the last one, and an '@' in the query is not mistaken for the separator.
    const size_t at = a.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at != std::string::npos && at >= start && at < authorityEnd) {
        const size_t colon = a.find(':', start);
        if (colon != std::string::npos && colon < at) out.emplace_back(colon + 1, at);
    }
    size_t q = a.find('?', start);
    // q stands on the '?' or '&' before each parameter, which is why the item starts at q + 1. The
    // 9 below is the length of "password=".
    while (q != std::string::npos && q < a.size()) {
        const size_t next = a.find('&', q + 1);
        const size_t itemEnd = next == std::string::npos ? a.size() : next;
        const std::string item = a.substr(q + 1, itemEnd - q - 1);
        if (item.rfind("password=", 0) == 0) out.emplace_back(q + 1 + 9, itemEnd);
        q = next;
    }
    return out;
}

std::string percentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Decodes only a '%' with two characters after it that strtol reads completely as hex:
        // "a%40b" gives "a@b", while "%zz" and a trailing "%4" stay as written.
        if (s[i] == '%' && i + 2 < s.size()) {
            const std::string hex = s.substr(i + 1, 2);
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            if (end && *end == 0) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text is found at every position, so it has to be turned away; this is the
    // case when the address holds no password.
    if (what.empty()) return;
    // Continues after the inserted text, so a replacement that contains the searched text cannot
    // loop for ever.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
}

// Takes the place of libpq's default notice processor, which prints to stderr.
void quietNotices(void*, const char*) {}

}  // namespace

Backend backendOf(const std::string& address) {
    // Only these two prefixes, in lower case, select PostgreSQL; anything else is taken as an
    // SQLite path.
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) return Backend::Postgres;
    return Backend::Sqlite;
}

std::string redactedAddress(const std::string& address) {
    if (backendOf(address) != Backend::Postgres) return address;
    std::string out = address;
    auto spans = passwordSpans(address);
    // Works from the last span to the first, since "***" may differ in length from the password
    // and would shift the offsets of later spans.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) out.replace(it->first, it->second - it->first, "***");
    return out;
}

std::unique_ptr<Db> Db::openSqlite(const std::string& path, int busyTimeoutMs, const std::string& vfs,
                                   std::string* error) {
    std::unique_ptr<Db> db(new Db);
    db->backend_ = Backend::Sqlite;
    db->busyTimeoutMs_ = busyTimeoutMs;
    if (sqlite3_open_v2(path.c_str(), &db->lite_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        vfs.empty() ? nullptr : vfs.c_str()) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message is read from
        // it. Returning then destroys db, whose destructor closes that handle.
        if (error) *error = db->lite_ ? sqlite3_errmsg(db->lite_) : "cannot open store";
        return nullptr;
    }
    // With extended codes, the number that exec puts in its error text names the precise cause,
    // not just the general class.
    sqlite3_extended_result_codes(db->lite_, 1);
    // Several server processes share the file: wait for each other's short transactions.
    sqlite3_busy_timeout(db->lite_, busyTimeoutMs);
    // Follows the busy time-out because switching to WAL may need a lock another process holds.
    // Foreign keys are off by default and set per connection, so every open has to enable them.
    Status st = db->exec("PRAGMA journal_mode=WAL;");
    if (st) st = db->exec("PRAGMA foreign_keys=ON;");
    if (st) st = db->exec("PRAGMA synchronous=NORMAL;");
    if (!st) {
        if (error) *error = st.error();
        return nullptr;
    }
    return db;
}

std::unique_ptr<Db> Db::openPostgres(const std::string& address, int busyTimeoutMs, std::string* error) {
    std::unique_ptr<Db> db(new Db);
    db->backend_ = Backend::Postgres;
    db->busyTimeoutMs_ = busyTimeoutMs;
    // Remembered only so that postgresError can mask it; the connection itself reads the address.
    for (auto [b, e] : passwordSpans(address)) db->password_ = address.substr(b, e - b);
    // The address may set its own connect_timeout: it comes later and wins.
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"10", address.c_str(), nullptr};
    // The final 1 makes libpq expand dbname as a full connection address instead of taking it as a
    // plain database name.
    db->pg_ = PQconnectdbParams(keys, values, 1);
    if (!db->pg_ || PQstatus(db->pg_) != CONNECTION_OK) {
        if (error) *error = db->pg_ ? db->postgresError() : "cannot allocate a connection";
        return nullptr;
    }
    if (Status st = db->configurePostgres(); !st) {
        if (error) *error = st.error();
        return nullptr;
    }
    return db;
}

// These settings belong to the session, so they are applied after the first connect and again
// after each reset in ensureConnected.
Status Db::configurePostgres() {
    PQsetNoticeProcessor(pg_, quietNotices, nullptr);
    if (PQsetClientEncoding(pg_, "UTF8") != 0) return Status::error("cannot use UTF8: " + postgresError());
    // A lock_timeout of 0 would wait for ever; SQLite's busy time-out of 0 fails at once.
    const int ms = busyTimeoutMs_ > 0 ? busyTimeoutMs_ : 1;
    return exec("SET lock_timeout = " + std::to_string(ms) + "; SET client_min_messages = warning;");
}

bool Db::ensureConnected() {
    if (backend_ != Backend::Postgres) return true;
    if (PQstatus(pg_) == CONNECTION_OK) return true;
    // A reset would open a new session without the running transaction, and the remaining
    // statements would then take effect one by one. The caller has to roll back first, which
    // clears the flag.
    if (inTransaction_) return false;
    PQreset(pg_);
    return PQstatus(pg_) == CONNECTION_OK && configurePostgres();
}

std::string Db::postgresError() const {
    std::string text = pg_ ? PQerrorMessage(pg_) : "no connection";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // libpq may quote the password as written in the address or in its decoded form, so both are
    // masked.
    replaceAll(text, password_, "***");
    replaceAll(text, percentDecoded(password_), "***");
    return text;
}

// Either handle may be null, which lets the open functions simply drop a half-opened Db.
Db::~Db() {
    if (lite_) sqlite3_close_v2(lite_);
    if (pg_) PQfinish(pg_);
}

Status Db::exec(const std::string& sql) {
    if (backend_ == Backend::Sqlite) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(lite_, sql.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            std::string text = std::string(msg ? msg : sqlite3_errmsg(lite_)) + " (code " + std::to_string(rc) + ")";
            sqlite3_free(msg);
            return Status::error(std::move(text));
        }
        return okStatus();
    }
    // Reconnects before sending, but a statement that fails because the connection drops is not
    // repeated, as it may already have taken effect.
    if (!ensureConnected()) return Status::error(postgresError());
    PGresult* r = PQexec(pg_, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    Status out = okStatus();
    // PQexec returns the result of the last statement run, and a script may end in a SELECT, so
    // both success codes count. A null result reads as a fatal error.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::string text = r ? PQresultErrorMessage(r) : "";
        if (text.empty()) text = postgresError();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        if (state) text += std::string(" (SQLSTATE ") + state + ")";
        out = Status::error(std::move(text));
    }
    PQclear(r);
    return out;
}

int Db::changes() const {
    if (backend_ == Backend::Sqlite) return sqlite3_changes(lite_);
    return changes_;
}

// Both forms answer for this connection only, so ask right after the insert. lastval() gives the
// latest value any sequence produced in the session, and fails if there was none.
Result<std::int64_t> Db::lastInsertId() {
    if (backend_ == Backend::Sqlite) return static_cast<std::int64_t>(sqlite3_last_insert_rowid(lite_));
    PGresult* r = PQexec(pg_, "SELECT lastval()");
    Result<std::int64_t> out = Result<std::int64_t>::error("no inserted id");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        out = static_cast<std::int64_t>(std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10));
    else
        out = Result<std::int64_t>::error(r ? PQresultErrorMessage(r) : postgresError());
    PQclear(r);
    return out;
}


Status Db::begin() {
    if (backend_ == Backend::Sqlite) {
        char* msg = nullptr;
        // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
        // at the first write halfway through.
        const int rc = sqlite3_exec(lite_, "BEGIN IMMEDIATE;", nullptr, nullptr, &msg);
        Status out = okStatus();
        if (rc == SQLITE_OK)
            inTransaction_ = true;
        else
            out = Status::error(std::string(msg ? msg : sqlite3_errmsg(lite_)) + " (code " + std::to_string(rc) +
                                ", beginning a transaction)");
        sqlite3_free(msg);
        return out;
    }
    // The advisory lock lets one writer in at a time, as BEGIN IMMEDIATE does for SQLite, and
    // PostgreSQL releases it when the transaction ends.
    Status st = exec("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kWriteLockKey) + ")");
    if (!st) {
        // The BEGIN ran but the lock did not come: nothing is held any more after this.
        exec("ROLLBACK");
        return Status::error(st.error() + " (beginning a transaction)");
    }
    inTransaction_ = true;
    return okStatus();
}

Status Db::commit() {
    if (backend_ == Backend::Sqlite) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(lite_, "COMMIT;", nullptr, nullptr, &msg);
        Status out = okStatus();
        // A failed COMMIT, for example on a busy file, can leave the transaction open, so the flag
        // stays set and rollback() can still end it.
        if (rc == SQLITE_OK)
            inTransaction_ = false;
        else
            out = Status::error(std::string(msg ? msg : sqlite3_errmsg(lite_)) + " (code " + std::to_string(rc) +
                                ", committing)");
        sqlite3_free(msg);
        return out;
    }
    // Not sent through exec, which would accept the ROLLBACK answer as success because it looks
    // only at the result status.
    PGresult* r = PQexec(pg_, "COMMIT");
    Status out = okStatus();
    // A transaction that failed part way answers COMMIT with ROLLBACK, not with an error.
    if (PQresultStatus(r) != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(r), "COMMIT") != 0) {
        std::string text = r ? PQresultErrorMessage(r) : "";
        while (!text.empty() && text.back() == '\n') text.pop_back();
        out = Status::error((text.empty() ? std::string("the transaction was rolled back") : text) + " (committing)");
    }
    PQclear(r);
    // Cleared on failure too: the server has ended the transaction or the connection is lost, so a
    // following rollback() has nothing to do.
    inTransaction_ = false;
    return out;
}

void Db::rollback() {
    // Does nothing without an open transaction, so callers may use it on any error path, even
    // after a commit.
    if (!inTransaction_) return;
    if (backend_ == Backend::Sqlite)
        sqlite3_exec(lite_, "ROLLBACK;", nullptr, nullptr, nullptr);
    else
        exec("ROLLBACK");
    // Cleared only after the ROLLBACK: with the flag still set, exec does not reconnect on a lost
    // link just to send it, and the next statement is then free to.
    inTransaction_ = false;
}

}  // namespace store
