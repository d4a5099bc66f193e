// A store that cannot read or cannot get the write lock answers Error with its text, never "no
// such row" and never a wrong password; it works again once the fault is gone. (Read faults
// are injected through an SQLite VFS; the lock is tried on both back ends.)

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "server/store/Store.h"
#include "tests/server_store/FaultyVfs.h"
#include "tests/server_store/StoreFixture.h"

using namespace store;

namespace {

// Holds an SQLite store opened through the fault-injecting VFS, with one user and one open room,
// so that lookups have both a row to find and a row to miss.
class StoreFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/mj-store-fault-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/store.db";
        OpenOptions o;
        o.vfs = test::faultyVfsName();
        o.busyTimeoutMs = 0;
        std::string err;
        db_ = Store::open(path_, o, &err);
        ASSERT_TRUE(db_) << err;
        UserRecord u;
        u.userId = 1;
        u.gameId = 100001;
        u.nickname = "one";
        u.roomCards = 5;
        ASSERT_EQ(db_->createUser(u, "pw1", 10), StoreResult::Ok);
        auto room = db_->createRoom(1, 1, RoomRule{}, 1, [] { return 123456u; });
        ASSERT_EQ(room, StoreResult::Ok);
        roomId_ = room->roomId;
        // User 1 must sit in the room for openRoomOfUser to have an answer when the store is
        // healthy.
        ASSERT_EQ(db_->addMember(roomId_, 1, 0), StoreResult::Ok);
    }
    void TearDown() override {
        // The fault goes off first so that closing the store does real I/O, and the folder is
        // removed only after the store has let go of its files.
        test::setIoFault(false);
        db_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_, path_;
    std::unique_ptr<Store> db_;
    std::int64_t roomId_ = 0;
};

// One row of a table of calls, shared by the read test and the lock test: the same call is made
// with the fault and without it.
struct ReadCase {
    const char* name;
    std::function<StoreResult(Store&, std::string* error)> call;
    StoreResult healthy;  // what the same call answers without the fault
};

// Store calls return Result of different types; this reduces each to its status and error text so
// that they all fit one function signature. The text is overwritten on every call.
template <typename T>
StoreResult outcome(const Result<T>& r, std::string* error) {
    *error = r.error();
    return r.status();
}

TEST_F(StoreFaultTest, AReadThatFailsIsAnErrorWithItsTextNotAMissingRow) {
    // A local copy, since a lambda's plain capture list can name a local variable but not a
    // member.
    const std::int64_t room = roomId_;
    // Calls whose healthy answer is NotFound or BadPassword matter most here: under the fault they
    // must turn into Error too. No match was ever begun, so findMatch is NotFound, while
    // roundsOfMatch still answers Ok.
    const ReadCase cases[] = {
        {"findUser", [](Store& s, std::string* e) { return outcome(s.findUser(1), e); }, StoreResult::Ok},
        {"findUser unknown", [](Store& s, std::string* e) { return outcome(s.findUser(2), e); },
         StoreResult::NotFound},
        {"authenticate", [](Store& s, std::string* e) { return outcome(s.authenticate(1, "pw1"), e); },
         StoreResult::Ok},
        {"authenticate wrong", [](Store& s, std::string* e) { return outcome(s.authenticate(1, "pw2"), e); },
         StoreResult::BadPassword},
        {"findOpenRoom", [](Store& s, std::string* e) { return outcome(s.findOpenRoom(123456), e); },
         StoreResult::Ok},
        {"findOpenRoom unknown", [](Store& s, std::string* e) { return outcome(s.findOpenRoom(654321), e); },
         StoreResult::NotFound},
        {"openRoomOfUser", [](Store& s, std::string* e) { return outcome(s.openRoomOfUser(1), e); },
         StoreResult::Ok},
        {"members", [room](Store& s, std::string* e) { return outcome(s.members(room), e); },
         StoreResult::Ok},
        {"findMatch", [](Store& s, std::string* e) { return outcome(s.findMatch(1), e); },
         StoreResult::NotFound},
        {"roundsOfMatch", [](Store& s, std::string* e) { return outcome(s.roundsOfMatch(1), e); },
         StoreResult::Ok},
        {"matchesOfUser", [](Store& s, std::string* e) { return outcome(s.matchesOfUser(1, 10), e); },
         StoreResult::Ok},
        {"roundOfShareCode", [](Store& s, std::string* e) { return outcome(s.roundOfShareCode("123"), e); },
         StoreResult::NotFound},
        {"schemaVersion", [](Store& s, std::string* e) { return outcome(s.schemaVersion(), e); },
         StoreResult::Ok},
    };
    for (const ReadCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::string error;
        {
            // The fault lasts as long as this object. The inner block ends it, so the call after
            // the block runs on the same open store without it.
            test::IoFault fault;
            EXPECT_EQ(k.call(*db_, &error), StoreResult::Error);
            // SQLite's own message for this failure is "disk I/O error"; finding it shows the
            // cause reached the caller.
            EXPECT_NE(error.find("I/O"), std::string::npos) << error;
            // Shows that the call really hit an injected fault.
            EXPECT_GT(test::faultsInjected(), 0);
        }
        EXPECT_EQ(k.call(*db_, &error), k.healthy) << error;
    }
}

