// Logon and entering a room: the messages in the order the client expects them, refusals with
// their texts, room cards, and the redirect to the server where a room lives.

#include <gtest/gtest.h>

#include <functional>

#include "server/room/GbkText.h"
#include "server/room/Texts.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using ServerRoomLogon = RoomFixture;

// One client goes through the whole opening dialogue: get-room, logon, create, enter table. The
// replies are read back to back, so a message that is missing, extra or out of order fails at the
// step where it belongs.
TEST_F(ServerRoomLogon, CreateFollowsTheClientsOrder) {
    TestClient c(server_->port());
    c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{kFirstUser, 0});
    const auto ok =
        c.expectRecord<wire::RoomLogonSuccess>(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
    // The answer names the server that was asked. The room number stays 0 here because the user
    // has not proved who he is yet.
    EXPECT_EQ(ok.serverId, 1);
    EXPECT_EQ(ok.roomId, 0u);

    c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                 wire::makeLogon(kFirstUser, passwordOf(kFirstUser)));
    // A successful logon is answered with the user's own record. He sits nowhere yet, so table and
    // chair both carry INVALID_CHAIR.
    const auto head = c.expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
    EXPECT_EQ(head.userId, kFirstUser);
    EXPECT_EQ(head.gameId, 500000 + kFirstUser);
    EXPECT_EQ(gbkToUtf8(wire::getText(head.account)), nicknameOf(kFirstUser));
    EXPECT_EQ(head.tableId, wire::INVALID_CHAIR);
    EXPECT_EQ(head.chairId, wire::INVALID_CHAIR);
    // Status 1 is a user without a table. It becomes 2 with the chair further down, and 5 while a
    // hand is being played.
    EXPECT_EQ(head.userStatus, 1);
    // The extra parentheses keep the commas of the template arguments and the initializer from
    // being read as separate macro arguments.
    EXPECT_EQ(head.address, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));

    c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                 wire::CreateRoomRequest{defaultRule()});
    // Creating a room also seats its creator. The only reply to the request is this status record
    // with chair 0 and status 2; the room number comes later, with the table state.
    const auto sit = c.expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
    EXPECT_EQ(sit.userId, kFirstUser);
    EXPECT_EQ(sit.chairId, 0);
    EXPECT_EQ(sit.userStatus, 2);

    // The table state is held back until the client reports that it has entered the table. Then it
    // comes in a fixed order: options, scene, room record, ready flags, offline flags.
    c.sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
    EXPECT_EQ(c.expectRecord<wire::SceneConfig>(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION).gameStatus, 0);
    // The scene is told apart by its size: outside a hand the body is exactly one StatusFree.
    EXPECT_EQ(c.expect(wire::MDM_GF_FRAME, wire::SUB_GF_SCENE).body.size(), wire::StatusFree::kSize);
    const auto info = c.expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
    // Room numbers have six digits, and the tests that need an unused number rely on this range.
    EXPECT_GE(info.roomNumber, 100000u);
    EXPECT_LE(info.roomNumber, 999999u);
    EXPECT_EQ(info.ownerUserId, kFirstUser);
    EXPECT_EQ(info.handsPlayed, 0);
    EXPECT_EQ(info.roomEnded, 0);
    EXPECT_EQ(info.countdown, 0u);
    EXPECT_EQ(info.rule, defaultRule());
    // One flag per chair. They are all zero because creating a room does not make its owner ready.
    EXPECT_EQ(c.expectRecord<wire::SingleBureauReady>(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY).ready,
              (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(c.expectRecord<wire::OfflineInfo>(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO).offline,
              (std::array<std::uint8_t, 4>{}));
    // A short silence proves that the offline flags close the sequence.
    EXPECT_FALSE(c.next(100));

    // The card is taken when the room is created, not when the first hand starts.
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
    // The room record is looked up in the store only after sync(), so the check does not race with
    // the server's writing.
    server_->sync();
    auto room = openStore()->openRoomOfUser(kFirstUser);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->number, info.roomNumber);
    EXPECT_EQ(room->serverId, 1);
}

