// The room server on two loop threads: rooms live on the thread their number names, and a
// connection accepted by one thread goes to the thread of the room it creates, joins or comes
// back to. (The whole suite also runs on three threads; these cases make sure the moves happen.)

#include <gtest/gtest.h>

#include <atomic>

#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

class ServerRoomThreads : public RoomFixture {
  protected:
    void SetUp() override {
        threads_ = 2;
        // Rooms numbered 300000, 300001...: even ones on thread 0, odd ones on thread 1.
        auto next = std::make_shared<std::atomic<std::uint32_t>>(300000);
        roomNumbers_ = [next] { return next->fetch_add(1); };
        RoomFixture::SetUp();
    }

    // Logs on, creates or joins, and sends the ready: chairs 0-3 of a table of four users from
    // `first`, in room `number` (0: create).
    Table seatTable(std::uint32_t first) {
        Table t;
        for (int i = 0; i < 4; ++i) t.c[i] = logon(first + i);
        t.number = createRoom(*t.c[0], first);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(joinRoom(*t.c[i], first + i, t.number), i);
        for (int i = 0; i < 4; ++i)
            t.c[i]->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
        for (int i = 0; i < 4; ++i) {
            auto p = t.c[i]->waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_START);
            EXPECT_TRUE(p) << "chair " << i << " got no game start";
        }
        return t;
    }
};

// The banker wins at once (the scripted wall of every room); all four see the hand's end with
// one hand played.
void bankerWins(Table& t) {
    sendAct(t, gt::act(0, wire::WIK_HU, "5z", true));
    for (int c = 0; c < 4; ++c) {
        const auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        ASSERT_TRUE(p) << "chair " << c;
        const auto info = decodeAs<wire::TableUserInfo>(*p);
        EXPECT_EQ(info.roomNumber, t.number);
        EXPECT_EQ(info.handsPlayed, 1);
        EXPECT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO)) << "chair " << c;
    }
}

// The others see the chair go offline or come back: his status, the offline flags, the record.
void expectSeen(Table& t, int chair, bool offline) {
    for (int c = 0; c < 4; ++c) {
        if (c == chair) continue;
        SCOPED_TRACE(testing::Message() << "chair " << c << " watching chair " << chair);
        EXPECT_EQ(t[c].expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS).userStatus,
                  offline ? 6 : 5);
        EXPECT_EQ(t[c].expectRecord<wire::OfflineInfo>(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO).offline[chair],
                  offline ? 1 : 0);
        t[c].expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
    }
}

// Two tables on two threads play their first hands at once; every seat was taken through
// whichever thread accepted its connection (they are accepted by the threads in turn, so some
// of each table's players had to move).
TEST_F(ServerRoomThreads, TablesOnBothThreadsPlayAtOnce) {
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table a = seatTable(kFirstUser);
    Table b = seatTable(kFirstUser + 4);
    EXPECT_EQ(a.number, 300000u);
    EXPECT_EQ(b.number, 300001u);
    EXPECT_EQ(server_->roomsByThread(), (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(server_->sessionCount(), 8u);
    bankerWins(b);
    bankerWins(a);
    server_->sync();
    auto db = openStore();
    for (std::uint32_t u = kFirstUser; u < kFirstUser + 8; ++u) {
        auto room = db->openRoomOfUser(u);
        ASSERT_TRUE(room) << u;
        EXPECT_EQ(room->number, u < kFirstUser + 4 ? 300000u : 300001u);
    }
}

// A player of the room on thread 1 drops and logs on again on a fresh connection: he is back
// in his chair with the table's snapshot, and the others see him return.
TEST_F(ServerRoomThreads, AReturningPlayerIsHandedToTheThreadOfHisRoom) {
    server_->stop();
    auto odd = std::make_shared<std::atomic<std::uint32_t>>(300001);
    roomNumbers_ = [odd] { return odd->fetch_add(2); };
    server_ = startServer(1);
    ASSERT_TRUE(server_);
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatTable(kFirstUser);
    EXPECT_EQ(server_->roomsByThread(), (std::vector<std::size_t>{0, 1}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "return " << round);
        t.c[1].reset();
        expectSeen(t, 1, true);
        // Each return comes on the next connection the server accepts, so on either thread.
        auto back = std::make_unique<TestClient>(server_->port());
        back->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                         wire::makeLogon(kFirstUser + 1, passwordOf(kFirstUser + 1)));
        const auto head = back->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
        EXPECT_EQ(head.chairId, 1);
        EXPECT_EQ(head.userStatus, 5);
        back->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
        EXPECT_EQ(back->expectRecord<wire::SceneConfig>(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION).gameStatus,
                  wire::GAME_STATUS_PLAY);
        t.c[1] = std::move(back);
        expectSeen(t, 1, false);
    }
    bankerWins(t);
    EXPECT_EQ(server_->sessionCount(), 4u);
}

// The newest connection of a user wins wherever the older one is served: a user without a seat
// logged on on both threads keeps only the newer connection, which goes on to create a room on
// the other thread.
TEST_F(ServerRoomThreads, ANewerLogonOnAnotherThreadCutsTheOlderOne) {
    auto first = logon(kFirstUser);
    auto second = logon(kFirstUser);  // accepted by the other thread
    EXPECT_TRUE(first->waitClosed());
    EXPECT_EQ(createRoom(*second, kFirstUser), 300000u);
    auto third = logon(kFirstUser + 1);
    EXPECT_EQ(joinRoom(*third, kFirstUser + 1, 300000), 1);
    server_->reportOnline();
    server_->sync();
    EXPECT_EQ(server_->sessionCount(), 2u);
    EXPECT_EQ(server_->roomsByThread(), (std::vector<std::size_t>{1, 0}));
}

}  // namespace
}  // namespace server::room::test
