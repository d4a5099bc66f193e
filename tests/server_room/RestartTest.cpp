// A room server that stops (or dies) and starts again on the same store goes on with its rooms:
// the players log on again and find their chairs, the match goes on between two hands with its
// totals and banker, a hand cut by the stop is stored as aborted and dealt again, and whoever
// does not come back runs out his offline countdown. Every stored match is running (and taken
// back) or ended with a reason, and its hands played are its stored rounds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/room/GbkText.h"
#include "server/room/RoomService.h"
#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using gt::act;
using gt::play;
using gt::tile;

class ServerRoomRestart : public RoomFixture {
  protected:
    // Stops the server cleanly (a SIGTERM) and starts it again on the same port and store.
    void restart() {
        const std::uint16_t port = server_->port();
        server_->stop();
        server_.reset();
        server_ = startServer(1, port);
        ASSERT_TRUE(server_);
    }

    // What a server killed now would leave: the store as far as it has been written, copied
    // while the server runs. The server then goes on with the copy, as one started again after
    // the kill would.
    void killAndRestart() {
        server_->sync();
        const std::string copy = dir_ + "/killed.sqlite";
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(storePath_.c_str(), &db), SQLITE_OK);
            const std::string sql = "VACUUM INTO '" + copy + "'";
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        // The old server's goodbye must not reach the copy.
        server_->stop();
        server_.reset();
        storePath_ = copy;
        server_ = startServer(1);
        ASSERT_TRUE(server_);
    }

    // The player's client after a drop: the logon directly, then the table.
    std::unique_ptr<TestClient> comeBack(std::uint32_t user, wire::PrivateUserHead* head = nullptr) {
        auto c = std::make_unique<TestClient>(server_->port());
        c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user, passwordOf(user)));
        const auto h = c->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
        if (head) *head = h;
        c->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
        return c;
    }

    // Everyone back at the table after a restart; each has read his snapshot (the idle scene:
    // the client gets ready by itself from it) up to his room record, returned by chair.
    std::array<wire::TableUserInfo, 4> allComeBack(Table& t) {
        std::array<wire::TableUserInfo, 4> info{};
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "chair " << c);
            wire::PrivateUserHead head;
            t.c[c] = comeBack(kFirstUser + c, &head);
            EXPECT_EQ(head.chairId, c);
            EXPECT_NE(head.tableId, wire::INVALID_CHAIR);
            EXPECT_EQ(head.userStatus, 2);  // seated, nobody ready: no hand on the table
            EXPECT_EQ(
                t[c].expectRecord<wire::SceneConfig>(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION).gameStatus,
                wire::GAME_STATUS_FREE);
            t[c].expectRecord<wire::StatusFree>(wire::MDM_GF_FRAME, wire::SUB_GF_SCENE);
            auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
            EXPECT_TRUE(p);
            if (p) info[c] = decodeAs<wire::TableUserInfo>(*p);
            const auto offline = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO);
            EXPECT_TRUE(offline);
            // Those not back yet are shown offline.
            for (int o = 0; offline && o < 4; ++o)
                EXPECT_EQ(decodeAs<wire::OfflineInfo>(*offline).offline[o], o > c ? 1 : 0) << "chair " << o;
        }
        settle(t);
        return info;
    }

    void readyFromTheIdleScene(Table& t) {
        for (int c = 0; c < 4; ++c)
            t[c].sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
        for (int c = 0; c < 4; ++c) {
            auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_START);
            ASSERT_TRUE(p) << "chair " << c << " got no game start";
            t.start[c] = decodeAs<wire::GameStart>(*p);
        }
    }

    // The one match of the store, its rounds checked against its hands played.
    std::pair<store::MatchRecord, std::vector<store::RoundRecord>> storedMatch() {
        server_->sync();
        auto db = openStore();
        const auto ids = db->matchesOfUser(kFirstUser, 10).value();
        EXPECT_EQ(ids.size(), 1u);
        if (ids.empty()) return {};
        auto m = db->findMatch(ids[0]).value();
        auto rounds = db->roundsOfMatch(ids[0]).value();
        EXPECT_EQ(m.handsPlayed, static_cast<int>(rounds.size()));
        for (size_t i = 0; i < rounds.size(); ++i) EXPECT_EQ(rounds[i].roundNo, static_cast<int>(i) + 1);
        return {m, rounds};
    }
};