// Two views of one join: the guest receives his chair, the owner sees the guest arrive, and the
// guest then learns who was already seated as part of his table state.
TEST_F(ServerRoomLogon, JoinShowsEachPlayerToTheOthers) {
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    // Passing the room number at logon does not seat the guest. He gets his chair only through the
    // join request below.
    auto guest = logon(kFirstUser + 1, number);

    guest->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest{number});
    const auto sit = guest->expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
    EXPECT_EQ(sit.chairId, 1);
    // This is the same message that answers a logon, but here it describes somebody else and comes
    // with table, chair and status 2 filled in, so the owner needs no second message to place the
    // guest.
    const auto seen = owner->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
    EXPECT_EQ(seen.userId, kFirstUser + 1);
    EXPECT_EQ(seen.tableId, sit.tableId);
    EXPECT_EQ(seen.chairId, 1);
    EXPECT_EQ(seen.userStatus, 2);

    // With somebody else at the table the sequence grows: the owner's record and status come
    // between the scene and the room record. A lone creator gets nothing at that point.
    guest->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
    guest->expect(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION);
    guest->expect(wire::MDM_GF_FRAME, wire::SUB_GF_SCENE);
    const auto ownerHead =
        guest->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
    EXPECT_EQ(ownerHead.userId, kFirstUser);
    EXPECT_EQ(ownerHead.chairId, 0);
    EXPECT_EQ(guest->expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS).userId,
              kFirstUser);
    EXPECT_EQ(
        guest->expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO).roomNumber,
        number);
    guest->expect(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY);
    guest->expect(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO);

    // The client answers the idle scene with its readiness; everyone at the table sees it.
    guest->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
    // The index is the chair, so the guest's readiness in chair 1 gives {0, 1, 0, 0}. The owner
    // has not declared himself ready and stays 0.
    const std::array<std::uint8_t, 4> readyFlags{0, 1, 0, 0};
    EXPECT_EQ(guest->expectRecord<wire::SingleBureauReady>(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY).ready,
              readyFlags);
    EXPECT_EQ(owner->expectRecord<wire::SingleBureauReady>(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY).ready,
              readyFlags);
}

// Three players are ready before the last one is, so the start of the hand can be tied to the
// fourth request alone.
TEST_F(ServerRoomLogon, TheFourthReadyStartsTheHand) {
    auto c = std::array<std::unique_ptr<TestClient>, 4>{};
    for (int i = 0; i < 4; ++i) c[i] = logon(kFirstUser + i);
    const std::uint32_t number = createRoom(*c[0], kFirstUser);
    for (int i = 1; i < 4; ++i) joinRoom(*c[i], kFirstUser + i, number);
    for (int i = 0; i < 3; ++i)
        c[i]->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
    // Chair 3 has also received the flags of the three earlier requests. Emptying its queue makes
    // the strict reads below begin with the answer to its own request.
    c[3]->drain(100);
    c[3]->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
    c[3]->expect(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY);
    // The count already includes the hand that is just starting, so the first hand shows 1 and not
    // 0.
    EXPECT_EQ(
        c[3]->expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO).handsPlayed,
        1);
    EXPECT_TRUE(c[3]->expect(wire::MDM_GF_GAME, wire::SUB_S_GAME_BEGIN).body.empty());
    const auto start = c[3]->expectRecord<wire::GameStart>(wire::MDM_GF_GAME, wire::SUB_S_GAME_START);
    // The room's creator in chair 0 is the banker of the first hand.
    EXPECT_EQ(start.bankerUser, 0);
    // Each chair gets its own start message with its own tiles. Indices 0 to 12 are the thirteen
    // dealt tiles, and index 13 is the fourteenth, with 0 for none.
    EXPECT_NE(start.cardData[12], 0);
    EXPECT_EQ(start.cardData[13], 0);  // only the banker holds a fourteenth tile
    // The banker's queue was not drained, so waitFor passes over the older messages up to the
    // start of the hand.
    const auto banker = c[0]->waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_START);
    ASSERT_TRUE(banker);
    const auto bankerStart = decodeAs<wire::GameStart>(*banker);
    EXPECT_NE(bankerStart.cardData[13], 0);
    // The banker finds his extra tile twice, as startCard and in the last slot. The ci tile and
    // the dice are common to the table and must agree between two chairs.
    EXPECT_EQ(bankerStart.startCard, bankerStart.cardData[13]);
    EXPECT_EQ(bankerStart.ciCard, start.ciCard);
    EXPECT_EQ(bankerStart.dice1, start.dice1);
}

