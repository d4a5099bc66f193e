#pragma once
// Helpers shared by the store's source files (not part of its interface).

#include <sqlite3.h>

#include <string>

#include "server/store/Records.h"
#include "server/store/Result.h"
#include "server/store/Statement.h"

namespace store::sql {

// A failed step as a Result: SQLITE_CONSTRAINT becomes `onConstraint` when given, anything else
// is an Error with SQLite's text.
template <typename T>
Result<T> failure(const Statement& s, int rc, StoreResult onConstraint = StoreResult::Error) {
    if ((rc & 0xff) == SQLITE_CONSTRAINT && onConstraint != StoreResult::Error)
        return Result<T>::fail(onConstraint, s.error());
    return Result<T>::error(s.failure(rc));
}

// Runs a statement without rows; Ok on SQLITE_DONE.
inline Status run(Statement& s, StoreResult onConstraint = StoreResult::Error) {
    const int rc = s.exec();
    if (rc == SQLITE_DONE) return okStatus();
    return failure<Done>(s, rc, onConstraint);
}

// Holds a writing transaction (see Db::begin) and rolls it back unless commit() ran. The write
// lock is taken at the start, so a busy store fails before anything is read.
class Transaction {
  public:
    explicit Transaction(Db* db) : db_(db), status_(db->begin()) {}
    ~Transaction() {
        if (status_ && db_->inTransaction()) db_->rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Ok when the transaction is open.
    const Status& begun() const { return status_; }
    Status commit() { return db_->commit(); }

  private:
    Db* db_;
    Status status_;
};

}  // namespace store::sql

namespace store {
// The users columns every user read selects, and the record they make from column `first` on.
extern const char* const kUserColumns;
UserRecord readUser(const Statement& s, int first);
// The rooms columns every room read selects (from column 0), and the record they make.
extern const char* const kRoomColumns;
RoomRecord readRoom(const Statement& s);
// A login secret is 32 lowercase hex digits; nothing else is looked up as one.
bool looksLikeSecret(const std::string& text);
}  // namespace store