TEST_F(ServerRoomRestart, AStopMidHandCutsTheHandAndTheRestartDealsItAgain) {
    deals_.push(gt::buildDeal(gt::pengScript()));
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour();
    step(t, play(0, "7z"));
    settle(t);
    restart();
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(t[c].waitClosed());

    {
        auto [m, rounds] = storedMatch();
        ASSERT_EQ(rounds.size(), 1u);
        EXPECT_TRUE(rounds[0].aborted);
        EXPECT_TRUE(rounds[0].playRecord.ends_with("M00,")) << rounds[0].playRecord;
        EXPECT_NE(rounds[0].playRecord.find(",O37,"), std::string::npos) << rounds[0].playRecord;  // the 7z
        EXPECT_EQ(m.endReason, "");
    }
    EXPECT_EQ(server_->roomCount(), 1u);

    const auto info = allComeBack(t);
    EXPECT_EQ(info[3].roomNumber, t.number);
    EXPECT_EQ(info[3].handsPlayed, 0);  // the cut hand does not count
    readyFromTheIdleScene(t);
    EXPECT_EQ(t.start[0].bankerUser, 0);
    // The replayed hand is a new deal: the banker wins at once this time.
    sendAct(t, act(0, wire::WIK_HU, "5z", true));
    for (int c = 0; c < 4; ++c) {
        const auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        ASSERT_TRUE(p);
        EXPECT_EQ(decodeAs<wire::TableUserInfo>(*p).handsPlayed, 1);
    }
    auto [m, rounds] = storedMatch();
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_FALSE(rounds[1].aborted);
    EXPECT_EQ(rounds[1].winner, 0);
    EXPECT_EQ(m.players[0].counters[1], 15);  // the totals are written with every hand
}

TEST_F(ServerRoomRestart, BetweenHandsTheRestartKeepsTotalsBankerAndTheNextHand) {
    deals_.push(gt::buildDeal(gt::piCiScript(0, 2)));
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(2)));
    Table t = seatFour();
    sendAct(t, play(0, "6z"));
    settle(t);
    sendAct(t, act(2, wire::WIK_HU, "6z", true));
    wire::TableUserInfo before{};
    for (int c = 0; c < 4; ++c) {
        const auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
        ASSERT_TRUE(p);
        if (c == 0) {
            const auto e = decodeAs<wire::GameEndInfo>(*p);
            before.counters = e.counters;
        }
    }
    restart();

    const auto info = allComeBack(t);
    EXPECT_EQ(info[0].handsPlayed, 1);
    EXPECT_EQ(info[0].counters, before.counters);
    EXPECT_GT(static_cast<std::int32_t>(info[0].counters[2][1]), 0);  // chair 2's total after his pi ci
    readyFromTheIdleScene(t);
    EXPECT_EQ(t.start[0].bankerUser, 2);  // the winner deals
    sendAct(t, act(2, wire::WIK_HU, "5z", true));
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));
    auto [m, rounds] = storedMatch();
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_FALSE(rounds[0].aborted);
    EXPECT_FALSE(rounds[1].aborted);
    EXPECT_EQ(rounds[1].banker, 2);
}

// Killed, not stopped: the store holds the running hand's deal, and the server that comes back
// stores it as aborted before it deals it again.
TEST_F(ServerRoomRestart, AKilledServersRunningHandIsStoredAsAbortedWhenItComesBack) {
    deals_.push(gt::buildDeal(gt::pengScript()));
    Table t = seatFour();
    step(t, play(0, "7z"));
    settle(t);
    killAndRestart();
    {
        auto [m, rounds] = storedMatch();
        ASSERT_EQ(rounds.size(), 1u);
        EXPECT_TRUE(rounds[0].aborted);
        EXPECT_EQ(rounds[0].banker, 0);
        EXPECT_EQ(rounds[0].ciTile, tile("9s"));
        EXPECT_FALSE(rounds[0].handText.empty());
        EXPECT_TRUE(rounds[0].playRecord.ends_with("0,M00,")) << rounds[0].playRecord;
        EXPECT_EQ(m.endReason, "");
    }
    const auto info = allComeBack(t);
    EXPECT_EQ(info[0].handsPlayed, 0);
    readyFromTheIdleScene(t);
    EXPECT_EQ(t.start[0].bankerUser, 0);
}

