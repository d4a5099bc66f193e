// Keeping rooms across a room server's restarts: a hand's round, totals and progress written
// together, and the settling of what a stopped (or killed) server left when it starts again.
// Also the store file's mode, the logon check without its derivation, and the hash workers.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "server/store/HashWorkers.h"
#include "tests/server_store/StoreFixture.h"

namespace store::test {
namespace {

class StoreResume : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        for (std::uint32_t u = 1; u <= 5; ++u) addUser(u, 5);
    }

    struct Room {
        RoomRecord room;
        MatchRecord match;
    };
    // A room of server `server` with four members and, when `begun`, its match.
    Room openRoom(std::uint16_t server = 1, bool begun = true, int hands = 4) {
        Room r;
        RoomRule rule{static_cast<std::uint16_t>(hands), 0, 1, 2, 7, 5};
        auto room = db_->createRoom(1, server, rule, 1, [this] { return 200000u + ++numbers_; });
        EXPECT_EQ(room, StoreResult::Ok);
        r.room = *room;
        for (std::uint16_t c = 1; c < 4; ++c)
            EXPECT_EQ(db_->addMember(r.room.roomId, c + 1, c), StoreResult::Ok);
        if (!begun) return r;
        r.match.roomId = r.room.roomId;
        r.match.roomNumber = r.room.number;
        r.match.gameNumber = "G" + std::to_string(r.room.roomId);
        r.match.ownerId = 1;
        r.match.rule = rule;
        for (int c = 0; c < 4; ++c) r.match.players[c] = {std::uint32_t(c + 1), "p" + std::to_string(c), {}};
        r.match.matchId = db_->beginMatch(r.match).value();
        return r;
    }
    // The hand `roundNo` ended with chair 0 winning `gain`: stored with totals and progress.
    Status endHand(Room& r, int roundNo, int gain, int handsPlayed) {
        RoundRecord round;
        round.matchId = r.match.matchId;
        round.roundNo = roundNo;
        round.winner = 0;
        round.handText = "0,01,";
        round.playRecord = "0,S01,";
        for (int c = 0; c < 4; ++c) round.players[c].userId = std::uint32_t(c + 1);
        r.match.handsPlayed = roundNo;
        r.match.players[0].counters[1] += gain;
        for (int c = 1; c < 4; ++c) r.match.players[c].counters[1] -= gain / 3;
        RoomProgress p;
        p.roomId = r.room.roomId;
        p.handsPlayed = handsPlayed;
        p.banker = 0;
        return db_->saveHand(round, r.match, p).status() == StoreResult::Ok ? okStatus()
                                                                            : Status::error("saveHand");
    }
    Status dealHand(Room& r, int handsPlayed, std::uint16_t banker = 0) {
        RoomProgress p;
        p.roomId = r.room.roomId;
        p.handsPlayed = handsPlayed;
        p.banker = banker;
        p.handRunning = true;
        p.handBanker = banker;
        p.ciTile = 0x15;
        p.handText = "0,01,02,";
        p.playRecord = "0,S05,";
        return db_->saveRoomProgress(p);
    }
    // hands played against stored rounds, for every match of the store
    void expectEveryMatchConsistent() {
        for (std::uint32_t u = 1; u <= 4; ++u) {
            const auto ids = db_->matchesOfUser(u, 50);
            ASSERT_TRUE(ids) << ids;
            for (std::int64_t id : *ids) {
                const auto m = db_->findMatch(id);
                const auto rounds = db_->roundsOfMatch(id);
                ASSERT_TRUE(m) << m;
                ASSERT_TRUE(rounds) << rounds;
                EXPECT_EQ(m->handsPlayed, static_cast<int>(rounds->size())) << "match " << id;
            }
        }
    }
};

TEST_P(StoreResume, CreatingARoomSeatsItsOwnerInTheSameTransaction) {
    auto room = db_->createRoom(1, 1, RoomRule{}, 1, [] { return 123456u; });
    ASSERT_EQ(room, StoreResult::Ok);
    const auto members = db_->members(room->roomId).value();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].userId, 1u);
    EXPECT_EQ(members[0].chair, 0);
    // Without the cards nothing is left behind, not even the member.
    EXPECT_EQ(db_->createRoom(5, 1, RoomRule{}, 99, [] { return 123457u; }), StoreResult::NotEnoughCards);
    EXPECT_TRUE(db_->openRoomOfUser(5).isNotFound());
}

