// The registry of kinds and room servers, notices, share texts, settings, devices and the
// records as the web service reads them.

#include "tests/server_store/StoreFixture.h"

namespace store::test {
namespace {

using StoreRegistry = StoreFixture;
using StoreContent = StoreFixture;
using StoreHistory = StoreFixture;

// Id and sort number are the same, and the port follows from the id: server 2 gets 7609 + 2 =
// 7611. That lets a test recognise a listed server by its port alone.
GameServerRecord server(std::uint16_t id, std::uint16_t kind = 106) {
    GameServerRecord g;
    g.serverId = id;
    g.kindId = kind;
    g.sortId = id;
    g.name = "房间 " + std::to_string(id);
    g.host = "127.0.0.1";
    g.port = static_cast<std::uint16_t>(7609 + id);
    return g;
}

// Follows server entries through their life: registered, listed, silent for too long, registered
// again and removed. Time passes only through advance() here, and the second argument of servers()
// is the longest silence allowed, in seconds.
TEST_P(StoreRegistry, ServersAnnounceReportGoStaleAndLeave) {
    auto kinds = db_->kinds();
    ASSERT_EQ(kinds, StoreResult::Ok);
    ASSERT_EQ(kinds->size(), 1u);
    EXPECT_EQ((*kinds)[0].kindId, 106);
    ASSERT_EQ(db_->saveKind({200, 2, "别的游戏", ""}), StoreResult::Ok);
    EXPECT_EQ(db_->kinds()->size(), 2u);

    ASSERT_EQ(db_->registerServer(server(2)), StoreResult::Ok);
    ASSERT_EQ(db_->registerServer(server(1)), StoreResult::Ok);
    ASSERT_EQ(db_->registerServer(server(3, 200)), StoreResult::Ok);
    EXPECT_EQ(db_->registerServer(server(4, 999)), StoreResult::Refused);  // no such kind
    auto listed = db_->servers(106, 60).value();
    // Server 3 belongs to kind 200 and server 4 was refused, which leaves two. Server 2 was
    // registered first but is listed after server 1.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].serverId, 1);
    EXPECT_EQ(listed[1].port, 7611);
    // Zero lifts each limit: kind 0 stands for all kinds, age 0 for any length of silence.
    EXPECT_EQ(db_->servers(0, 0)->size(), 3u);

    advance(50);
    // The report renews server 1 at second 50, so at second 70 it has been silent for only 20 s
    // and stays within the limit of 60.
    ASSERT_EQ(db_->reportOnline(1, 17), StoreResult::Ok);
    // A report does not create an entry; a server has to register first.
    EXPECT_EQ(db_->reportOnline(9, 1), StoreResult::NotFound);
    advance(20);  // server 2 has been silent for 70 s
    listed = db_->servers(106, 60).value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].onlineCount, 17u);
    // The silent server is only filtered out by the age limit, its entry is still there.
    EXPECT_EQ(db_->servers(106, 0)->size(), 2u);

    // A restarted server announces itself again under its id.
    GameServerRecord moved = server(2);
    // A different port shows that the second registration replaces the stored values and does not
    // merely renew the time.
    moved.port = 9000;
    ASSERT_EQ(db_->registerServer(moved), StoreResult::Ok);
    EXPECT_EQ(db_->servers(106, 60)->size(), 2u);
    ASSERT_EQ(db_->removeServer(1), StoreResult::Ok);
    listed = db_->servers(106, 0).value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].port, 9000);
}

TEST_P(StoreContent, NoticesShareTextsSettingsAndDevices) {
    EXPECT_TRUE(db_->loginNotice(0, 106).isNotFound());
    ASSERT_EQ(db_->setLoginNotice({0, 106, 1, "今晚维护", ""}), StoreResult::Ok);
    auto notice = db_->loginNotice(0, 106);
    ASSERT_EQ(notice, StoreResult::Ok);
    EXPECT_EQ(notice->showMode, 1);
    EXPECT_EQ(notice->text, "今晚维护");
    // The first key is part of the lookup: a notice stored under 0 is not handed out for 1.
    EXPECT_TRUE(db_->loginNotice(1, 106).isNotFound());

    for (const char* purpose : {"game", "bind", "replay"})
        EXPECT_EQ(db_->shareText(106, purpose), StoreResult::Ok);
    // The stored text has to keep the {code} placeholder, or there is no place to put an invite
    // code.
    EXPECT_NE(db_->shareText(106, "bind")->detail.find("{code}"), std::string::npos);
    EXPECT_TRUE(db_->shareText(107, "game").isNotFound());
    // A text for this kind and purpose exists already, as the loop above showed, so this replaces
    // it.
    ASSERT_EQ(db_->setShareText({106, "game", "T", "D", "I", "U"}), StoreResult::Ok);
    EXPECT_EQ(db_->shareText(106, "game")->url, "U");

    EXPECT_EQ(db_->setting("bind.mode").value(), "1");
    EXPECT_TRUE(db_->setting("no.such").isNotFound());
    ASSERT_EQ(db_->setSetting("bind.mode", "0"), StoreResult::Ok);
    EXPECT_EQ(db_->setting("bind.mode").value(), "0");

    // Devices: one row per machine, the newest ten per user.
    for (int i = 0; i < 12; ++i) {
        DeviceRecord d;
        d.userId = 5;
        d.machine = "m" + std::to_string(i);
        d.phone = "phone";
        ASSERT_EQ(db_->registerDevice(d), StoreResult::Ok);
        // Gives each device its own second; without it the order by last use would not be defined.
        advance(1);
    }
    DeviceRecord again;
    again.userId = 5;
    again.machine = "m0";  // pruned, comes back as the newest
    again.phone = "new phone";
    // The loop left m2 to m11. Adding m0 makes eleven, so m2 drops out and the list runs m0, m11,
    // m10 down to m3.
    ASSERT_EQ(db_->registerDevice(again), StoreResult::Ok);
    auto devices = db_->devicesOf(5);
    ASSERT_EQ(devices, StoreResult::Ok);
    ASSERT_EQ(devices->size(), 10u);
    EXPECT_EQ((*devices)[0].machine, "m0");
    EXPECT_EQ((*devices)[0].phone, "new phone");
    EXPECT_EQ((*devices)[1].machine, "m11");
    EXPECT_EQ((*devices)[9].machine, "m3");  // m1 and m2 were seen longest ago
    // A user without devices gets an empty list, not NotFound.
    EXPECT_TRUE(db_->devicesOf(6)->empty());
}

