// The lobby end to end: a room made on the create screen and dissolved before its first hand
// gives the card back, the keypad's wrong number and full room bring the room server's texts, and
// a player the plaza finds still seated goes back to his table from the lobby.

#include "engine/ui/CheckBox.h"
#include "screens/room/WeChatBQT_CreateRoomLayer.h"
#include "screens/room/WeChatBQT_JoinGameLayer.h"
#include "server/room/Texts.h"
#include "session/WeChatBQT_GameControl.h"
#include "tests/e2e/ScreensFixture.h"
#include "tests/server_room/TestClient.h"

namespace {

namespace wire = ::room::wire;
using server::room::test::TestClient;

class LobbyRoomsTest : public ScreensTest {
  protected:
    // A player who signed in before, on the WeChat button with his stored secret.
    void signInAs(uint32_t userId, int cards) {
        std::string secret;
        makeUser(userId, cards, "玩家" + std::to_string(userId % 10), &secret);
        storeWeChatSecret(userId, secret);
        secrets_[userId] = secret;
        openFirstLogin();
        tapSignIn(true);
        ASSERT_TRUE(inLobby());
    }
    eng::Node* lobbyNode(const std::string& name) { return lobby()->getLayoutRoot()->seekByName(name); }
    // The number typed on the lobby's keypad.
    void typeRoom(uint32_t number) {
        tap(lobbyNode("JoinRoomBtn"));
        clock().advance(0.4);
        auto* keypad =
            dynamic_cast<WeChatBQT_JoinGameLayer*>(lobby()->getChildByName(WeChatBQT_JoinGameLayer::kName));
        ASSERT_NE(keypad, nullptr);
        char digits[8];
        snprintf(digits, sizeof digits, "%06u", number);
        for (int i = 0; i < 6; ++i) tap(keypad->key(digits[i] - '0'));
    }
    BQT_NetwrokProcessCenter* tableOpen(double realSeconds = 15.0) {
        runUntil([] { return BQT_NetwrokProcessCenter::GetInstance() != nullptr; }, realSeconds);
        return BQT_NetwrokProcessCenter::GetInstance();
    }
    // Another player at the room server, with the real client codec.
    std::unique_ptr<TestClient> logonOther(uint32_t userId, uint32_t room) {
        std::string secret;
        makeUser(userId, 5, "对手", &secret);
        auto c = std::make_unique<TestClient>(room_->port());
        c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{userId, room});
        c->expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
        c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(userId, secret));
        c->expect(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
        return c;
    }
    uint32_t createWith(TestClient& c) {
        c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                     wire::CreateRoomRequest{wire::RoomRule{4, 0, 1, 1, 10, 3}});
        c.expect(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
        c.sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
        auto p = c.waitFor(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        wire::TableUserInfo info{};
        EXPECT_TRUE(p && wire::decode(p->body, info));
        return info.roomNumber;
    }
    void joinWith(TestClient& c, uint32_t number) {
        c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest{number});
        c.expect(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
    }
    // The owner's dissolve at the waiting table: its button and the question; the server's closing
    // notice takes the owner straight back to the lobby.
    void dissolveAtTheTable() {
        BQT_NetwrokProcessCenter* table = tableOpen();
        ASSERT_NE(table, nullptr);
        // The table comes in and the room record shows the owner his dissolve button.
        eng::Node* button = table->seekByName("JieSanButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(runUntil(
            [&] { return button->isVisible() && !dynamic_cast<eng::TransitionScene*>(running()); }, 10.0));
        clock().advance(0.2);
        tap(button);
        WeChatBQT_AlertLayer* question = alertShowing();
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(question->isTwoButton()) << "\"" << question->getText() << "\" " << question->getAction();
        EXPECT_EQ(question->getEventName(), BQT_NetwrokProcessCenter::kEventDissolve);
        question->pressConfirm();
        ASSERT_TRUE(inLobby());
        EXPECT_EQ(BQT_NetwrokProcessCenter::GetInstance(), nullptr) << "the table is gone";
    }