TEST_P(StoreResume, AHandsRoundTotalsAndProgressAreWrittenTogetherOrNotAtAll) {
    Room r = openRoom();
    ASSERT_TRUE(endHand(r, 1, 9, 1));
    auto m = db_->findMatch(r.match.matchId).value();
    EXPECT_EQ(m.handsPlayed, 1);
    EXPECT_EQ(m.players[0].counters[1], 9);
    EXPECT_EQ(m.players[1].counters[1], -3);
    EXPECT_EQ(m.endReason, "");  // still running
    EXPECT_EQ(db_->roomProgress(r.room.roomId)->handsPlayed, 1);

    // Progress for a room that does not exist breaks the transaction: no round either.
    RoundRecord round;
    round.matchId = r.match.matchId;
    round.roundNo = 2;
    RoomProgress bad;
    bad.roomId = 999999;
    MatchRecord totals = r.match;
    totals.handsPlayed = 2;
    EXPECT_EQ(db_->saveHand(round, totals, bad).status(), StoreResult::Error);
    EXPECT_EQ(db_->roundsOfMatch(r.match.matchId)->size(), 1u);
    EXPECT_EQ(db_->findMatch(r.match.matchId)->handsPlayed, 1);
    // Closing the room forgets its progress.
    ASSERT_EQ(db_->closeRoom(r.room.roomId, "x", false), StoreResult::Ok);
    EXPECT_TRUE(db_->roomProgress(r.room.roomId).isNotFound());
}

TEST_P(StoreResume, AStartTakesBackOpenRoomsWithSeatsTotalsAndBanker) {
    Room waiting = openRoom(1, false);
    Room between = openRoom(1);
    ASSERT_TRUE(endHand(between, 1, 9, 1));
    Room elsewhere = openRoom(2);

    const auto rooms = db_->resumeRooms(1, "server stopped").value();
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].room.roomId, waiting.room.roomId);
    EXPECT_EQ(rooms[0].matchId, 0);
    EXPECT_EQ(rooms[0].handsPlayed, 0);
    EXPECT_EQ(rooms[0].seats, (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(rooms[0].users[2].nickname, "玩家3");
    EXPECT_EQ(rooms[1].room.roomId, between.room.roomId);
    EXPECT_EQ(rooms[1].matchId, between.match.matchId);
    EXPECT_EQ(rooms[1].gameNumber, between.match.gameNumber);
    EXPECT_EQ(rooms[1].roundsSaved, 1);
    EXPECT_EQ(rooms[1].handsPlayed, 1);
    EXPECT_EQ(rooms[1].counters[0][1], 9);
    EXPECT_EQ(rooms[1].counters[3][1], -3);
    // Taking back changes nothing: a second start finds the same.
    EXPECT_EQ(db_->resumeRooms(1, "server stopped")->size(), 2u);
    EXPECT_EQ(db_->resumeRooms(2, "server stopped")->size(), 1u);
    expectEveryMatchConsistent();
}

TEST_P(StoreResume, AHandStillRunningIsStoredAsAbortedAndCounted) {
    Room r = openRoom();
    ASSERT_TRUE(endHand(r, 1, 9, 1));
    ASSERT_TRUE(dealHand(r, 1, 0));
    const auto rooms = db_->resumeRooms(1, "server stopped").value();
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].roundsSaved, 2);
    EXPECT_EQ(rooms[0].handsPlayed, 1);  // the cut hand is dealt again
    const auto rounds = db_->roundsOfMatch(r.match.matchId).value();
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_TRUE(rounds[1].aborted);
    EXPECT_EQ(rounds[1].roundNo, 2);
    EXPECT_EQ(rounds[1].winner, 0xFFFF);
    EXPECT_EQ(rounds[1].ciTile, 0x15);
    EXPECT_EQ(rounds[1].handText, "0,01,02,");
    EXPECT_EQ(rounds[1].playRecord, "0,S05,0,M00,");
    EXPECT_EQ(rounds[1].players[3].userId, 4u);
    EXPECT_FALSE(db_->roomProgress(r.room.roomId)->handRunning);
    // Stored once: the next start has nothing more to store.
    EXPECT_EQ(db_->resumeRooms(1, "server stopped")->at(0).roundsSaved, 2);
    expectEveryMatchConsistent();
}