// Another connection holding the write lock: SQLite's BEGIN IMMEDIATE, or PostgreSQL's
// advisory lock the store's transactions take.
class LockHolder {
  public:
    // Takes the lock at once and keeps it by leaving the transaction open. The checks are EXPECT
    // because a fatal ASSERT returns from its function and cannot be used in a constructor.
    explicit LockHolder(const std::string& address) : address_(address) {
        if (backendOf(address) == Backend::Sqlite) {
            EXPECT_EQ(sqlite3_open(address.c_str(), &lite_), SQLITE_OK);
            // IMMEDIATE claims the write lock now; a plain BEGIN would wait until the first write.
            EXPECT_EQ(sqlite3_exec(lite_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            pg_ = PQconnectdb(address.c_str());
            EXPECT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
            // The advisory lock is bound to the transaction, so it lasts until the ROLLBACK in
            // release().
            const std::string sql = "BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kWriteLockKey) + ")";
            PGresult* r = PQexec(pg_, sql.c_str());
            // PQexec returns the result of the last statement in the string, here the SELECT,
            // hence TUPLES_OK and not COMMAND_OK.
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
            PQclear(r);
        }
    }
    // May be called more than once: each handle is nulled after closing, so the destructor finds
    // nothing left to do when a test has already released the lock.
    void release() {
        if (lite_) {
            EXPECT_EQ(sqlite3_exec(lite_, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(lite_);
            lite_ = nullptr;
        }
        if (pg_) {
            PQclear(PQexec(pg_, "ROLLBACK"));
            PQfinish(pg_);
            pg_ = nullptr;
        }
    }
    ~LockHolder() { release(); }
    // What a write that waited in vain says.
    const char* refusal() const { return backendOf(address_) == Backend::Sqlite ? "locked" : "lock timeout"; }

  private:
    std::string address_;
    sqlite3* lite_ = nullptr;
    PGconn* pg_ = nullptr;
};

// Runs on both back ends, unlike the read faults, and uses a store that does not wait for a busy
// lock.
class StoreLockTest : public test::StoreFixture {
  protected:
    void SetUp() override {
        test::StoreFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so this one has
        // to stop by itself.
        if (HasFatalFailure()) return;
        OpenOptions o;
        o.busyTimeoutMs = 0;
        std::string err;
        // Replaces the store the base class opened with one on the same address whose busy timeout
        // is zero, so a blocked write fails without a long wait.
        db_ = Store::open(path_, o, &err);
        ASSERT_TRUE(db_) << err;
        UserRecord u;
        u.userId = 1;
        u.gameId = 100001;
        u.nickname = "one";
        u.roomCards = 5;
        ASSERT_EQ(db_->createUser(u, "pw1", 10), StoreResult::Ok);
        // The room costs 1 of the 5 cards, which leaves the 4 the test expects later.
        auto room = db_->createRoom(1, 1, RoomRule{}, 1, [] { return 123456u; });
        ASSERT_EQ(room, StoreResult::Ok);
        roomId_ = room->roomId;
        ASSERT_EQ(db_->addMember(roomId_, 1, 0), StoreResult::Ok);
    }
    std::int64_t roomId_ = 0;
};

TEST_P(StoreLockTest, AWriteThatCannotGetTheLockFailsAfterTheBusyTimeoutAndChangesNothing) {
    // Taken only after SetUp, whose own writes need the same lock.
    LockHolder other(path_);


    const std::int64_t room = roomId_;
    // The table runs twice, first blocked and then free, and in the second pass the rows run in
    // order on one store. Room number 222222 and user 2 are unused until then, and no room belongs
    // to server 9, yet closing that server's rooms is still Ok.
    const ReadCase writes[] = {
        {"addRoomCards", [](Store& s, std::string* e) { return outcome(s.addRoomCards(1, 3), e); },
         StoreResult::Ok},
        {"createRoom",
         [](Store& s, std::string* e) {
             return outcome(s.createRoom(1, 1, RoomRule{}, 1, [] { return 222222u; }), e);
         },
         StoreResult::Ok},
        {"closeRoom",
         [room](Store& s, std::string* e) { return outcome(s.closeRoom(room, "test", true), e); },
         StoreResult::Ok},
        {"createUser",
         [](Store& s, std::string* e) {
             UserRecord u;
             u.userId = 2;
             u.gameId = 100002;
             u.nickname = "two";
             return outcome(s.createUser(u, "pw2", 10), e);
         },
         StoreResult::Ok},
        {"closeRoomsOfServer",
         [](Store& s, std::string* e) { return outcome(s.closeRoomsOfServer(9, "x"), e); }, StoreResult::Ok},
    };
    for (const ReadCase& k : writes) {
        SCOPED_TRACE(k.name);
        std::string error;
        EXPECT_EQ(k.call(*db_, &error), StoreResult::Error);
        EXPECT_NE(error.find(other.refusal()), std::string::npos) << error;
    }
    // Reads still work beside the writer, and nothing was changed.
    EXPECT_EQ(db_->findUser(1)->roomCards, 4);
    // User 2 is missing and room 123456 is still open, so neither the blocked createUser nor the
    // blocked closeRoom left a trace.
    EXPECT_TRUE(db_->findUser(2).isNotFound());
    EXPECT_TRUE(db_->findOpenRoom(123456));

    // The store that was refused is used again without reopening, so a failed write must not leave
    // it stuck in a transaction.
    other.release();
    for (const ReadCase& k : writes) {
        SCOPED_TRACE(k.name);
        std::string error;
        EXPECT_EQ(k.call(*db_, &error), k.healthy) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreLockTest, test::kBothBackends, test::backendName);

}  // namespace