// Each refusal has to look the same from outside: get-room still succeeds, the logon fails with a
// text about the password, and the connection closes after a delay.
TEST_F(ServerRoomLogon, BadCredentialsAreRefusedWithAText) {
    struct Case {
        const char* name;
        std::uint32_t askedUser;
        std::uint32_t logonUser;
        std::string password;
    };
    // The third case sends a correct password. It is refused because get-room on this connection
    // named a different user, and the logon has to be for that same one.
    const Case cases[] = {
        {"wrong password", kFirstUser, kFirstUser, "not-the-password"},
        {"unknown user", 4242, 4242, "anything"},
        {"another user than get-room named", kFirstUser, kFirstUser + 1, passwordOf(kFirstUser + 1)},
        {"empty password", kFirstUser, kFirstUser, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestClient c(server_->port());
        // Get-room succeeds even for the unknown user, so the answer does not reveal which
        // accounts exist.
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{k.askedUser, 0});
        c.expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(k.logonUser, k.password));
        const auto err = c.expectRecord<wire::LogonError>(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR);
        // Error codes from LOGON_ERROR_RELOGON_MIN upwards form a range of their own, and a
        // refused password has to stay below it.
        EXPECT_LT(err.errorCode, wire::LOGON_ERROR_RELOGON_MIN);
        EXPECT_TRUE(gbkHas(err.text, "密码")) << gbkToUtf8(err.text);
        // Nothing more is answered, and the connection is closed once the client had time to read.
        c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                     wire::CreateRoomRequest{defaultRule()});
        EXPECT_FALSE(c.next(100));
        // Time is the test's own clock: advance() moves it past the delay and tick() lets the
        // server act on it, so nothing has to sleep for four seconds.
        clock_.advance(std::chrono::seconds(4));
        server_->tick();
        EXPECT_TRUE(c.waitClosed());
    }
    // The create request sent after each refusal must not have cost this user a card.
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
}

// Checks the price, and that a user who cannot pay it keeps what he has.
TEST_F(ServerRoomLogon, RoomCardsPayForTheRoom) {
    struct Case {
        std::uint16_t hands;
        int cardsBefore;
        bool created;
        int cardsAfter;
    };
    // Four hands cost one card and eight cost two: 5 cards become 4 or 3. One card is too few for
    // eight hands, so the third case is refused with the balance still at 1.
    const Case cases[] = {{4, 5, true, 4}, {8, 5, true, 3}, {8, 1, false, 1}, {4, 0, false, 0}};
    std::uint32_t user = kFirstUser;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hands << " hands with " << k.cardsBefore << " cards");
        auto db = openStore();
        // addRoomCards takes a difference, not a balance. Adding cardsBefore - kStartCards brings
        // the starting balance to cardsBefore, and the difference may be negative.
        db->addRoomCards(user, k.cardsBefore - kStartCards);
        auto c = logon(user);
        wire::RoomRule rule = defaultRule();
        rule.handsPerMatch = k.hands;
        c->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                      wire::CreateRoomRequest{rule});
        // The kind of answer depends on the case, so the next message is read without expecting a
        // type and told apart below.
        auto answer = c->next();
        ASSERT_TRUE(answer);
        if (k.created) {
            EXPECT_TRUE(answer->is(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS));
        } else {
            ASSERT_TRUE(answer->is(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED));
            const auto failed = decodeAs<wire::SitFailed>(*answer);
            EXPECT_TRUE(gbkHas(wire::getText(failed.text), "房卡不足"))
                << gbkToUtf8(wire::getText(failed.text));
        }
        EXPECT_EQ(cardsOf(user), k.cardsAfter);
        // A fresh user for each case starts with kStartCards and owns no room from an earlier one.
        ++user;
    }
}

