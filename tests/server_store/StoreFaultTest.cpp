// A store that cannot read or cannot get the write lock answers Error with its text, never "no
// such row" and never a wrong password; it works again once the fault is gone.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "server/store/Store.h"
#include "tests/server_store/FaultyVfs.h"

using namespace store;

namespace {

class StoreFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
        ASSERT_EQ(db_->addMember(roomId_, 1, 0), StoreResult::Ok);
    }
    void TearDown() override {
        test::setIoFault(false);
        db_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_, path_;
    std::unique_ptr<Store> db_;
    std::int64_t roomId_ = 0;
};

struct ReadCase {
    const char* name;
    std::function<StoreResult(Store&, std::string* error)> call;
    StoreResult healthy;  // what the same call answers without the fault
};

template <typename T>
StoreResult outcome(const Result<T>& r, std::string* error) {
    *error = r.error();
    return r.status();
}

TEST_F(StoreFaultTest, AReadThatFailsIsAnErrorWithItsTextNotAMissingRow) {
    const std::int64_t room = roomId_;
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
            test::IoFault fault;
            EXPECT_EQ(k.call(*db_, &error), StoreResult::Error);
            EXPECT_NE(error.find("I/O"), std::string::npos) << error;
            EXPECT_GT(test::faultsInjected(), 0);
        }
        EXPECT_EQ(k.call(*db_, &error), k.healthy) << error;
    }
}

TEST_F(StoreFaultTest, AWriteThatCannotGetTheLockFailsAfterTheBusyTimeoutAndChangesNothing) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    const std::int64_t room = roomId_;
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
        EXPECT_NE(error.find("locked"), std::string::npos) << error;
    }
    // Reads still work beside the writer (WAL), and nothing was changed.
    EXPECT_EQ(db_->findUser(1)->roomCards, 4);
    EXPECT_TRUE(db_->findUser(2).isNotFound());
    EXPECT_TRUE(db_->findOpenRoom(123456));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (const ReadCase& k : writes) {
        SCOPED_TRACE(k.name);
        std::string error;
        EXPECT_EQ(k.call(*db_, &error), k.healthy) << error;
    }
}

}  // namespace
