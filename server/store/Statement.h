#pragma once
// A prepared statement with positional binds (`?`), on either database; finalised when it goes
// out of scope. Steps answer with SQLite's result codes on both (SQLITE_ROW, SQLITE_DONE, the
// extended SQLITE_CONSTRAINT_* codes, SQLITE_BUSY), so that the store's code is written once;
// PostgreSQL's errors are mapped onto them by their SQLSTATE.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/Db.h"

struct pg_result;

namespace store {

class Statement {
  public:
    Statement(Db* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return db_->backend() == Backend::Postgres || st_ != nullptr; }
    Statement& bind(int i, int64_t v);
    Statement& bind(int i, const std::string& v);
    Statement& bindBlob(int i, const std::vector<uint8_t>& v);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    bool run() { return step() == SQLITE_DONE; }
    // Runs a statement that returns no rows; the step's code (SQLITE_DONE on success).
    int exec() { return step(); }
    // Ready to run again, with no values bound.
    void reset();
    int64_t i64(int col) const;
    bool isNull(int col) const;
    std::string text(int col) const;
    std::vector<uint8_t> blob(int col) const;
    const char* error() const;
    // The text of a failed step for logs: the database's message and its code.
    std::string failure(int rc) const;

  private:
    struct Param {
        bool null = true;
        bool binary = false;
        unsigned type = 0;  // a PostgreSQL type id; 0: from the context
        std::string value;
    };
    int stepPostgres();
    // ownTransaction: the statement runs alone in a transaction of its own.
    int runPostgres(bool ownTransaction);
    Param& param(int i);

    Db* db_;
    sqlite3_stmt* st_ = nullptr;
    // PostgreSQL: the query with $n placeholders, its values, and its rows once run.
    std::string pgSql_;
    std::vector<Param> params_;
    pg_result* res_ = nullptr;
    bool ran_ = false;
    bool insert_ = false;
    bool write_ = false;
    int rc_ = SQLITE_DONE;
    int row_ = -1;
    std::string error_;
};

}  // namespace store
