#pragma once
// One connection to the store's database: an SQLite file or a PostgreSQL server, chosen by the
// store address. The store's queries are written once and run on either (see Statement.h);
// this is where the two differ: opening, plain SQL scripts, transactions, row counts.

#include <cstdint>
#include <memory>
#include <string>

#include "server/store/Result.h"

struct sqlite3;
struct pg_conn;

namespace store {

enum class Backend { Sqlite, Postgres };

// "postgresql://..." and "postgres://..." name a PostgreSQL database; anything else is the path
// of an SQLite file.
Backend backendOf(const std::string& address);
// The address with its password (if any) replaced by "***", for logs and error texts.
std::string redactedAddress(const std::string& address);

// The PostgreSQL advisory lock every writing transaction takes first.
constexpr long long kWriteLockKey = 7263540126LL;

class Db {
  public:
    // busyTimeoutMs: how long a write waits for another connection's transaction.
    static std::unique_ptr<Db> openSqlite(const std::string& path, int busyTimeoutMs, const std::string& vfs,
                                          std::string* error);
    static std::unique_ptr<Db> openPostgres(const std::string& address, int busyTimeoutMs, std::string* error);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    Backend backend() const { return backend_; }
    sqlite3* sqlite() const { return lite_; }
    pg_conn* postgres() const { return pg_; }

    // Runs a script of statements without parameters.
    Status exec(const std::string& sql);
    // Rows changed by the last statement that changed rows.
    int changes() const;
    // The id the last insert gave its row.
    Result<std::int64_t> lastInsertId();

    // Transactions for writing: one writer at a time across every connection (SQLite's write
    // lock; on PostgreSQL a database-wide advisory lock taken first, so that a transaction sees
    // everything committed before it and none of them can fail for serialisation).
    Status begin();
    Status commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // PostgreSQL: a connection that broke is opened again before the next statement outside a
    // transaction. False when it stays broken.
    bool ensureConnected();
    void setChanges(int n) { changes_ = n; }
    // The text of the last PostgreSQL error on this connection.
    std::string postgresError() const;

  private:
    Db() = default;
    Status configurePostgres();

    Backend backend_ = Backend::Sqlite;
    sqlite3* lite_ = nullptr;
    pg_conn* pg_ = nullptr;
    int busyTimeoutMs_ = 5000;
    int changes_ = 0;
    bool inTransaction_ = false;
    std::string password_;  // only to keep it out of error texts
};

}  // namespace store
