// Dropped connections: the offline marks and countdown, returning into a running hand (play
// scene) or between hands (end scene), and the room dissolved when the countdown runs out.

#include <gtest/gtest.h>

#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using gt::act;
using gt::play;
using gt::tile;

using ServerRoomOffline = RoomFixture;

// The others see the chair go offline with the countdown, and back again.
void expectOffline(Table& t, int chair, bool offline) {
    // Checks each watcher, leaving out the dropped chair, whose client may be null at that moment.
    // Each one must read three records in this order: the user's status, the offline flags, then
    // the room record with the countdown.
    for (int c = 0; c < 4; ++c) {
        if (c == chair) continue;
        SCOPED_TRACE(testing::Message() << "chair " << c << " watching chair " << chair);
        const auto st = t[c].expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
        EXPECT_EQ(st.userId, kFirstUser + chair);
        EXPECT_EQ(st.chairId, chair);
        EXPECT_EQ(st.userStatus, offline ? 6 : 5);
        // The whole array is compared, so a mark on a wrong chair fails too: chair 2 dropping must
        // give {0, 0, 1, 0}, and his return all zeros.
        std::array<std::uint8_t, 4> flags{};
        flags[chair] = offline ? 1 : 0;
        EXPECT_EQ(t[c].expectRecord<wire::OfflineInfo>(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO).offline,
                  flags);
        const auto info =
            t[c].expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        // The full 300 seconds are shown at the moment of the drop, and 0 once the player is back.
        EXPECT_EQ(info.countdown, offline ? 300u : 0u);
    }
}

// Logs a user back on the way the client returns: the logon first, no get-room.
std::unique_ptr<TestClient> comeBack(RoomServer& server, std::uint32_t user, wire::PrivateUserHead* head) {
    // Fills *head, which must not be null, from the user record that answers the logon. The scene
    // and what follows it stay unread for the caller to check.
    auto c = std::make_unique<TestClient>(server.port());
    c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user, passwordOf(user)));
    *head = c->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
    c->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
    return c;
}

// The deal must be queued before seatFour, because that returns only once the hand has started.
// Chair 2 drops while his claim on the 7z is open, so the scene has to carry both the table and
// his offer.
TEST_F(ServerRoomOffline, AReturningPlayerGetsThePlaySceneOfTheRunningHand) {
    deals_.push(gt::buildDeal(gt::pengScript()));
    Table t = seatFour();
    step(t, play(0, "7z"));
    settle(t);  // chair 2 holds a peng offer

    // Destroying the client drops the connection. From here t.c[2] is null until comeBack fills
    // it, and expectOffline does not touch it.
    t.c[2].reset();
    expectOffline(t, 2, true);

    wire::PrivateUserHead head;
    t.c[2] = comeBack(*server_, kFirstUser + 2, &head);
    EXPECT_EQ(head.chairId, 2);
    // A player returning into a running hand is at once playing (5) again; between hands the same
    // logon gives 2.
    EXPECT_EQ(head.userStatus, 5);
    TestClient& back = t[2];
    EXPECT_EQ(back.expectRecord<wire::SceneConfig>(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION).gameStatus,
              wire::GAME_STATUS_PLAY);
    const auto scene = back.expectRecord<wire::StatusPlay>(wire::MDM_GF_FRAME, wire::SUB_GF_SCENE);
    EXPECT_EQ(scene.bankerUser, 0);
    EXPECT_EQ(scene.currentUser, wire::INVALID_CHAIR);  // the played tile waits for claims
    EXPECT_EQ(scene.actionMask, wire::WIK_PENG);
    EXPECT_EQ(scene.actionCard, tile("7z"));
    EXPECT_EQ(scene.leftCardCount, 82 + 1);  // the client shows one less
    EXPECT_EQ(scene.outCardUser, 0);
    EXPECT_EQ(scene.outCardData, tile("7z"));
    EXPECT_EQ(scene.discardCount, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(scene.discardCard[0][0], tile("7z"));
    // Chair 0 has already put down the 7z and nobody has claimed it yet, so all four hands stand
    // at 13.
    EXPECT_EQ(scene.cardCount, (std::array<std::uint8_t, 4>{13, 13, 13, 13}));
    // The record has room for 14 tiles. The 13 copied here leave the last place 0, and the two 7z
    // among them are what makes the peng possible.
    std::array<std::uint8_t, 14> hand{};
    const auto mine = gt::tiles("369m147p258s567z7z");
    std::copy(mine.begin(), mine.end(), hand.begin());
    EXPECT_EQ(scene.cardData[2], hand);
    // The other hands come as zeros: the returning player learns how many tiles they hold, not
    // which.
    for (int c : {0, 1, 3}) EXPECT_EQ(scene.cardData[c], (std::array<std::uint8_t, 14>{})) << "chair " << c;
    EXPECT_EQ(scene.sendCardData, 0);
    EXPECT_EQ(scene.ciCard, tile("9s"));
    EXPECT_EQ(scene.weaveCount, (std::array<std::uint8_t, 4>{}));
    // After the scene come the other three players in chair order, each with a user record and a
    // status.
    for (int c : {0, 1, 3}) {
        EXPECT_EQ(back.expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME).chairId,
                  c);
        EXPECT_EQ(back.expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS).userStatus,
                  5);
    }
    EXPECT_EQ(
        back.expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO).countdown, 0u);
    back.expect(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY);
    EXPECT_EQ(back.expectRecord<wire::OfflineInfo>(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO).offline,
              (std::array<std::uint8_t, 4>{}));
    // These records reached the other three while chair 2 read his snapshot, and have waited in
    // their queues since.
    expectOffline(t, 2, false);

    // His pending offer still stands.
    step(t, act(2, wire::WIK_PENG, "7z"));
}

