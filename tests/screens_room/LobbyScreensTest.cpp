// The private-room lobby: its entrance, the buttons and the screens they open, the back key and
// the relogin, the user info, the deep-link join, the rejoins, the notice strip, the bind mode,
// the share failures and the avatar.

#include <fstream>

#include "app/host/LoadWXImg.h"
#include "app/startup/MWCallBack.h"
#include "engine/Action.h"
#include "engine/image/Image.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_CreateRoomLayer.h"
#include "screens/room/WeChatBQT_JoinGameLayer.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "screens/room/WeChatBQT_LobbySettingLayer.h"
#include "screens/room/WeChatBQT_RuleLayer.h"
#include "screens/room/WeChatBQT_WeiXinShareLayer.h"
#include "table/BQT_SceneLoader.h"
#include "tests/screens_room/LobbyFixture.h"

namespace {

using Alert = WeChatBQT_AlertLayer;

// A null node and a node of another type both fail the cast, so a wrong lookup shows up as a
// readable mismatch in the assertion and not as a crash.
std::string textOf(eng::Node* n) {
    auto* t = dynamic_cast<eng::ui::Text*>(n);
    return t ? t->getString() : "(not a text)";
}

// Counted from openLobby, the checks fall at 0.25 s, 0.35 s and 0.75 s: before the 0.3 s wait is
// over, just after it, and after the whole entrance has played. The false passed to openLobby
// returns with the entrance still ahead, which is what lets the test watch it.
TEST_F(LobbyTest, TheFirstEntranceWaitsALittleAndLaterOnesStartAtOnce) {
    openLobby(1, false);
    EXPECT_TRUE(node("TouchPanel")->isVisible()) << "touches wait for the entrance";
    EXPECT_FALSE(node("CreateRoomBtn")->isVisible());
    clock().advance(0.25);
    EXPECT_FALSE(node("CreateRoomBtn")->isVisible()) << "0.3 s after the application started";
    clock().advance(0.1);
    EXPECT_TRUE(node("CreateRoomBtn")->isVisible());
    clock().advance(0.4);
    EXPECT_TRUE(lobby_->isEntranceDone());
    EXPECT_FALSE(node("TouchPanel")->isVisible());
    // The first entrance must leave this flag set in the user defaults once it is done.
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(WeChatBQT_LobbyScene::kFirstAnimaKey));
    EXPECT_EQ(node("JoinRoomBtn")->getPosition(), eng::Vec2(1010, 445)) << "the timeline brought it in";

    // The table pops back to it: the entrance runs again, without the wait.
    pushScene();
    // The scene change is given one step before the lobby's state is read.
    eng::Director::getInstance()->popScene();
    clock().step();
    EXPECT_FALSE(lobby_->isEntranceDone());
    // 0.05 s is far short of the 0.3 s wait, so a visible button here proves that the second
    // entrance did not wait.
    clock().advance(0.05);
    EXPECT_TRUE(node("CreateRoomBtn")->isVisible());
    EXPECT_EQ(lobby_->timesEntered(), 2);
}

// Each button must add a child with the right name and z order. Settings sits at 11, one above the
// other three screens at 10.
TEST_F(LobbyTest, TheButtonsOpenTheirScreens) {
    openLobby();
    struct Case {
        const char* button;
        const char* child;
        int z;
    };
    const Case cases[] = {
        {"CreateRoomBtn", WeChatBQT_CreateRoomLayer::kName, 10},
        {"JoinRoomBtn", WeChatBQT_JoinGameLayer::kName, 10},
        {"ShareGameBtn", WeChatBQT_WeiXinShareLayer::kName, 10},
        {"SettingButton", WeChatBQT_LobbySettingLayer::kName, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        tapButton(c.button);
        eng::Node* child = lobby_->getChildByName(c.child);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getLocalZOrder(), c.z);
        // The screen is taken away again so that the next button is tapped on a lobby with nothing
        // opened over it.
        lobby_->removeChild(child, true);
    }
    // The loop removed its settings screen, so the button has to build a new one for this check.
    tapButton("SettingButton");
    EXPECT_TRUE(
        lobby_->getChildByName(WeChatBQT_LobbySettingLayer::kName)->seekByName("QuitButton")->isVisible())
        << "lobby mode keeps the quit button";
}