// Users 2, 3 and 4 play in both matches, user 1 only in the older and user 5 only in the newer, so
// the history sizes below tell whether matches are picked by their players.
TEST_P(StoreHistory, MatchesRoundsAndShareCodesAsTheRecordsPagesReadThem) {
    for (std::uint32_t u = 1; u <= 5; ++u) addUser(u);
    const auto older = playMatch({1, 2, 3, 4});
    advance(60);
    const auto newer = playMatch({2, 3, 4, 5}, "dissolved by vote");
    auto history = db_->matchHistory(2, 10);
    ASSERT_EQ(history, StoreResult::Ok);
    ASSERT_EQ(history->size(), 2u);
    // Newest first, which the 60 seconds between the matches make certain.
    EXPECT_EQ((*history)[0].matchId, newer);
    EXPECT_EQ((*history)[1].matchId, older);
    EXPECT_EQ((*history)[1].players[3].userId, 4u);
    EXPECT_EQ((*history)[1].endReason, kAllHandsPlayed);
    EXPECT_EQ((*history)[0].startedAt, now());
    EXPECT_EQ(db_->matchHistory(1, 10)->size(), 1u);
    // The limit cuts the list; user 2 has two matches.
    EXPECT_EQ(db_->matchHistory(2, 1)->size(), 1u);
    EXPECT_TRUE(db_->matchHistory(77, 10)->empty());
    auto tally = db_->matchTally(2);
    ASSERT_EQ(tally, StoreResult::Ok);
    // The match dissolved by vote counts in the tally like the one played to its end.
    EXPECT_EQ(tally->draws, 2);  // both ended, every total zero
    EXPECT_EQ(tally->wins + tally->losses, 0);

    auto byNumber = db_->findMatchByNumber((*history)[1].gameNumber);
    ASSERT_EQ(byNumber, StoreResult::Ok);
    EXPECT_EQ(byNumber->matchId, older);
    EXPECT_TRUE(db_->findMatchByNumber("G999").isNotFound());

    auto round = db_->findRound(older, 1);
    ASSERT_EQ(round, StoreResult::Ok);
    EXPECT_EQ(round->players[2].userId, 3u);
    EXPECT_FALSE(round->aborted);
    EXPECT_TRUE(db_->findRound(older, 2).isNotFound());
    // A round can be reached by match and number or by its own id, and both ways have to lead to
    // the same match.
    EXPECT_EQ(db_->findRoundById(round->roundId)->matchId, older);

    auto code = db_->shareCodeForRound(round->roundId, 3);
    ASSERT_EQ(code, StoreResult::Ok);
    // A round has one code. User 4 asking for it gets the code user 3 caused to be made, and the
    // round stays recorded as shared by user 3.
    EXPECT_EQ(db_->shareCodeForRound(round->roundId, 4).value(), *code);  // the first sharer stays
    auto shared = db_->sharedRound(*code);
    ASSERT_EQ(shared, StoreResult::Ok);
    EXPECT_EQ(shared->roundId, round->roundId);
    EXPECT_EQ(shared->sharedBy, 3u);

    RoundRecord cut;
    cut.matchId = newer;
    cut.roundNo = 2;
    cut.aborted = true;
    ASSERT_EQ(db_->saveRound(cut), StoreResult::Ok);
    EXPECT_TRUE(db_->findRound(newer, 2)->aborted);
    // Aborted rounds are listed too: round 1 from playMatch and the cut round 2.
    EXPECT_EQ(db_->roundsOfMatch(newer)->size(), 2u);
}

// The three suite names are aliases of one fixture, and each needs its own line here. A new alias
// without one has its tests defined but not run, which newer GoogleTest releases report as a
// failure.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContent, kBothBackends, backendName);
INSTANTIATE_TEST_SUITE_P(Backends, StoreHistory, kBothBackends, backendName);
INSTANTIATE_TEST_SUITE_P(Backends, StoreRegistry, kBothBackends, backendName);

}  // namespace
}  // namespace store::test
