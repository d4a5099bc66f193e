// Statements on SQLite (prepared once, stepped) and on PostgreSQL (run with their values on the
// first step, rows read from the result).

#include "server/store/Statement.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace store {

namespace {

// Runs one SQL statement on whichever database its Db holds and reports the outcome in SQLite's
// codes either way. On SQLite each call goes to the prepared handle st_. On PostgreSQL the
// constructor only rewrites and classifies the text, the binds collect values in params_, and the
// first step sends everything at once; later steps move row_ through the result held in res_. The
// outcome stays in rc_ until reset(), so running again means reset, bind, step in that order. The
// column readers look at the row the last step reached.
constexpr unsigned kInt8Oid = 20;
constexpr unsigned kByteaOid = 17;

// `?` placeholders as $1, $2, ... (none inside quoted text).
std::string numberedPlaceholders(const char* sql) {
    // The open quote character is the only state of the scan: `a = ? AND b = '?'` becomes `a = $1
    // AND b = '?'`.
    std::string out;
    int n = 0;
    char quote = 0;
    for (const char* p = sql; *p; ++p) {
        const char c = *p;
        if (quote) {
            // A doubled quote closes the literal and reopens it at the next character, so a `?`
            // later in 'it''s ?' still counts as quoted.
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

bool startsWith(const char* sql, const char* word) {
    while (*sql && std::isspace(static_cast<unsigned char>(*sql))) ++sql;
    return strncasecmp(sql, word, std::strlen(word)) == 0;
}

// PostgreSQL's error classes as SQLite's result codes.
int codeOf(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return SQLITE_IOERR;  // no answer from the server
    const std::string s = state;
    if (s == "23503") return SQLITE_CONSTRAINT_FOREIGNKEY;
    if (s == "23505") {
        // SQLite has separate codes for the two kinds of duplicate, PostgreSQL one SQLSTATE, so
        // the constraint's name decides. PostgreSQL ends a primary key's default name in _pkey:
        // users_pkey gives PRIMARYKEY, users_game_id_key gives UNIQUE.
        const char* name = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
        const size_t len = name ? std::strlen(name) : 0;
        return len >= 5 && std::strcmp(name + len - 5, "_pkey") == 0 ? SQLITE_CONSTRAINT_PRIMARYKEY
                                                                      : SQLITE_CONSTRAINT_UNIQUE;
    }
    if (s == "23514") return SQLITE_CONSTRAINT_CHECK;
    if (s == "23502") return SQLITE_CONSTRAINT_NOTNULL;
    // Must follow the exact 23xxx tests, which it would otherwise swallow. The extended codes
    // above carry SQLITE_CONSTRAINT in their low byte, so a caller that masks with 0xff catches
    // them all.
    if (s.rfind("23", 0) == 0) return SQLITE_CONSTRAINT;
    // Lock not available, serialization failure and deadlock: trying again may succeed, which is
    // what SQLITE_BUSY tells the caller.
    if (s == "55P03" || s == "40001" || s == "40P01") return SQLITE_BUSY;
    if (s == "57014") return SQLITE_INTERRUPT;
    if (s.rfind("08", 0) == 0) return SQLITE_IOERR;
    return SQLITE_ERROR;
}

}  // namespace

// A failed prepare on SQLite leaves st_ null: binds then do nothing and step() gives SQLITE_ERROR.
// On PostgreSQL nothing is sent yet, so ok() is true even for bad SQL and the error appears at the
// first step.
Statement::Statement(Db* db, const char* sql) : db_(db) {
    if (db->backend() == Backend::Sqlite) {
        if (sqlite3_prepare_v2(db->sqlite(), sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
        return;
    }
    pgSql_ = numberedPlaceholders(sql);
    insert_ = startsWith(sql, "INSERT");
    // These flags steer the first step: write_ decides whether it opens a transaction of its own,
    // insert_ whether a savepoint surrounds it.
    write_ = insert_ || startsWith(sql, "UPDATE") || startsWith(sql, "DELETE");
}

Statement::~Statement() {
    // Finalising null does nothing, so this line also serves PostgreSQL statements.
    sqlite3_finalize(st_);
    if (res_) PQclear(res_);
}

// Positions count from 1, the vector from 0, so callers check i >= 1 first. Positions skipped stay
// at Param's default, NULL: binding only 3 leaves 1 and 2 NULL.
Statement::Param& Statement::param(int i) {
    if (static_cast<int>(params_.size()) < i) params_.resize(static_cast<size_t>(i));
    return params_[static_cast<size_t>(i - 1)];
}

Statement& Statement::bind(int i, int64_t v) {
    if (db_->backend() == Backend::Sqlite) {
        if (st_) sqlite3_bind_int64(st_, i, v);
    } else if (i >= 1) {
        param(i) = Param{false, false, kInt8Oid, std::to_string(v)};
    }
    return *this;
}

Statement& Statement::bind(int i, const std::string& v) {
    if (db_->backend() == Backend::Sqlite) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before
        // the step.
        if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    } else if (i >= 1) {
        param(i) = Param{false, false, 0, v};
    }
    return *this;
}

Statement& Statement::bindBlob(int i, const std::vector<uint8_t>& v) {
    if (db_->backend() == Backend::Sqlite) {
        if (st_) sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    } else if (i >= 1) {
        // As in SQLite, no bytes at all bind NULL.
        Param p{v.empty(), true, kByteaOid, std::string(v.begin(), v.end())};
        param(i) = std::move(p);
    }
    return *this;
}

int Statement::step() {
    if (db_->backend() == Backend::Sqlite) return st_ ? sqlite3_step(st_) : SQLITE_ERROR;
    return stepPostgres();
}

int Statement::stepPostgres() {
    // Only the first call runs the query. With two rows, row_ goes from -1 to 0 and 1 (SQLITE_ROW
    // twice), then to 2 (SQLITE_DONE). A failure code is returned again on each further call until
    // reset().
    if (!ran_) {
        ran_ = true;
        row_ = -1;
        if (write_ && !db_->inTransaction()) {
            // A write outside a transaction takes the write lock as SQLite's does, so that no
            // transaction sees it land between its reads and its writes.
            if (Status st = db_->begin(); !st) {
                error_ = st.error();
                return rc_ = SQLITE_BUSY;
            }
            rc_ = runPostgres(true);
            if (rc_ == SQLITE_DONE) {
                // The commit can still fail after the statement succeeded, so SQLITE_DONE is kept
                // only once it went through.
                if (Status st = db_->commit(); !st) {
                    error_ = st.error();
                    rc_ = SQLITE_BUSY;
                }
            } else {
                db_->rollback();
            }
        } else {
            rc_ = runPostgres(false);
        }
    }
    if (rc_ != SQLITE_DONE) return rc_;
    ++row_;
    if (res_ && PQresultStatus(res_) == PGRES_TUPLES_OK && row_ < PQntuples(res_)) return SQLITE_ROW;
    return SQLITE_DONE;
}

int Statement::runPostgres(bool ownTransaction) {
    if (res_) {
        PQclear(res_);
        res_ = nullptr;
    }
    error_.clear();
    if (!db_->ensureConnected()) {
        error_ = db_->postgresError();
        return SQLITE_IOERR;
    }
    PGconn* c = db_->postgres();
    // These arrays run parallel to params_ and point into its strings, so params_ must stay
    // unchanged until PQexecParams returns.
    std::vector<const char*> values(params_.size());
    std::vector<int> lengths(params_.size()), formats(params_.size());
    std::vector<Oid> types(params_.size());
    for (size_t i = 0; i < params_.size(); ++i) {
        const Param& p = params_[i];
        values[i] = p.null ? nullptr : p.value.data();
        lengths[i] = static_cast<int>(p.value.size());
        formats[i] = p.binary ? 1 : 0;
        types[i] = p.type;
    }
    // Inside a transaction a failed statement would end it; an insert that may meet a
    // constraint (and be tried again under another number) is fenced by a savepoint.
    const bool fenced = insert_ && db_->inTransaction() && !ownTransaction;
    if (fenced) {
        if (Status st = db_->exec("SAVEPOINT store_insert"); !st) {
            error_ = st.error();
            return SQLITE_ERROR;
        }
    }
    // The final 0 asks for results as text, which is why i64() parses digits and blob() unescapes.
    res_ = PQexecParams(c, pgSql_.c_str(), static_cast<int>(params_.size()), types.data(), values.data(),
                        lengths.data(), formats.data(), 0);
    // A null result counts as a fatal error here, and codeOf() then answers SQLITE_IOERR.
    const ExecStatusType s = PQresultStatus(res_);
    int rc = SQLITE_DONE;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) {
        const char* n = PQcmdTuples(res_);
        if (n && *n) db_->setChanges(std::atoi(n));
    } else {
        rc = codeOf(res_);
        error_ = res_ ? PQresultErrorMessage(res_) : "";
        if (error_.empty()) error_ = db_->postgresError();
        while (!error_.empty() && error_.back() == '\n') error_.pop_back();
        const char* state = res_ ? PQresultErrorField(res_, PG_DIAG_SQLSTATE) : nullptr;
        if (state) error_ += std::string(" (SQLSTATE ") + state + ")";
    }
    // After an error PostgreSQL refuses further commands in the transaction until it is rolled
    // back to the savepoint. The release drops the savepoint in both cases, so repeated inserts
    // don't pile them up.
    if (fenced) db_->exec(rc == SQLITE_DONE ? "RELEASE SAVEPOINT store_insert"
                                            : "ROLLBACK TO SAVEPOINT store_insert; RELEASE SAVEPOINT store_insert");
    return rc;
}

void Statement::reset() {
    if (db_->backend() == Backend::Sqlite) {
        if (st_) {
            sqlite3_reset(st_);
            // sqlite3_reset keeps the bound values; clearing them gives both databases the same
            // state after reset().
            sqlite3_clear_bindings(st_);
        }
        return;
    }
    if (res_) PQclear(res_);
    res_ = nullptr;
    ran_ = false;
    row_ = -1;
    params_.clear();
}

int64_t Statement::i64(int col) const {
    if (db_->backend() == Backend::Sqlite) return sqlite3_column_int64(st_, col);
    // NULL and "no current row" both read as 0; isNull() tells a NULL from a real zero.
    if (!res_ || row_ < 0 || row_ >= PQntuples(res_) || PQgetisnull(res_, row_, col)) return 0;
    const char* v = PQgetvalue(res_, row_, col);
    // A condition as a column (`x IS NOT NULL`) is a boolean in PostgreSQL, 0 or 1 in SQLite.
    if (v[0] == 't' && v[1] == 0) return 1;
    // A false boolean arrives as "f", in which strtoll finds no digits and so gives 0.
    return std::strtoll(v, nullptr, 10);
}

bool Statement::isNull(int col) const {
    if (db_->backend() == Backend::Sqlite) return sqlite3_column_type(st_, col) == SQLITE_NULL;
    // Also true when there is no current row; text() and blob() rely on that before touching the
    // result.
    return !res_ || row_ < 0 || row_ >= PQntuples(res_) || PQgetisnull(res_, row_, col);
}

std::string Statement::text(int col) const {
    if (db_->backend() == Backend::Sqlite) {
        const unsigned char* p = sqlite3_column_text(st_, col);
        // The length is asked for after the text, as SQLite requires, and keeps any zero bytes
        // inside the value.
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, col)) : std::string();
    }
    if (isNull(col)) return {};
    return std::string(PQgetvalue(res_, row_, col), static_cast<size_t>(PQgetlength(res_, row_, col)));
}

std::vector<uint8_t> Statement::blob(int col) const {
    if (db_->backend() == Backend::Sqlite) {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, col));
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(st_, col)) : std::vector<uint8_t>();
    }
    if (isNull(col)) return {};
    size_t n = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res_, row_, col)), &n);
    if (!bytes) return {};
    std::vector<uint8_t> out(bytes, bytes + n);
    // libpq allocated this buffer, so it is released with libpq's own function, after the copy.
    PQfreemem(bytes);
    return out;
}

const char* Statement::error() const {
    // This is the connection's latest error, not this statement's own, so read it before another
    // call on the same connection.
    if (db_->backend() == Backend::Sqlite) return sqlite3_errmsg(db_->sqlite());
    return error_.c_str();
}

std::string Statement::failure(int rc) const {
    if (db_->backend() == Backend::Postgres) return error_ + " (code " + std::to_string(rc) + ")";
    // Without a handle the prepare had failed, so a step's SQLITE_ERROR reads like "cannot
    // prepare: no such table: users (code 1)".
    return std::string(st_ ? sqlite3_errmsg(db_->sqlite())
                           : "cannot prepare: " + std::string(sqlite3_errmsg(db_->sqlite()))) +
           " (code " + std::to_string(rc) + ")";
}

}  // namespace store