// The makers return bare nodes without a name, so the names and z orders found below must be given
// by the code that opens the screens, not by the screens themselves.
TEST_F(LobbyTest, TheScreensBuiltElsewhereComeThroughTheirSlots) {
    lobby_openers::setHistory([] { return eng::Node::create(); });
    lobby_openers::setAward([] { return eng::Node::create(); });
    lobby_openers::setRecharge([] { return eng::Node::create(); });
    openLobby();
    tapButton("RecordBtn");
    ASSERT_NE(lobby_->getChildByName("WeChatBQT_HistoryScoreLayer"), nullptr);
    EXPECT_EQ(lobby_->getChildByName("WeChatBQT_HistoryScoreLayer")->getLocalZOrder(), 10);
    // The award button is hidden until the bind mode turns it on, so its handler is called
    // directly in place of a tap.
    lobby_->onButton("AwardBtn");
    ASSERT_NE(lobby_->getChildByName("WeChatBQT_AwardLayer"), nullptr);
    EXPECT_EQ(lobby_->getChildByName("WeChatBQT_AwardLayer")->getLocalZOrder(), 12);

    // Buying: the information panel unless the plaza switched in-app payment on.
    tapButton("AddGoldBtn");
    EXPECT_TRUE(node("BuyCardNode")->isVisible());
    EXPECT_EQ(lobby_->getChildByName("LB_RechargeScene"), nullptr);
    tapButton("SureBuyBtn");
    EXPECT_FALSE(node("BuyCardNode")->isVisible());
    // The lobby is already open when the flag changes, so the flag has to be read at the press and
    // not once at the start.
    eng::UserDefault::getInstance()->setBoolForKey(WeChatBQT_LobbyScene::kHidePayKey, true);
    tapButton("AddRoomBtn");
    ASSERT_NE(lobby_->getChildByName("LB_RechargeScene"), nullptr);
    EXPECT_EQ(lobby_->getChildByName("LB_RechargeScene")->getLocalZOrder(), 100);
    EXPECT_FALSE(node("BuyCardNode")->isVisible());
}

// The rule screen is built once during the entrance and only made visible later. A button that
// added a second copy would leave this first one hidden, and the last check would fail.
TEST_F(LobbyTest, TheRulesArePreloadedHiddenAndShownByTheirButton) {
    openLobby();
    auto* rules = lobby_->getChildByName(WeChatBQT_RuleLayer::kName);
    ASSERT_NE(rules, nullptr) << "preloaded 0.5 s into the entrance";
    EXPECT_FALSE(rules->isVisible());
    tapButton("RuleBtn");
    EXPECT_EQ(lobby_->getChildByName(WeChatBQT_RuleLayer::kName), rules);
    EXPECT_TRUE(rules->isVisible());
}