// Every stored match ends up running (and taken back) or ended with a reason.
TEST_P(StoreResume, WhatCannotGoOnIsClosedWithItsMatchEnded) {
    // Ended but its room not closed (the stop came between the two writes).
    Room ended = openRoom();
    ASSERT_TRUE(endHand(ended, 1, 9, 1));
    MatchRecord fin = ended.match;
    fin.endReason = "dissolved by vote";
    ASSERT_EQ(db_->finishMatch(fin), StoreResult::Ok);
    // Every hand played, the match not yet finished.
    Room full = openRoom(1, true, 4);
    for (int h = 1; h <= 4; ++h) ASSERT_TRUE(endHand(full, h, 3, h));
    // Closed by an older server without its match ended.
    Room stale = openRoom();
    ASSERT_EQ(db_->closeRoom(stale.room.roomId, "server restarted", false), StoreResult::Ok);
    // Rounds but no progress: an older server's room.
    Room legacy = openRoom();
    RoundRecord round;
    round.matchId = legacy.match.matchId;
    round.roundNo = 1;
    ASSERT_EQ(db_->saveRound(round), StoreResult::Ok);
    // Nobody left in it, never dealt: the owner's card comes back.
    const int before = cards(1);
    Room empty = openRoom(1, false);
    for (std::uint32_t u = 1; u <= 4; ++u)
        ASSERT_EQ(db_->removeMember(empty.room.roomId, u), StoreResult::Ok);

    EXPECT_TRUE(db_->resumeRooms(1, "server stopped")->empty());
    auto reason = [&](const Room& r) { return db_->findMatch(r.match.matchId)->endReason; };
    EXPECT_EQ(reason(ended), "dissolved by vote");
    EXPECT_EQ(reason(full), kAllHandsPlayed);
    EXPECT_EQ(reason(stale), "server stopped");
    EXPECT_EQ(reason(legacy), "server stopped");
    for (const Room* r : {&ended, &full, &stale, &legacy})
        EXPECT_NE(db_->findMatch(r->match.matchId)->endedAt, 0);
    EXPECT_TRUE(db_->openRoomOfUser(1).isNotFound());
    EXPECT_EQ(cards(1), before);  // the empty room's card back, nothing else
    expectEveryMatchConsistent();
}

TEST(StoreFile, ANewStoreFileIsTheOwnersOnlyWhateverTheUmask) {
    char tmpl[] = "/tmp/mj-store-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const mode_t old = umask(0);
    const std::string path = dir + "/fresh.db";
    std::string err;
    auto s = Store::open(path, &err);
    umask(old);
    ASSERT_TRUE(s) << err;
    ASSERT_EQ(s->createUser(UserRecord{9, 9, "n"}, "pw", 10), StoreResult::Ok);  // writes the WAL
    for (const std::string& f : {path, path + "-wal", path + "-shm"}) {
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    s.reset();
    std::filesystem::remove_all(dir);
}

TEST_P(StoreResume, TheLogonCheckWithoutItsDerivation) {
    auto c = db_->credentialFor(1, "pw");
    ASSERT_EQ(c, StoreResult::Ok);
    EXPECT_FALSE(c->secretMatched);
    EXPECT_TRUE(verifyPassword("pw", c->password));
    EXPECT_FALSE(verifyPassword("px", c->password));
    EXPECT_EQ(c->user.nickname, "玩家1");
    const std::string secret = db_->issueLoginSecret(1, 3600).value();
    EXPECT_TRUE(db_->credentialFor(1, secret)->secretMatched);
    EXPECT_TRUE(db_->credentialFor(77, "pw").isNotFound());
}

TEST(HashWorkers, RunEveryJobTakenAndRefuseAboveTheirQueue) {
    std::atomic<int> ran{0};
    std::atomic<bool> hold{true};
    HashWorkers w(2, 3);
    // Two jobs hold both threads, three wait: the sixth is refused.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(w.post([&] {
            while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        })) << "job "
            << i;
        if (i < 2) {
            for (int k = 0; k < 1000 && w.queued() > 0; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_FALSE(w.post([&] { ++ran; }));
    hold = false;
    w.flush();
    EXPECT_EQ(ran, 5);
    w.stop();
    EXPECT_FALSE(w.post([&] { ++ran; }));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreResume, kBothBackends, backendName);

}  // namespace
}  // namespace store::test
