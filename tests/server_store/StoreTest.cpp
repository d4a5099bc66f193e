/*
 * Exercises the store's main life cycle on both back ends: users and passwords, rooms paid for in
 * cards, matches with their rounds and share codes, several connections at once, and a background
 * worker. Each fixture test starts from users 1 to 4, of whom only user 1 owns cards, 3 of them,
 * and the expected balances are sums from that start. A match needs a room first; beginMatch then
 * yields the id that its rounds and finishMatch refer to. Tests of persistence drop the store and
 * open the same address again. Address parsing and redaction are tested without the fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "server/store/Store.h"
#include "server/store/StoreWorker.h"
#include "tests/server_store/StoreFixture.h"

using namespace store;

class StoreTest : public test::StoreFixture {
  protected:
    void SetUp() override {
        test::StoreFixture::SetUp();
        // A fatal failure in the base SetUp does not stop this function, and db_ could then be
        // null.
        if (HasFatalFailure()) return;
        for (uint32_t id = 1; id <= 4; ++id) {
            UserRecord u;
            u.userId = id;
            u.gameId = 100000 + id;
            u.nickname = "玩家" + std::to_string(id);
            u.roomCards = id == 1 ? 3 : 0;
            ASSERT_EQ(db_->createUser(u, "pw" + std::to_string(id), 10), StoreResult::Ok);
        }
    }
    RoomRule rule() const { return RoomRule{4, 0, 1, 1, 2, 2}; }
};

TEST_P(StoreTest, ReopenKeepsDataAndSchemaVersion) {
    const int v = db_->schemaVersion().value();
    EXPECT_GE(v, 1);
    // Closed before reopening, so what is read afterwards comes from the stored data and not from
    // the old object. The version has to stay the same: opening an existing store must not change
    // it.
    db_.reset();
    std::string err;
    db_ = Store::open(path_, &err);
    ASSERT_TRUE(db_);
    EXPECT_EQ(db_->schemaVersion().value(), v);
    EXPECT_EQ(db_->findUser(2)->nickname, "玩家2");
}

TEST_P(StoreTest, PasswordsAreHashedAndChecked) {
    auto u = db_->authenticate(1, "pw1");
    ASSERT_EQ(u, StoreResult::Ok);
    EXPECT_EQ(u->gameId, 100001u);
    EXPECT_EQ(db_->authenticate(1, "pw2"), StoreResult::BadPassword);
    EXPECT_EQ(db_->authenticate(1, ""), StoreResult::BadPassword);
    // Unlike a wrong password, an unknown user id is reported as NotFound.
    EXPECT_EQ(db_->authenticate(99, "pw1"), StoreResult::NotFound);
    // Nothing in the file spells the password.
    db_.reset();
    EXPECT_FALSE(holds("pw1"));
}

TEST_P(StoreTest, DuplicateUserIsAConflict) {
    // The id 1 is already taken although game id 5 is free, so one clash is enough for a Conflict.
    UserRecord u;
    u.userId = 1;
    u.gameId = 5;
    u.nickname = "x";
    EXPECT_EQ(db_->createUser(u, "p", 10), StoreResult::Conflict);
}

// Charging the owner and creating the room succeed or fail together. The first room takes 2 of 3
// cards; the second needs 2 with 1 left, so it takes nothing and leaves no room 222222 behind.
TEST_P(StoreTest, CreatingARoomTakesCardsAtomically) {
    auto r = db_->createRoom(1, 1, rule(), 2, [] { return 123456u; });
    ASSERT_EQ(r, StoreResult::Ok);
    EXPECT_EQ(cards(1), 1);
    EXPECT_EQ(r->number, 123456u);
    EXPECT_EQ(db_->createRoom(1, 1, rule(), 2, [] { return 222222u; }), StoreResult::NotEnoughCards);
    EXPECT_EQ(cards(1), 1);
    EXPECT_TRUE(db_->findOpenRoom(222222).isNotFound());
    // A missing owner is NotFound, not NotEnoughCards.
    EXPECT_EQ(db_->createRoom(77, 1, rule(), 1, [] { return 333333u; }), StoreResult::NotFound);
}

TEST_P(StoreTest, RoomNumbersAreUniqueAmongOpenRooms) {
    db_->addRoomCards(1, 10);
    // Room a takes the first 111111. Room b is offered 111111 twice more, both times in use, and
    // then gets 222222. The index is capped, so any further pick would repeat the last number.
    std::vector<uint32_t> picks = {111111, 111111, 111111, 222222};
    size_t i = 0;
    auto pick = [&] { return picks[std::min(i++, picks.size() - 1)]; };
    auto a = db_->createRoom(1, 1, rule(), 1, pick);
    auto b = db_->createRoom(1, 2, rule(), 1, pick);
    ASSERT_EQ(a, StoreResult::Ok);
    ASSERT_EQ(b, StoreResult::Ok);
    EXPECT_EQ(a->number, 111111u);
    EXPECT_EQ(b->number, 222222u);
    EXPECT_EQ(db_->findOpenRoom(222222)->serverId, 2);
    // A closed room's number may be used again.
    ASSERT_EQ(db_->closeRoom(a->roomId, "test", false), StoreResult::Ok);
    // The picker can offer only 111111, so success proves that closing room a freed the number.
    // The new room still has its own id.
    auto c = db_->createRoom(1, 1, rule(), 1, [] { return 111111u; });
    ASSERT_EQ(c, StoreResult::Ok);
    EXPECT_NE(c->roomId, a->roomId);
}

// The balance goes 3 - 2 = 1, then back to 3 with the refund. The second close also answers Ok but
// pays nothing more, so closing can be repeated without handing out cards.
TEST_P(StoreTest, DissolveBeforeFirstHandRefundsOnce) {
    auto created = db_->createRoom(1, 1, rule(), 2, [] { return 654321u; });
    ASSERT_EQ(created, StoreResult::Ok);
    const RoomRecord r = *created;
    ASSERT_EQ(db_->addMember(r.roomId, 1, 0), StoreResult::Ok);
    ASSERT_EQ(db_->addMember(r.roomId, 2, 1), StoreResult::Ok);
    EXPECT_EQ(db_->openRoomOfUser(2)->number, 654321u);
    EXPECT_EQ(db_->members(r.roomId)->size(), 2u);
    EXPECT_EQ(db_->closeRoom(r.roomId, "dissolved", true), StoreResult::Ok);
    EXPECT_EQ(cards(1), 3);
    EXPECT_EQ(db_->closeRoom(r.roomId, "dissolved", true), StoreResult::Ok);
    EXPECT_EQ(cards(1), 3);
    // Closing also releases the members: user 2 no longer counts as being in a room.
    EXPECT_TRUE(db_->openRoomOfUser(2).isNotFound());
    EXPECT_TRUE(db_->findOpenRoom(654321).isNotFound());
}

// User 1 holds 3 + 10 = 13 cards and pays 2 for each of three rooms, leaving 7. Server 1 has two
// of the rooms and both are closed, but only the one without a played round returns its 2 cards,
// giving 9. Server 2's room stays open.
TEST_P(StoreTest, RestartClosesRoomsAndRefundsOnlyUnplayedOnes) {
    db_->addRoomCards(1, 10);
    ASSERT_EQ(db_->createRoom(1, 1, rule(), 2, [] { return 111111u; }), StoreResult::Ok);
    auto played = db_->createRoom(1, 1, rule(), 2, [] { return 222222u; });
    ASSERT_EQ(played, StoreResult::Ok);
    ASSERT_EQ(db_->createRoom(1, 2, rule(), 2, [] { return 333333u; }), StoreResult::Ok);
    // A match with one saved round on room 222222 is what sets it apart from the unplayed room.
    MatchRecord m;
    m.roomId = played->roomId;
    m.roomNumber = played->number;
    m.gameNumber = "G-played";
    m.ownerId = 1;
    auto matchId = db_->beginMatch(m);
    ASSERT_EQ(matchId, StoreResult::Ok);
    m.matchId = *matchId;
    RoundRecord r;
    r.matchId = m.matchId;
    r.roundNo = 1;
    ASSERT_EQ(db_->saveRound(r), StoreResult::Ok);
    EXPECT_EQ(cards(1), 13 - 6);
    EXPECT_EQ(db_->closeRoomsOfServer(1, "server restarted").value(), 2);
    EXPECT_EQ(cards(1), 13 - 6 + 2);  // only the unplayed room of server 1
    EXPECT_TRUE(db_->findOpenRoom(111111).isNotFound());
    EXPECT_TRUE(db_->findOpenRoom(222222).isNotFound());
    EXPECT_TRUE(db_->findOpenRoom(333333));
}

TEST_P(StoreTest, RoundsAndMatchTotalsRoundTrip) {
    auto room = db_->createRoom(1, 1, rule(), 1, [] { return 100200u; });
    ASSERT_EQ(room, StoreResult::Ok);
    MatchRecord m;
    m.roomId = room->roomId;
    m.roomNumber = room->number;
    m.gameNumber = "G-1";
    m.ownerId = 1;
    m.rule = rule();
    // Seat c holds user c + 1, so seat 2 is user 3 and seat 0 is user 1; the checks below depend
    // on this.
    for (int c = 0; c < 4; ++c) m.players[c] = {uint32_t(c + 1), "p" + std::to_string(c), {}};
    auto matchId = db_->beginMatch(m);
    ASSERT_EQ(matchId, StoreResult::Ok);
    m.matchId = *matchId;
    RoundRecord r;
    r.matchId = m.matchId;
    r.roundNo = 1;
    r.winner = 2;
    r.winKind = 0x1000;
    r.winTile = 0x15;
    r.ciTile = 0x15;
    r.handText = "0,01,02,";
    r.playRecord = "0,S11,";
    // Only seats 2 and 0 are filled, with scores 6 and -2. The other two keep their defaults, and
    // the round is still accepted.
    r.players[2] = {3, 6, 0, 0, 6};
    r.players[0] = {1, -2, 0, 0, -2};
    auto saved = db_->saveRound(r);
    ASSERT_EQ(saved, StoreResult::Ok);
    const int64_t rid = *saved;
    EXPECT_EQ(db_->saveRound(r), StoreResult::Conflict);  // the same round twice is refused
    m.handsPlayed = 1;
    m.endReason = "finished";
    // Match totals are written by finishMatch from this record. Position 1 of seat 2 and position
    // 6 of seat 0 are read back to show that the order of the counters and of the seats survives.
    m.players[2].counters = {0, 6, 0, 0, 1, 0, 0};
    m.players[0].counters = {0, -2, 0, 0, 0, 0, 1};
    ASSERT_EQ(db_->finishMatch(m), StoreResult::Ok);

    auto got = db_->findMatch(m.matchId);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->handsPlayed, 1);
    EXPECT_EQ(got->players[2].counters[1], 6);
    EXPECT_EQ(got->players[0].counters[6], 1);
    auto rounds = db_->roundsOfMatch(m.matchId).value();
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].playRecord, "0,S11,");
    EXPECT_EQ(rounds[0].players[0].score, -2);
    // User 3 sat in seat 2, so the match is found through a player who does not own the room.
    EXPECT_EQ(db_->matchesOfUser(3, 10).value(), std::vector<int64_t>{m.matchId});

    auto code = db_->shareCodeForRound(rid);
    ASSERT_EQ(code, StoreResult::Ok);
    EXPECT_LE(code->size(), 12u);
    EXPECT_EQ(code->find_first_not_of("0123456789"), std::string::npos);
    // Asking again for the same round returns the code it already has, so a code once handed out
    // stays valid.
    EXPECT_EQ(db_->shareCodeForRound(rid).value(), *code);
    EXPECT_EQ(db_->roundOfShareCode(*code).value(), rid);
    EXPECT_TRUE(db_->roundOfShareCode("000").isNotFound());
    EXPECT_TRUE(db_->shareCodeForRound(rid + 1000).isNotFound());
}

TEST_P(StoreTest, TwoConnectionsShareOneFile) {
    std::string err;
    auto other = Store::open(path_, &err);
    ASSERT_TRUE(other) << err;
    ASSERT_EQ(db_->createRoom(1, 1, rule(), 1, [] { return 424242u; }), StoreResult::Ok);
    auto seen = other->findOpenRoom(424242);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->serverId, 1);
    // The picker knows only 424242, which the other connection already has open. createRoom has to
    // give up with Error and not retry for ever.
    EXPECT_EQ(other->createRoom(1, 2, rule(), 1, [] { return 424242u; }), StoreResult::Error);
    // One card of 3 was spent on the room that succeeded, which leaves 2.
    EXPECT_EQ(cards(1), 2);  // the failed attempt gave its card back
}

TEST_P(StoreTest, WorkerRunsEveryPostedJobBeforeStopping) {
    // The fixture's store is closed because the worker is given a store of its own.
    db_.reset();
    std::string err;
    auto worker = std::make_unique<StoreWorker>(Store::open(path_, &err));
    std::atomic<int> done{0};
    for (int i = 0; i < 50; ++i)
        worker->post([&done](Store& s) {
            s.addRoomCards(2, 1);
            ++done;
        });
    // stop() returns only after the queued jobs have run, so the count can be checked right away.
    // A post after it returns false.
    worker->stop();
    EXPECT_EQ(done.load(), 50);
    EXPECT_FALSE(worker->post([](Store&) {}));
    worker.reset();
    db_ = Store::open(path_, &err);
    // The counter shows only that the jobs ran; the balance, read through a new store, shows that
    // each of the 50 writes took effect.
    EXPECT_EQ(cards(2), 50);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, test::kBothBackends, test::backendName);

// The address picks the back end, and its password never shows in what is logged or returned.
TEST(StoreAddress, ThePasswordStaysOutOfLogsAndErrors) {
    struct Case {
        const char* address;
        Backend backend;
        const char* redacted;
    };
    // The user name stays visible. A password is masked both before the @ and as a query
    // parameter, and an address without one comes back unchanged.
    const Case cases[] = {
        {"/var/lib/mj/s.db", Backend::Sqlite, "/var/lib/mj/s.db"},
        {"postgresql://mj@db:5432/mj", Backend::Postgres, "postgresql://mj@db:5432/mj"},
        {"postgresql://mj:s3cret@db/mj", Backend::Postgres, "postgresql://mj:***@db/mj"},
        {"postgres://mj:s3cret@db/mj?sslmode=require&password=other", Backend::Postgres,
         "postgres://mj:***@db/mj?sslmode=require&password=***"},
        {"postgresql:///mj?host=/run/pg&password=s3cret", Backend::Postgres, "postgresql:///mj?host=/run/pg&password=***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(backendOf(c.address), c.backend);
        EXPECT_EQ(redactedAddress(c.address), c.redacted);
    }
    // libpq quotes a malformed address back in its error; the password is cut out of it.
    for (const char* bad : {"postgresql://mj:s3cr%zzet@/mj?host=/nonexistent", "postgresql://mj:s3cret@/mj?host=/nonexistent"}) {
        // The trace uses the redacted form too, so the test's own output does not print the
        // password.
        SCOPED_TRACE(redactedAddress(bad));
        std::string err;
        EXPECT_FALSE(Store::open(bad, &err));
        EXPECT_FALSE(err.empty());
        // Both passwords begin with s3cr, so this one search covers the malformed address and the
        // well-formed one whose host cannot be reached.
        EXPECT_EQ(err.find("s3cr"), std::string::npos) << err;
    }
}

// Servers creating rooms at once on their own connections: every open room has its own
// number, and each room took exactly its card.
TEST_P(StoreTest, RoomsCreatedAtOnceByFourServersGetDistinctNumbers) {
    // Four servers creating six rooms each makes 24 rooms at one card, which 40 cards cover, so no
    // attempt should fail for want of cards.
    ASSERT_EQ(db_->addRoomCards(2, 40), StoreResult::Ok);
    std::vector<std::unique_ptr<Store>> servers;
    for (int i = 0; i < 4; ++i) {
        servers.push_back(open());
        ASSERT_TRUE(servers.back());
    }
    std::atomic<int> created{0}, failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop changes it while the threads are already
        // running.
        threads.emplace_back([&, i] {
            // Fixed seeds make each thread's sequence of picks repeatable, though not the way the
            // threads interleave. With 40 numbers and 24 rooms at least 16 stay free, so a creator
            // that keeps picking can find one.
            std::mt19937 pick(static_cast<unsigned>(i + 1));
            for (int k = 0; k < 6; ++k) {
                // Few numbers for many rooms: the servers keep meeting each other's.
                auto r = servers[static_cast<size_t>(i)]->createRoom(
                    2, static_cast<std::uint16_t>(i + 1), rule(), 1, [&pick] { return 200000u + pick() % 40; });
                (r ? created : failed)++;
            }
        });
    }
    // Every thread has to finish before the counters and the rooms are read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(created.load(), 24);
    std::set<std::uint32_t> numbers;
    // Looks up each possible number once. Finding 24 open rooms under 24 different numbers means
    // that no two share one.
    for (std::uint32_t n = 200000; n < 200040; ++n)
        if (db_->findOpenRoom(n)) numbers.insert(n);
    EXPECT_EQ(numbers.size(), 24u);
    // 40 - 24 = 16: retries after a taken number cost nothing extra.
    EXPECT_EQ(cards(2), 40 - 24);
}