// One press closes one screen, and the question about a new login comes up only when no screen is
// left. The test goes through four keys, BACK, ESCAPE, BACKSPACE and ENTER, and expects the same
// handling from each.
TEST_F(LobbyTest, BackClosesTheFirstOpenScreenThenAsksAboutANewLogin) {
    openLobby();
    // The preloaded rules count as open, hidden or not.
    pressKey(eng::KeyCode::KEY_BACK);
    EXPECT_EQ(lobby_->getChildByName(WeChatBQT_RuleLayer::kName), nullptr);
    tapButton("JoinRoomBtn");
    // The join screen is open at this point, so the handler is called directly and does not depend
    // on a tap getting past that screen.
    lobby_->onButton("CreateRoomBtn");
    pressKey(eng::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(lobby_->getChildByName(WeChatBQT_CreateRoomLayer::kName), nullptr) << "create comes first";
    EXPECT_NE(lobby_->getChildByName(WeChatBQT_JoinGameLayer::kName), nullptr);
    pressKey(eng::KeyCode::KEY_BACKSPACE);
    EXPECT_EQ(lobby_->getChildByName(WeChatBQT_JoinGameLayer::kName), nullptr);
    // The press that closed the last screen must not also raise the question; that takes another
    // press.
    EXPECT_FALSE(Alert::getInstance()->isShowing());
    pressKey(eng::KeyCode::KEY_ENTER);
    ASSERT_TRUE(Alert::getInstance()->isShowing());
    EXPECT_TRUE(Alert::getInstance()->isTwoButton());
    EXPECT_EQ(Alert::getInstance()->getText(), "确认重新登录吗？");
    EXPECT_EQ(Alert::getInstance()->getEventName(), WeChatBQT_LobbyScene::kReloginEvent);
}

// Follows the relogin from the settings' quit notice through the confirmation to the new scene.
// The stored login and the voice permission are given values first, so that their reset can be
// seen.
TEST_F(LobbyTest, ReloginForgetsTheSecretAndGoesBackToTheFirstLogin) {
    eng::UserDefault::getInstance()->setIntegerForKey("WECHAT_LOGIN_USER_ID", 1001);
    eng::SecureStore::getInstance()->setString("WECHAT_LOGIN_PASSWORD", "s3cr3t");
    eng::Scene* firstLogin = nullptr;
    // The maker is kept beyond this call and writes to a local variable through its reference, so
    // it has to be cleared before the test returns.
    WeChatBQT_LobbyScene::setFirstLoginMaker([&firstLogin] { return firstLogin = eng::Scene::create(); });
    openLobby();
    WeChatBQT_GameControl::getInstance()->voicePermission = true;
    eng::NotificationCenter::getInstance()->postNotification(WeChatBQT_LobbySettingLayer::kQuitNotice);
    ASSERT_TRUE(Alert::getInstance()->isShowing()) << "the settings' quit asks the same question";
    Alert::getInstance()->pressConfirm();
    clock().step(2);
    EXPECT_NE(firstLogin, nullptr);
    EXPECT_EQ(running(), firstLogin);
    // The default of -1 would come back for a missing key, so reading 0 means that a 0 was really
    // stored.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("WECHAT_LOGIN_USER_ID", -1), 0);
    EXPECT_EQ(eng::SecureStore::getInstance()->getString("WECHAT_LOGIN_PASSWORD", "x"), "");
    EXPECT_FALSE(WeChatBQT_GameControl::getInstance()->voicePermission);
    EXPECT_FALSE(WeChatBQT_GameControl::getInstance()->secondServerSwitch);
    WeChatBQT_LobbyScene::setFirstLoginMaker(nullptr);
}

// The second tap is dropped, not put off: had it been queued, the count after the third tap would
// be 3 and not 2.
TEST_F(LobbyTest, TheCharacterSpeaksOnceIn3Seconds) {
    openLobby();
    tapButton("Image_people");
    tapButton("Image_people");
    EXPECT_EQ(effectCount("Button_People.mp3"), 1u);
    clock().advance(3.2);
    tapButton("Image_people");
    EXPECT_EQ(effectCount("Button_People.mp3"), 2u);
}

// The limit counts characters, not bytes. Seven Chinese characters take 21 bytes in UTF-8 and stay
// whole, while eight are cut to seven with three dots added.
TEST_F(LobbyTest, UserInfoShowsTheNameCutToSevenCharactersTheIdAndTheCards) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"一二三四五六七", "一二三四五六七"}, {"一二三四五六七八", "一二三四五六七..."}, {"abc", "abc"}};
    openLobby();
    for (const Case& c : cases) {
        LB_User::getInstance()->setUserName(c.name);
        // Changing the user does not have to touch the labels; the test posts a notification after
        // each change and reads the text then. Both names used in this test, this one and
        // requestUserInfo, must refresh the view.
        eng::NotificationCenter::getInstance()->postNotification("UPDATE_LAYER_GOLD_VIEW");
        EXPECT_EQ(textOf(node("UserNameText")), c.shown);
    }
    EXPECT_EQ(textOf(node("UserIDText")), "ID:500001");
    EXPECT_EQ(textOf(node("RoomCardText")), "7");
    // A count of -1 means unknown and must not reach the screen. The later change to 3 shows that
    // the text still follows real values afterwards.
    LB_User::getInstance()->setRoomCardCount(-1);
    eng::NotificationCenter::getInstance()->postNotification("requestUserInfo");
    EXPECT_EQ(textOf(node("RoomCardText")), "7") << "an unknown count leaves the text";
    LB_User::getInstance()->setRoomCardCount(3);
    eng::NotificationCenter::getInstance()->postNotification("requestUserInfo");
    EXPECT_EQ(textOf(node("RoomCardText")), "3");
}