// The create screen offers 4 or 8 hands, soft or hard ci, with or without honours, gang base 1 to
// 3, ci base 5 to 10 and a self-draw multiplier from gang base + 1 to 5; anything else is refused
// with a text that names the value, and costs nothing.
TEST_F(ServerRoomLogon, CreateRefusesValuesTheCreateScreenDoesNotOffer) {
    // A case is one change to the default rule and the text it must provoke, so fields the case
    // leaves alone keep their default values.
    struct Case {
        const char* name;
        std::function<void(wire::RoomRule&)> change;
        const char* text;  // empty: created
    };
    const Case cases[] = {
        {"6 hands", [](wire::RoomRule& r) { r.handsPerMatch = 6; }, "局数只能是4局或8局"},
        {"ci rule 2", [](wire::RoomRule& r) { r.ciRule = 2; }, "软次或硬次"},
        {"honour rule 2", [](wire::RoomRule& r) { r.honourRule = 2; }, "带字牌或不带字牌"},
        {"gang base 0", [](wire::RoomRule& r) { r.gangBase = 0; }, "杠底只能是1到3"},
        {"gang base 4",
         [](wire::RoomRule& r) {
             // The multiplier is moved to 5 along with the gang base so that it would still fit
             // gang base + 1. That leaves the gang base as the only wrong value, and the text has
             // to name it.
             r.gangBase = 4;
             r.selfDrawMultiplier = 5;
         },
         "杠底只能是1到3"},
        {"ci base 2", [](wire::RoomRule& r) { r.ciBase = 2; }, "次底只能是5到10"},
        {"ci base 4", [](wire::RoomRule& r) { r.ciBase = 4; }, "次底只能是5到10"},
        {"ci base 11", [](wire::RoomRule& r) { r.ciBase = 11; }, "次底只能是5到10"},
        {"multiplier 2 with gang base 2",
         [](wire::RoomRule& r) {
             // The lower limit of the multiplier follows the gang base: with 2 it is 2 + 1 = 3, so
             // 2 is one too low, although it is accepted with gang base 1.
             r.gangBase = 2;
             r.selfDrawMultiplier = 2;
         },
         "杠底为2时自摸番只能是3到5"},
        {"multiplier 3 with gang base 3",
         [](wire::RoomRule& r) {
             // With gang base 3 only 4 and 5 remain, so a multiplier equal to the gang base is
             // refused here too.
             r.gangBase = 3;
             r.selfDrawMultiplier = 3;
         },
         "杠底为3时自摸番只能是4到5"},
        {"multiplier 6",
         [](wire::RoomRule& r) {
             // The upper limit stays 5 whatever the gang base. The gang base is set explicitly
             // because the expected text quotes both it and the range that goes with it.
             r.gangBase = 1;
             r.selfDrawMultiplier = 6;
         },
         "杠底为1时自摸番只能是2到5"},
        {"the lowest of each",
         [](wire::RoomRule& r) {
             // The lower ends together: gang base 1 allows a multiplier from 1 + 1 = 2.
             r.gangBase = 1;
             r.ciBase = 5;
             r.selfDrawMultiplier = 2;
         },
         ""},
        {"the highest of each, hard ci without honours",
         [](wire::RoomRule& r) {
             // The upper ends together. Eight hands also make this the case that costs two cards.
             r.ciRule = 1;
             r.honourRule = 0;
             r.handsPerMatch = 8;
             r.gangBase = 3;
             r.ciBase = 10;
             r.selfDrawMultiplier = 5;
         },
         ""},
        {"gang base 3 with multiplier 4",
         [](wire::RoomRule& r) {
             // The smallest multiplier gang base 3 allows, the counterpart of the refused 3 above.
             r.gangBase = 3;
             r.selfDrawMultiplier = 4;
         },
         ""},
    };
    std::uint32_t user = kFirstUser;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The user moves on only after a created room, so the refused cases share one user. The
        // check stops a longer case list from running past the accounts the fixture provides.
        ASSERT_LT(user, kFirstUser + kUsers);
        // A new connection for each case. The previous client is destroyed at the end of its loop
        // pass, so the same user can log on again without two of them living side by side.
        auto c = logon(user);
        wire::RoomRule rule = defaultRule();
        k.change(rule);
        c->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                      wire::CreateRoomRequest{rule});
        auto answer = c->next();
        ASSERT_TRUE(answer);
        if (*k.text == 0) {
            EXPECT_TRUE(answer->is(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS));
            EXPECT_EQ(cardsOf(user), kStartCards - (rule.handsPerMatch == 8 ? 2 : 1));
            ++user;  // this one now owns a room
            continue;
        }
        ASSERT_TRUE(answer->is(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED));
        const auto failed = decodeAs<wire::SitFailed>(*answer);
        EXPECT_TRUE(gbkHas(wire::getText(failed.text), k.text)) << gbkToUtf8(wire::getText(failed.text));
        // The same user goes through all the refusals, so a card wrongly taken in one case would
        // show up here at once.
        EXPECT_EQ(cardsOf(user), kStartCards);
    }
}

TEST_F(ServerRoomLogon, JoinRefusals) {
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    // Holds the three guests so that their connections stay open while a fifth user tries to get
    // in.
    std::vector<std::unique_ptr<TestClient>> guests;
    for (int i = 1; i < 4; ++i) {
        guests.push_back(logon(kFirstUser + i));
        joinRoom(*guests.back(), kFirstUser + i, number);
    }
    struct Case {
        const char* name;
        std::uint32_t number;
        const char* text;
    };
    // Only one room exists, so any other number is free. The next one is taken, 123457 for 123456,
    // and 999999 goes round to 100000 to keep six digits.
    const Case cases[] = {
        {"full room", number, "已满"},
        {"no such room", number == 999999 ? 100000u : number + 1, "不存在"},
    };
    std::uint32_t user = kFirstUser + 4;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = logon(user++);
        c->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME,
                      wire::JoinGameRequest{k.number});
        const auto failed = c->expectRecord<wire::SitFailed>(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED);
        EXPECT_TRUE(gbkHas(wire::getText(failed.text), k.text)) << gbkToUtf8(wire::getText(failed.text));
    }
}