TEST_F(ServerRoomOffline, BetweenHandsTheReturningPlayerGetsTheEndScene) {
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour();
    sendAct(t, act(0, wire::WIK_HU, "5z", true));
    // Everyone has to see the hand's end before chair 1 drops, or he might return into the running
    // hand and get the play scene.
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));

    t.c[1].reset();
    settle(t);
    wire::PrivateUserHead head;
    auto back = comeBack(*server_, kFirstUser + 1, &head);
    EXPECT_EQ(head.chairId, 1);
    EXPECT_EQ(head.userStatus, 2);
    EXPECT_EQ(back->expectRecord<wire::SceneConfig>(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION).gameStatus,
              wire::GAME_STATUS_END);
    const auto scene = back->expectRecord<wire::StatusEnd>(wire::MDM_GF_FRAME, wire::SUB_GF_SCENE);
    EXPECT_EQ(scene.ciCard, tile("9s"));
    // The banker won on his dealt hand, so nothing was drawn or discarded and the count is the one
    // of a fresh deal.
    EXPECT_EQ(scene.leftCardCount, 82 + 1);
    EXPECT_EQ(scene.discardCount, (std::array<std::uint8_t, 4>{}));
    const auto info = back->waitFor(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
    ASSERT_TRUE(info);
    EXPECT_EQ(decodeAs<wire::TableUserInfo>(*info).handsPlayed, 1);
    back->expect(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY);
    back->expect(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO);
    // The last hand's end again: the round result is where the client gets ready from.
    const auto end = back->expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END);
    // On a self-draw the winner himself counts as the provider of the tile.
    EXPECT_EQ(end.provideUser, 0);
    EXPECT_EQ(end.chiHuKind[0], wire::CHK_ZI_MO);
    // readyAll sends for all four chairs, so the returned client has to be in the table first.
    // Only one deal was queued, so the next hand is a shuffled one.
    t.c[1] = std::move(back);
    readyAll(t);
    EXPECT_EQ(t.start[1].bankerUser, 0);
}

// Mid-match the countdown ends the match: the others get the room ended, a hand end for the cut
// hand, the counters and a notice. The room card stays paid.
TEST_F(ServerRoomOffline, TheCountdownEndsTheMatch) {
    deals_.push(gt::buildDeal(gt::drawnScript(0)));
    Table t = seatFour();
    t.c[3].reset();
    expectOffline(t, 3, true);
    // Stays 5 seconds short of the 300. clientsOf has a null entry for chair 3, which passTime
    // skips.
    passTime(*server_, clock_, clientsOf(t), std::chrono::seconds(295));
    for (int c = 0; c < 3; ++c) {
        // Draining also empties the queues, so the records awaited below can only have come after
        // this point.
        for (const Packet& p : t[c].drain(30))
            EXPECT_FALSE(p.is(wire::MDM_GF_GAME, wire::SUB_S_GAME_END))
                << "ended before the countdown ran out";
    }
    // Brings the total to 305 seconds, past the end of the countdown.
    passTime(*server_, clock_, clientsOf(t), std::chrono::seconds(10));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const auto info = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        ASSERT_TRUE(info);
        EXPECT_EQ(decodeAs<wire::TableUserInfo>(*info).roomEnded, 1);
        EXPECT_EQ(t[c].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END).provideUser,
                  wire::INVALID_CHAIR);
        t[c].expect(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
        const auto notice = t[c].expectRecord<wire::SystemMessage>(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
        EXPECT_EQ(notice.type, wire::SMT_ALERT);
    }
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
    EXPECT_TRUE(openStore()->openRoomOfUser(kFirstUser).isNotFound());
}

// Before the first hand there is nothing to show: the room closes for all and the owner gets his
// card back.
TEST_F(ServerRoomOffline, BeforeTheFirstHandTheCountdownClosesTheRoomAndRefunds) {
    // With only two players seated no hand can start, so the room is still before its first hand
    // when the guest drops.
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    auto guest = logon(kFirstUser + 1);
    joinRoom(*guest, kFirstUser + 1, number);
    // Clears the records of the guest's joining, so the next status the owner reads is the one of
    // the drop.
    owner->drain(30);
    guest.reset();
    EXPECT_EQ(owner->expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS).userStatus,
              6);
    // The card is taken when the room is created; checking it here shows that the later full count
    // is a refund.
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
    passTime(*server_, clock_, {owner.get()}, std::chrono::seconds(305));
    const auto msg = owner->waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
    ASSERT_TRUE(msg);
    const auto m = decodeAs<wire::SystemMessage>(*msg);
    EXPECT_EQ(m.type, wire::SMT_CLOSE_ROOM | wire::SMT_INFO);
    EXPECT_TRUE(gbkHas(m.text, "房间已经解散"));
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
    EXPECT_TRUE(openStore()->openRoomOfUser(kFirstUser).isNotFound());
}

}  // namespace
}  // namespace server::room::test