// Without servers the join fails with an alert but the room number is kept. With servers the same
// number opens the join scene and is then cleared, so that a later entrance does not join the room
// again.
TEST_F(LobbyTest, ADeepLinkJoinsAtTheEndOfTheEntranceOrWaitsForServers) {
    MWCallBack::getInstance()->SetCallBack("345678");
    openLobby(0, true);
    ASSERT_TRUE(Alert::getInstance()->isShowing());
    EXPECT_EQ(Alert::getInstance()->getText(), "房间暂未开启，请稍后再试!");
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 345678) << "kept for the next try";
    EXPECT_TRUE(opened_.empty());
    Alert::getInstance()->removeChildLayer();

    // The next entrance, with servers now.
    lobby_->setServerList({server(4), server(5)});
    // Called directly in place of a second entrance, to retry with the number kept from the failed
    // attempt.
    lobby_->JoinGameTable();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].mode, SCENE_WECHAT_JOIN);
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getJoinGameTableId(), 345678u);
    EXPECT_EQ(BQT_AppData::getInstance()->entryMode, 2);
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 0) << "used up";
}

// The link arrives while the lobby is already open with a screen on it. The lobby must pick it up
// within 0.3 s without being entered again, and close that screen on the way.
TEST_F(LobbyTest, ADeepLinkClosesTheOpenScreens) {
    openLobby(1);
    tapButton("CreateRoomBtn");
    MWCallBack::getInstance()->SetCallBack("111222");
    clock().advance(0.3);
    EXPECT_EQ(lobby_->getChildByName(WeChatBQT_CreateRoomLayer::kName), nullptr);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getJoinGameTableId(), 111222u);
}

TEST_F(LobbyTest, BackFromTheBackgroundRejoinsTheSameRoomOnTheSameServer) {
    openLobby(3);
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    gc->setCurrentRoomNumber(654321);
    // With this reason set, entering the lobby again must open the stored room on the server in
    // currentServerId, without a button press. The reason has to be back at 0 afterwards, or the
    // next entrance would see it again.
    gc->returnReason = 11;
    BQT_AppData::getInstance()->currentServerId = 2;
    pushScene();
    eng::Director::getInstance()->popScene();
    clock().step();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].serverId, 2);
    EXPECT_EQ(opened_[0].mode, SCENE_WECHAT_JOIN);
    EXPECT_EQ(gc->getJoinGameTableId(), 654321u);
    EXPECT_EQ(gc->returnReason, 0);
}

TEST_F(LobbyTest, ARejoinThePlazaAskedForDuringTheFirstLoginStartsFromTheLobby) {
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    gc->setServerList({server(1)});
    // Recording starts before the lobby exists, because the held rejoin is checked against opened_
    // before openLobby is called.
    recordOpenings();
    gc->setHoldRejoin(true);
    gc->rejoinRoom(SCENE_WECHAT_JOIN);
    EXPECT_TRUE(opened_.empty()) << "held while the first login shows";
    gc->setHoldRejoin(false);
    // With false the lobby is returned before its entrance has played, so the held rejoin has to
    // start without waiting for the entrance to finish.
    openLobby(1, false);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].mode, SCENE_WECHAT_JOIN);
    // 0 means that nothing is pending: the lobby took the request, so it cannot be started twice.
    EXPECT_EQ(gc->takePendingRejoin(), 0);
}

TEST_F(LobbyTest, TheNoticeRunsThroughItsStripAndStartsOver) {
    openLobby();
    auto* clip =
        dynamic_cast<eng::ClippingNode*>(lobby_->getChildByName(WeChatBQT_LobbyScene::kClippingName));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getPosition(), eng::Vec2(401, 587));
    EXPECT_EQ(clip->getLocalZOrder(), 9);
    auto* label = dynamic_cast<eng::Label*>(clip->getChildren().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), WeChatBQT_LobbyScene::noticeText());
    // The notice begins with 89 spaces, so its first visible character is at index 89. They are
    // part of the label's string and count towards its width.
    EXPECT_EQ(label->getString().find_first_not_of(' '), 89u);
    const float width = label->getContentSize().width;
    const float x0 = label->getPositionX();
    EXPECT_LT(x0, 0) << "it has been running since the lobby was built";
    clock().advance(2.0);
    // Two seconds at 70 points a second move the label 140 points to the left.
    EXPECT_NEAR(label->getPositionX(), x0 - 140, 1.0) << "70 points a second";
    // Marked, since a new strip may well be made at the freed one's address.
    clip->setTag(4242);
    // The pass ends when the label's x reaches -width, which is width + x0 - 140 points away. With
    // a width of 2000 and x0 at -50 that is 1810 points, or about 25.9 s. The added 1.1 s covers
    // the one-second pause and a small margin.
    clock().advance((width + x0 - 140) / 70.0f + 1.1f);
    auto* again = lobby_->getChildByName(WeChatBQT_LobbyScene::kClippingName);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getTag(), 4242) << "a new pass after a one-second pause";
    EXPECT_NE(lobby_->getChildByName("GongGaoBg"), nullptr);
}