// Whoever does not come back runs out his countdown from the restart on: the match ends with
// its reason, and the stored rounds are its hands played.
TEST_F(ServerRoomRestart, APlayerWhoDoesNotComeBackEndsTheMatchWhenHisCountdownRunsOut) {
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour();
    sendAct(t, act(0, wire::WIK_HU, "5z", true));
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));
    restart();
    for (int c = 0; c < 3; ++c) t.c[c] = comeBack(kFirstUser + c);
    t.c[3].reset();
    std::vector<TestClient*> back = {t.c[0].get(), t.c[1].get(), t.c[2].get()};
    passTime(*server_, clock_, back, std::chrono::seconds(290));
    EXPECT_TRUE(storedMatch().first.endReason.empty());
    passTime(*server_, clock_, back, std::chrono::seconds(15));
    auto [m, rounds] = storedMatch();
    EXPECT_EQ(m.endReason, "offline timeout");
    EXPECT_NE(m.endedAt, 0);
    EXPECT_EQ(rounds.size(), 1u);
    EXPECT_TRUE(openStore()->openRoomOfUser(kFirstUser).isNotFound());
}

// Before the first hand the seats are what is kept: the guests find their chairs, another
// player still joins, and the owner's dissolve still gives his card back.
TEST_F(ServerRoomRestart, BeforeTheFirstHandTheSeatsComeBackAndTheRoomStaysOpenToJoin) {
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    auto guest = logon(kFirstUser + 1);
    EXPECT_EQ(joinRoom(*guest, kFirstUser + 1, number), 1);
    restart();
    wire::PrivateUserHead head;
    owner = comeBack(kFirstUser, &head);
    EXPECT_EQ(head.chairId, 0);
    guest = comeBack(kFirstUser + 1, &head);
    EXPECT_EQ(head.chairId, 1);
    auto third = logon(kFirstUser + 2);
    EXPECT_EQ(joinRoom(*third, kFirstUser + 2, number), 2);
    owner->drain();
    owner->send(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE);
    const auto msg = owner->waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
    ASSERT_TRUE(msg);
    EXPECT_TRUE(gbkHas(decodeAs<wire::SystemMessage>(*msg).text, "房间已经解散"));
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
}

// A first hand cut by a stop leaves the room before its first finished hand, but with the four
// of the stored round: nobody leaves it any more, while the owner may still dissolve it (and gets
// his card back), which ends its match.
TEST_F(ServerRoomRestart, AfterAFirstHandCutByAStopTheSeatsStayTakenAndADissolveEndsTheMatch) {
    deals_.push(gt::buildDeal(gt::pengScript()));
    Table t = seatFour();
    step(t, play(0, "7z"));
    restart();
    allComeBack(t);
    t[2].send(wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME);
    EXPECT_FALSE(t[2].waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE, 200));
    t[0].send(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE);
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE));
    auto [m, rounds] = storedMatch();
    EXPECT_EQ(m.endReason, "dissolved by owner");
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_TRUE(rounds[0].aborted);
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
}

// What the restarted server holds is what was stored: nothing is taken back twice, and a match
// that ended is not taken back at all.
TEST_F(ServerRoomRestart, AnEndedMatchIsNotTakenBackAndRestartsAgainChangeNothing) {
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour();
    sendAct(t, act(0, wire::WIK_HU, "5z", true));
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));
    restart();
    restart();
    EXPECT_EQ(server_->roomCount(), 1u);
    EXPECT_EQ(storedMatch().second.size(), 1u);
    // A vote ends the match; the next start leaves it ended.
    auto info = allComeBack(t);
    EXPECT_EQ(info[0].handsPlayed, 1);
    readyFromTheIdleScene(t);
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_REQ_DISMISS);
    // The votes come on other connections: only once the vote is open do they count.
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO));
    for (int c : {0, 2, 3})
        t[c].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_DISMISS_CONFIRM, wire::DismissConfirmRequest{1});
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));
    restart();
    EXPECT_EQ(server_->roomCount(), 0u);
    auto [m, rounds] = storedMatch();
    EXPECT_EQ(m.endReason, "dissolved by vote");
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_TRUE(rounds[1].aborted);
}

}  // namespace
}  // namespace server::room::test