    std::map<uint32_t, std::string> secrets_;
};

TEST_F(LobbyRoomsTest, ARoomMadeOnTheCreateScreenAndDissolvedBeforeItsFirstHandGivesTheCardBack) {
    signInAs(5001, 3);
    EXPECT_EQ(lobbyText("RoomCardText"), "3");
    tap(lobbyNode("CreateRoomBtn"));
    clock().advance(0.4);
    auto* create =
        dynamic_cast<WeChatBQT_CreateRoomLayer*>(lobby()->getChildByName(WeChatBQT_CreateRoomLayer::kName));
    ASSERT_NE(create, nullptr);
    tap(create->box(WeChatBQT_CreateRoomLayer::kRounds, 1));  // 8 hands: two cards
    tap(create->arrow(createroom::Group::GangBase, true));
    clock().advance(0.4);
    tap(create->getLayoutRoot()->seekByName("SureButton"));
    ASSERT_NE(tableOpen(), nullptr);
    runUntil([&] { return cardsInStore(5001) == 1; }, 5.0);
    EXPECT_EQ(cardsInStore(5001), 1) << "two cards for eight hands";
    const WeChatBQT_CreateRule rule = WeChatBQT_GameControl::getInstance()->getCreateTableRule();
    EXPECT_EQ(rule.rounds, 8);
    EXPECT_EQ(rule.gangBase, 2);
    EXPECT_EQ(rule.selfDraw, 3);

    dissolveAtTheTable();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(lobbyShowsCards("3")) << "the lobby shows the refund, not " << lobbyText("RoomCardText");
    EXPECT_EQ(cardsInStore(5001), 3);
}

TEST_F(LobbyRoomsTest, AWrongRoomNumberBringsTheServersTextAndTheLobbyBack) {
    signInAs(5002, 0);
    typeRoom(999999);
    WeChatBQT_AlertLayer* alert = alertShowing();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getText(), server::room::text::kRoomNotFound);
    alert->pressConfirm();
    EXPECT_TRUE(inLobby()) << "back in the lobby";
    EXPECT_EQ(BQT_NetwrokProcessCenter::GetInstance(), nullptr);
}

TEST_F(LobbyRoomsTest, AFullRoomBringsTheServersText) {
    std::vector<std::unique_ptr<TestClient>> others;
    others.push_back(logonOther(5100, 0));
    const uint32_t number = createWith(*others[0]);
    for (uint32_t u = 5101; u <= 5103; ++u) {
        others.push_back(logonOther(u, number));
        joinWith(*others.back(), number);
    }
    signInAs(5003, 0);
    typeRoom(number);
    WeChatBQT_AlertLayer* alert = alertShowing();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getText(), server::room::text::kRoomFull);
    alert->pressConfirm();
    EXPECT_TRUE(inLobby());
}

TEST_F(LobbyRoomsTest, APlayerStillSeatedGoesBackToHisTableFromTheLobby) {
    std::string secret;
    makeUser(5004, 4, "回来的人", &secret);
    uint32_t number = 0;
    {
        // He made a room, then his phone lost the app.
        auto c = std::make_unique<TestClient>(room_->port());
        c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{5004, 0});
        c->expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
        c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(5004, secret));
        c->expect(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
        number = createWith(*c);
    }
    room_->sync();
    storeWeChatSecret(5004, secret);
    openFirstLogin();
    tapSignIn(true);
    BQT_NetwrokProcessCenter* table = tableOpen();
    ASSERT_NE(table, nullptr) << "the plaza sent him back to room " << number;
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 2u) << "the table stands over the lobby";
    // Dissolving pops back to the lobby below, with the card back.
    dissolveAtTheTable();
    if (HasFatalFailure()) return;
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getCurrentRoomNumber(), static_cast<int32_t>(number))
        << "his own room";
    EXPECT_TRUE(lobbyShowsCards("4")) << lobbyText("RoomCardText");
}

}  // namespace