TEST_F(LobbyTest, TheBindModeShowsOrHidesTheInvitationButton) {
    openLobby();
    auto* award = node("AwardBtn");
    EXPECT_FALSE(award->isVisible());
    // On comes first because the button starts hidden; checking off first would pass even if the
    // notification did nothing.
    for (bool on : {true, false}) {
        eng::Dictionary* d = eng::Dictionary::create();
        d->set("Content", on);
        eng::NotificationCenter::getInstance()->postNotification("requestGetBindMode", d);
        EXPECT_EQ(award->isVisible(), on);
    }
}

TEST_F(LobbyTest, AFailedShareSaysWhy) {
    openLobby();
    struct Case {
        int code;
        const char* text;
    };
    // Codes 208 and 1211 share the text about installing WeChat, while 1210 gets the general one.
    // The alert is not dismissed between cases, so a new failure has to replace the text already
    // showing.
    for (const Case& c :
         {Case{208, "请先安装微信"}, Case{1211, "请先安装微信"}, Case{1210, "分享失败，请稍后再试"}}) {
        WeChatBQT_GameControl::getInstance()->onWeChatShareFailed(c.code);
        EXPECT_EQ(Alert::getInstance()->getText(), c.text) << c.code;
    }
}

TEST_F(LobbyTest, TheAvatarShowsWhenItDecodesAndIsDeletedWhenItDoesNot) {
    openLobby();
    const std::string path = LoadWXImg::cachedAvatarPath(1001);
    auto* frame = dynamic_cast<eng::ui::ImageView*>(node("HeadFrame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the notification makes the lobby read it.
    std::ofstream(path) << "not a picture";
    eng::NotificationCenter::getInstance()->postNotification(LoadWXImg::kFinished);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(path));

    eng::Image* picture = eng::Image::create();
    // The 4 by 4 picture needs exactly 16 pixels. It is much smaller than the frame, so the size
    // check below would catch a frame that shrank to fit its picture.
    ASSERT_TRUE(picture->initWithPixels(4, 4, std::vector<uint32_t>(16, eng::Image::pack(200, 10, 10, 255))));
    ASSERT_TRUE(picture->saveToFile(path));
    eng::NotificationCenter::getInstance()->postNotification(LoadWXImg::kFinished);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->getContentSize(), eng::Size(96, 96)) << "shown in the frame's size";
}

// Leaving and being destroyed are different things. A push only puts the buttons back to where the
// entrance starts and keeps the game control running; replacing the scene ends both the lobby and
// the game control's set-up.
TEST_F(LobbyTest, LeavingHidesTheButtonsAndTheDestroyedLobbyUndoesTheGameControl) {
    openLobby(2);
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getServerList().size(), 2u)
        << "only the kind-106 servers";
    pushScene();
    EXPECT_FALSE(node("CreateRoomBtn")->isVisible());
    // This is 501 points to the right of the place at x 1010 where the entrance leaves the button.
    EXPECT_EQ(node("JoinRoomBtn")->getPosition(), eng::Vec2(1511, 445));
    EXPECT_TRUE(WeChatBQT_GameControl::getInstance()->isInitialised());
    eng::Director::getInstance()->popScene();
    clock().step();
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    // The replacement destroys the lobby during the coming steps, so the fixture's pointer is
    // dropped before it can dangle.
    lobby_ = nullptr;
    clock().step(2);
    EXPECT_FALSE(WeChatBQT_GameControl::getInstance()->isInitialised());
}

}  // namespace
