#pragma once
// A fresh store with a clock the test moves, users made on demand and matches played on paper.
// Every test runs twice: on an SQLite file in a temporary folder and on a new database of the
// binary's own PostgreSQL cluster.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "server/store/Store.h"
#include "tests/support/PgCluster.h"

namespace store::test {

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}
inline const auto kBothBackends = ::testing::Values(Backend::Sqlite, Backend::Postgres);

// A fresh store address of a back end: an SQLite file in `dir`, or a new PostgreSQL database.
inline std::string freshAddress(Backend backend, const std::string& dir) {
    if (backend == Backend::Sqlite) return dir + "/store.db";
    std::string error;
    mjtest::PgCluster* cluster = mjtest::PgCluster::shared(&error);
    EXPECT_TRUE(cluster) << error;
    if (!cluster) return {};
    const std::string address = cluster->createDatabase(&error);
    EXPECT_FALSE(address.empty()) << error;
    return address;
}

// Whether the text, as it is or in hex, is anywhere in the store: in the SQLite file's bytes,
// or in any row of any table of the PostgreSQL database.
inline bool storeHolds(const std::string& address, const std::string& text) {
    if (backendOf(address) == Backend::Sqlite) {
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(address + suffix, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(text) != std::string::npos) return true;
        }
        return false;
    }
    static const char* hex = "0123456789abcdef";
    std::string asHex;
    for (unsigned char c : text) asHex += {hex[c >> 4], hex[c & 15]};
    PGconn* c = PQconnectdb(address.c_str());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    bool found = false;
    PGresult* tables =
        PQexec(c, "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'");
    for (int i = 0; i < PQntuples(tables) && !found; ++i) {
        const std::string q = std::string("SELECT COUNT(*) FROM \"") + PQgetvalue(tables, i, 0) +
                              "\" t WHERE strpos(t::text, $1) > 0 OR strpos(t::text, $2) > 0";
        const char* values[] = {text.c_str(), asHex.c_str()};
        PGresult* r = PQexecParams(c, q.c_str(), 2, nullptr, values, nullptr, nullptr, 0);
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        if (PQntuples(r) == 1 && std::atoi(PQgetvalue(r, 0, 0)) > 0) found = true;
        PQclear(r);
    }
    PQclear(tables);
    PQfinish(c);
    return found;
}

class StoreFixture : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mj-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = freshAddress(GetParam(), dir_);
        ASSERT_FALSE(path_.empty());
        db_ = open();
        ASSERT_TRUE(db_);
    }
    bool holds(const std::string& text) const { return storeHolds(path_, text); }
    void TearDown() override {
        db_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Another connection to the same file, on the same clock.
    std::unique_ptr<Store> open() {
        OpenOptions o;
        o.now = [clock = clock_] { return clock->load(); };
        std::string err;
        auto s = Store::open(path_, o, &err);
        EXPECT_TRUE(s) << err;
        return s;
    }
    void advance(std::int64_t seconds) { *clock_ += seconds; }
    std::int64_t now() const { return clock_->load(); }

    std::uint32_t addUser(std::uint32_t id, int cards = 0, const std::string& password = "pw") {
        UserRecord u;
        u.userId = id;
        u.gameId = 100000 + id;
        u.nickname = "玩家" + std::to_string(id);
        u.roomCards = cards;
        EXPECT_EQ(db_->createUser(u, password, 10), StoreResult::Ok);
        return id;
    }
    int cards(std::uint32_t user) { return db_->findUser(user).value().roomCards; }

    // A match of four with one round, finished with `reason`; its id.
    std::int64_t playMatch(const std::array<std::uint32_t, 4>& players,
                           const char* reason = kAllHandsPlayed) {
        MatchRecord m;
        m.roomNumber = 100000 + static_cast<std::uint32_t>(++matches_);
        m.gameNumber = "G" + std::to_string(matches_);
        m.ownerId = players[0];
        m.rule = RoomRule{4, 0, 1, 2, 3, 5};
        for (int c = 0; c < 4; ++c) m.players[c] = {players[c], "p" + std::to_string(players[c]), {}};
        auto room = db_->createRoom(players[0], 1, m.rule, 0, [this] { return 100000u + ++numbers_; });
        EXPECT_EQ(room, StoreResult::Ok);
        m.roomId = room ? room->roomId : 0;
        auto id = db_->beginMatch(m);
        EXPECT_EQ(id, StoreResult::Ok);
        m.matchId = id ? *id : 0;
        RoundRecord r;
        r.matchId = m.matchId;
        r.roundNo = 1;
        r.handText = "0,01,";
        r.playRecord = "0,S01,";
        for (int c = 0; c < 4; ++c) r.players[c].userId = players[c];
        EXPECT_EQ(db_->saveRound(r), StoreResult::Ok);
        m.handsPlayed = 1;
        m.endReason = reason;
        EXPECT_EQ(db_->finishMatch(m), StoreResult::Ok);
        return m.matchId;
    }

    std::shared_ptr<std::atomic<std::int64_t>> clock_ =
        std::make_shared<std::atomic<std::int64_t>>(1700000000);
    std::string dir_, path_;  // path_: the store address
    std::unique_ptr<Store> db_;
    int matches_ = 0;
    std::uint32_t numbers_ = 0;
};

}  // namespace store::test
