#pragma once
// A prepared SQLite statement with positional binds; finalised when it goes out of scope.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace store {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return st_ != nullptr; }
    Statement& bind(int i, int64_t v) {
        if (st_) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const std::vector<uint8_t>& v) {
        if (st_) sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }
    // Runs a statement that returns no rows; the step's code (SQLITE_DONE on success).
    int exec() { return step(); }
    void reset() {
        if (st_) {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
    }
    int64_t i64(int col) const { return sqlite3_column_int64(st_, col); }
    bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    std::string text(int col) const {
        const unsigned char* p = sqlite3_column_text(st_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, col))
                 : std::string();
    }
    std::vector<uint8_t> blob(int col) const {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, col));
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(st_, col)) : std::vector<uint8_t>();
    }
    const char* error() const { return sqlite3_errmsg(db_); }
    // The text of a failed step for logs: SQLite's message and its code.
    std::string failure(int rc) const {
        return std::string(st_ ? sqlite3_errmsg(db_)
                               : "cannot prepare: " + std::string(sqlite3_errmsg(db_))) +
               " (code " + std::to_string(rc) + ")";
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace store