// Get-room names the server it was sent to, whoever asks: before the logon nothing tells a
// stranger whether a user or a room exists. After the logon a user whose room lives elsewhere (or
// who asked for a room that does) is sent there with the same message, which makes the client
// connect to that server and log on again.
TEST_F(ServerRoomLogon, ASecondServerSendsTheClientWhereTheRoomLivesOnceHeIsLoggedOn) {
    auto second = startServer(2);
    ASSERT_TRUE(second);
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    // Server 2 can send users to the room only once server 1 has put it on record, so this has to
    // come before the first question to server 2.
    server_->sync();

    struct Case {
        const char* name;
        std::uint32_t user;
        std::uint32_t asked;
        std::uint16_t sentTo;  // 0: stays, his own record comes
    };
    // The owner is sent on although he names no room, because he already has one. The guest is
    // sent on because of the number he names. The last two cases share a user without a room,
    // since neither of them seats him.
    const Case cases[] = {
        {"the owner comes back through server 2", kFirstUser, 0, 1},
        {"a guest asks server 2 for the room", kFirstUser + 1, number, 1},
        {"a guest asks for a room that does not exist", kFirstUser + 2,
         number == 999999 ? 100000 : number + 1, 0},
        {"a user without a room stays", kFirstUser + 2, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestClient c(second->port());
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{k.user, k.asked});
        const auto ok =
            c.expectRecord<wire::RoomLogonSuccess>(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
        // Before the logon the answer is 2 in all four cases, including those that are sent to
        // server 1 a moment later.
        EXPECT_EQ(ok.serverId, 2);
        EXPECT_EQ(ok.roomId, 0u);  // never a room number
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                     wire::makeLogon(k.user, passwordOf(k.user)));
        // A redirected user gets the get-room answer again, now with the other server's id, in
        // place of his own record.
        if (k.sentTo != 0) {
            const auto moved =
                c.expectRecord<wire::RoomLogonSuccess>(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
            EXPECT_EQ(moved.serverId, k.sentTo);
            EXPECT_EQ(moved.roomId, 0u);
        } else {
            const auto head =
                c.expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
            EXPECT_EQ(head.userId, k.user);
            EXPECT_EQ(head.tableId, wire::INVALID_CHAIR);
        }
    }
    // A stranger with a wrong password learns nothing either: the same answer for a user with a
    // room elsewhere as for one that does not exist.
    for (std::uint32_t user : {kFirstUser, 99999999u}) {
        TestClient c(second->port());
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{user, number});
        EXPECT_EQ(c.expectRecord<wire::RoomLogonSuccess>(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS)
                      .serverId,
                  2);
        // Both users ask for the real room number, so a difference in the replies could only come
        // from whether the account exists. Both must end in the same refusal.
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user, "guess"));
        const auto err = c.expectRecord<wire::LogonError>(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR);
        EXPECT_TRUE(gbkHas(err.text, text::kBadCredentials)) << gbkToUtf8(err.text);
    }
    // The client follows: on server 1, logged on directly, the owner finds his chair.
    TestClient back(server_->port());
    // This connection sends no get-room first, so a logon also works without it. The owner's first
    // connection is still open, and the new one finds chair 0 all the same.
    back.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                    wire::makeLogon(kFirstUser, passwordOf(kFirstUser)));
    EXPECT_EQ(back.expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME).chairId, 0);
    // Joining through the wrong server is refused with a text.
    auto guest = logon(kFirstUser + 3, 0, second.get());
    guest->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest{number});
    const auto failed = guest->expectRecord<wire::SitFailed>(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED);
    EXPECT_TRUE(gbkHas(wire::getText(failed.text), "服务器")) << gbkToUtf8(wire::getText(failed.text));
    second->stop();
}

// Losing the connection in the middle of a hand does not free the chair. The returning user's own
// record brings back table, chair and status, where a user without a seat would get INVALID_CHAIR
// and status 1.
TEST_F(ServerRoomLogon, ASeatedUserFindsHisChairInHisOwnRecord) {
    Table t = seatFour();
    t.c[2]->close();
    auto back = std::make_unique<TestClient>(server_->port());
    back->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                     wire::makeLogon(kFirstUser + 2, passwordOf(kFirstUser + 2)));
    const auto head = back->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
    EXPECT_EQ(head.chairId, 2);
    EXPECT_NE(head.tableId, wire::INVALID_CHAIR);
    EXPECT_EQ(head.userStatus, 5);  // playing
}

}  // namespace
}  // namespace server::room::test
