#pragma once
// A fresh store in a temporary folder with a clock the test moves, users made on demand and
// matches played on paper.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/store/Store.h"

namespace store::test {

class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mj-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/store.db";
        db_ = open();
        ASSERT_TRUE(db_);
    }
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
    std::string dir_, path_;
    std::unique_ptr<Store> db_;
    int matches_ = 0;
    std::uint32_t numbers_ = 0;
};

}  // namespace store::test
