// The first-login screen on its own (no servers): the hand-over from the loading screen, the
// agreement and the disclaimer, the button layout, the back key and the exit panel, the update
// check, the WeChat button's guards, the answers it reacts to, the login notice and the deep link.

#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/startup/LB_KeyManager.h"
#include "app/startup/LB_LoadingScene.h"
#include "app/startup/MWCallBack.h"
#include "app/ui/WaitingLayer.h"
#include "engine/Value.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "plaza/records/GameServerInfo.h"
#include "screens/account/LB_AgreementLayer.h"
#include "screens/account/LB_NoticeLayer.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "tests/screens_account/AccountFixture.h"

namespace {

using Alert = WeChatBQT_AlertLayer;

class FirstLoginTest : public AccountTest {};

// The two advances bracket the hand-over: at 1.4 seconds the login screen must not be there yet,
// at 1.6 seconds it must be.
TEST_F(FirstLoginTest, TheLoadingScreenHandsOverAfterASecondAndAHalf) {
    eng::Director::getInstance()->replaceScene(LB_LoadingScene::createScene());
    // One frame runs first, so that the measured time starts with the loading screen in place.
    clock().step();
    clock().advance(1.4);
    EXPECT_EQ(running()->getChildByName(LB_FirstLoginScene::kName), nullptr);
    clock().advance(0.2);
    EXPECT_NE(running()->getChildByName(LB_FirstLoginScene::kName), nullptr);
}

// Taps the login button with the tick missing and expects a dialog in place of a call to the host,
// then checks that the tick box switches on and off again.
TEST_F(FirstLoginTest, WithoutTheAgreementTickedNothingHappens) {
    installHost(host());
    openFirstLogin();
    EXPECT_FALSE(ticked()) << "a fresh player ticks it himself";
    // This button only dismisses the disclaimer. The user agreement has its own tick in ImageCK,
    // which is still off when the login button is tapped next.
    touch(node("AgreeButton"));
    touch(node("RegisteredBtn"));
    ASSERT_TRUE(Alert::getInstance()->isShowing());
    EXPECT_EQ(Alert::getInstance()->getText(), "您必须先同意用户协议！");
    EXPECT_EQ(hostCalls("LoginWX"), 0);
    // The dialog is a shared instance and still showing, so it is taken down before the tick box
    // is tapped.
    Alert::getInstance()->removeChildLayer();
    touch(node("ImageCK"));
    EXPECT_TRUE(ticked());
    touch(node("ImageCK"));
    EXPECT_FALSE(ticked()) << "the tick box toggles";
}

// No tap is made here: the secret must be stored before the screen opens, because the tick is
// expected as soon as it is up.
TEST_F(FirstLoginTest, AStoredSecretMeansTheAgreementWasAccepted) {
    storeWeChatSecret(1001, "s");
    openFirstLogin();
    EXPECT_TRUE(ticked());
}

TEST_F(FirstLoginTest, TheGuestButtonIsOfferedOnlyAgainstTheDevelopmentPlaza) {
    openFirstLogin();
    // Copied before the layout changes, since both arrangements are measured from BtnNode2. With
    // two buttons the guest button stands 200 to the left of it and the WeChat button on BtnNode3;
    // with one, the WeChat button moves onto BtnNode2.
    const eng::Vec2 node2 = node("BtnNode2")->getPosition();
    EXPECT_TRUE(node("TouristBtn")->isVisible());
    EXPECT_EQ(node("TouristBtn")->getPosition(), eng::Vec2(node2.x - 200, node2.y));
    EXPECT_EQ(node("RegisteredBtn")->getPosition(), node("BtnNode3")->getPosition());

    // Naming a server in the configuration is what ends the guest offer. The open screen is not
    // expected to notice by itself, so the buttons are arranged again by hand below.
    LB_GameCfg::getInstance()->readCfgText(
        "<GameCfg><Android_Server>plaza.example.com</Android_Server></GameCfg>");
    login_->displayLoginButton();
    EXPECT_FALSE(node("TouristBtn")->isVisible());
    EXPECT_EQ(node("RegisteredBtn")->getPosition(), node2);
}

// Acceptance is kept in UserDefault and not in the screen, which is why the second screen opened
// here starts without the panel.
TEST_F(FirstLoginTest, TheDisclaimerShowsUntilItIsAccepted) {
    openFirstLogin();
    ASSERT_TRUE(node("MianZePanel")->isVisible());
    touch(node("AgreeButton"));
    EXPECT_FALSE(node("MianZePanel")->isVisible());
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(LB_FirstLoginScene::kAgreedDisclaimerKey));
    openFirstLogin();
    EXPECT_FALSE(node("MianZePanel")->isVisible()) << "accepted once is enough";
}

// The screen owns one agreement layer for its whole life and only adds it to or removes it from
// its children. The raw pointer is used again after the first closing, so the layer must be kept
// alive by a reference other than its parent's.
TEST_F(FirstLoginTest, TheAgreementComesWithTheLinkAndGoesWithItsButtonAndStaysAlive) {
    openFirstLogin();
    LB_AgreementLayer* agreement = login_->getAgreementLayer();
    ASSERT_NE(agreement, nullptr);
    touch(node("AgreeButton"));
    touch(node("UserTextBG"));
    EXPECT_EQ(login_->getChildByName(LB_AgreementLayer::kName), agreement);
    // The search starts at the layer's first child, the root of its loaded layout.
    touch(agreement->getChildren().front()->seekByName("SureButton"));
    EXPECT_EQ(login_->getChildByName(LB_AgreementLayer::kName), nullptr);
    touch(node("UserTextBG"));
    EXPECT_EQ(login_->getChildByName(LB_AgreementLayer::kName), agreement) << "the same layer again";
    touch(agreement->getChildren().front()->seekByName("XieYiPanel"));
    EXPECT_EQ(login_->getChildByName(LB_AgreementLayer::kName), nullptr) << "a tap on the text closes too";
}

// Each press of back deals with one thing, topmost first: the first removes the notice, the second
// the agreement, and only the third, with nothing left above the screen, opens the exit panel. A
// single press that closed two layers would fail the check that the agreement is still there.
TEST_F(FirstLoginTest, BackClosesTheNoticeThenTheAgreementThenTogglesTheExitPanel) {
    openFirstLogin();
    touch(node("AgreeButton"));
    touch(node("UserTextBG"));
    LB_NoticeLayer* notice = LB_NoticeLayer::create();
    notice->setStrText("公告");
    notice->setdisplayType(LB_NoticeLayer::kText);
    login_->addChild(notice, 30);
    pressBack();
    EXPECT_EQ(login_->getChildByName(LB_FirstLoginScene::kNoticeName), nullptr);
    EXPECT_NE(login_->getChildByName(LB_AgreementLayer::kName), nullptr);
    pressBack();
    EXPECT_EQ(login_->getChildByName(LB_AgreementLayer::kName), nullptr);
    // Fetched as a direct child of the layout root because the panel contains a node of the same
    // name.
    eng::Node* exit = login_->getLayoutRoot()->getChildByName("ExitPanel");
    EXPECT_FALSE(exit->isVisible());
    pressBack();
    EXPECT_TRUE(exit->isVisible());
    touch(exit->seekByName("CancleBtn"));
    EXPECT_FALSE(exit->isVisible());
    pressBack();
    touch(exit->seekByName("ConfirmBtn"));
    EXPECT_TRUE(eng::Director::getInstance()->isEndRequested());
    // The director outlives the test, so a pending end request would carry over into the next one.
    eng::Director::getInstance()->clearEndRequest();
}

// While the authorisation flag is set, back clears it and is used up by that: the exit panel must
// not open with the same press.
TEST_F(FirstLoginTest, BackDuringAWeChatAuthorisationOnlyEndsIt) {
    openFirstLogin();
    LB_User::getInstance()->setisWeiLogin(true);
    pressBack();
    EXPECT_FALSE(LB_User::getInstance()->getisWeiLogin());
    EXPECT_FALSE(login_->getLayoutRoot()->getChildByName("ExitPanel")->isVisible());
}

// The host answers 500 each time. Three seconds leave room for all the tries, and after the third
// the update address falls back to the reserve one.
TEST_F(FirstLoginTest, AFailingUpdateCheckIsTriedThreeTimesThenGivenUp) {
    installHost(host(true, 500));
    openFirstLogin(3.0);
    EXPECT_EQ(hostCalls("checkAppUpdate"), 3);
    EXPECT_EQ(LB_FirstLoginScene::updateTries(), 3);
    EXPECT_EQ(LB_GameCfg::getInstance()->getAndroidUpdateUrl(), "http://reserve") << "the reserve address";
    // The tries are read from the class and not from one screen. The second screen therefore finds
    // the limit already reached: it asks once, which brings the host's count from 3 to 4, and does
    // not start another round of three.
    openFirstLogin(3.0);
    EXPECT_EQ(hostCalls("checkAppUpdate"), 4) << "asked once more by the next screen and then not again";
}

// The same three seconds as in the failing case, so a needless retry would have had time to show
// up in the count. The main address stays in use.
TEST_F(FirstLoginTest, AnUpToDateAppIsCheckedOnce) {
    installHost(host(true, 200));
    openFirstLogin(3.0);
    EXPECT_EQ(hostCalls("checkAppUpdate"), 1);
    EXPECT_EQ(LB_GameCfg::getInstance()->getAndroidUpdateUrl(), "http://main");
}

// The second tap falls inside the button's waiting time and must not reach the host. The missing
// WeChat is reported a little later through the dialog and not by the tap itself.
TEST_F(FirstLoginTest, WithoutWeChatTwoTapsAskTheHostOnceAndSayToInstallIt) {
    installHost(host(false));
    openFirstLogin();
    touch(node("AgreeButton"));
    touch(node("ImageCK"));
    touch(node("RegisteredBtn"));
    touch(node("RegisteredBtn"));
    EXPECT_EQ(hostCalls("LoginWX"), 1) << "the button waits 2 seconds";
    clock().step(2);
    ASSERT_TRUE(Alert::getInstance()->isShowing());
    EXPECT_EQ(Alert::getInstance()->getText(), "请您先安装微信！");
    Alert::getInstance()->removeChildLayer();
    // Carries the clock past the 2 second wait, so the third tap counts again.
    clock().advance(2.1);
    touch(node("RegisteredBtn"));
    EXPECT_EQ(hostCalls("LoginWX"), 2);
}

TEST_F(FirstLoginTest, AfterThePlazaConfirmedTheButtonsDoNothing) {
    installHost(host());
    openFirstLogin();
    // The disclaimer is accepted and the tick set so that neither can be what stops the taps: only
    // the signed-in state is left to do it.
    touch(node("AgreeButton"));
    touch(node("ImageCK"));
    LB_User::getInstance()->setIsWeChatLogin(true);
    eng::NotificationCenter::getInstance()->postNotification("EVENT_SERVER_SUCCESS", LB_User::getInstance());
    EXPECT_TRUE(login_->isSignedIn());
    touch(node("RegisteredBtn"));
    touch(node("TouristBtn"));
    EXPECT_EQ(hostCalls("LoginWX"), 0);
    // Peeking must not create the request object, so null here shows that neither button started a
    // plaza logon.
    EXPECT_EQ(LB_PlazaClientRequest::peekInstance(), nullptr);
}

TEST_F(FirstLoginTest, ARefusedWeChatLoginShowsTheMessageAndForgetsTheSecret) {
    storeWeChatSecret(1001, "old");
    openFirstLogin();
    eng::NotificationCenter::getInstance()->postNotification("WECHAT_CODE_HIDE_BTN");
    EXPECT_FALSE(node("RegisteredBtn")->isVisible());
    eng::Dictionary* answer = eng::Dictionary::create();
    answer->set("Retcode", 0);
    // The key is spelled Messagee, and the dialog text checked below shows that the screen reads
    // it under this spelling.
    answer->set("Messagee", "微信授权已过期，请重新授权");
    eng::NotificationCenter::getInstance()->postNotification("requestWechatLogin", answer);
    EXPECT_EQ(Alert::getInstance()->getText(), "微信授权已过期，请重新授权");
    EXPECT_FALSE(LB_FirstLoginScene::hasStoredWeChatSecret());
    // The default of -1 tells a stored 0 from a missing key: the user id has to be written back as
    // 0, not merely absent.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(accountkeys::kWeChatLoginUserId, -1), 0);
    EXPECT_TRUE(node("RegisteredBtn")->isVisible()) << "he can try again";
}

// Hiding the buttons also puts up the waiting overlay, as the assertion below confirms. An answer
// that carries no object at all must still take the overlay away and bring back a button that can
// be tapped, or the player would be stuck.
TEST_F(FirstLoginTest, AnUnreadableWeChatLoginAnswerKeepsTheButtonsUsable) {
    openFirstLogin();
    eng::NotificationCenter::getInstance()->postNotification("WECHAT_CODE_HIDE_BTN");
    ASSERT_NE(running()->getChildByName(WaitingLayer::kName), nullptr);
    eng::NotificationCenter::getInstance()->postNotification("requestWechatLogin");
    EXPECT_EQ(running()->getChildByName(WaitingLayer::kName), nullptr);
    auto* weChat = dynamic_cast<eng::ui::Widget*>(node("RegisteredBtn"));
    EXPECT_TRUE(weChat->isVisible());
    EXPECT_TRUE(weChat->isEnabled());
}

// The error arrives as a plain string value and is shown word for word.
TEST_F(FirstLoginTest, APlazaErrorIsShownAndTheButtonsComeBack) {
    openFirstLogin();
    eng::NotificationCenter::getInstance()->postNotification(
        "EVENT_SERVER_ERROR", eng::ValueRef::create(eng::Value("游客登录暂未开放")));
    EXPECT_EQ(Alert::getInstance()->getText(), "游客登录暂未开放");
    EXPECT_TRUE(dynamic_cast<eng::ui::Widget*>(node("TouristBtn"))->isEnabled());
}

TEST_F(FirstLoginTest, AServerListWithoutPrivateRoomServersOpensTheLobbyWithNone) {
    openFirstLogin();
    eng::RefArray* list = eng::RefArray::create();
    // The only server in the list is of kind 107, which the lobby does not take for a private
    // room. The list is therefore not empty, yet the lobby must open with none.
    GameServerInfo* other = GameServerInfo::create();
    other->kindId = 107;
    other->serverId = 3;
    list->push_back(other);
    eng::RefDictionary* dict = eng::RefDictionary::create();
    dict->set("GAME_SERVER_INFO", list);
    // The list has to be stored before the event is posted, because the event itself carries
    // nothing.
    LB_User::getInstance()->setRoomListDic(dict);
    eng::NotificationCenter::getInstance()->postNotification("LB_EVENT_LIST_FINISH");
    clock().step(2);
    ASSERT_NE(running()->getChildByName(WeChatBQT_LobbyScene::kName), nullptr);
    EXPECT_TRUE(WeChatBQT_GameControl::getInstance()->getServerList().empty());
    EXPECT_EQ(LB_KeyManager::getInstance()->GetCurGameTag(), 4);
    EXPECT_EQ(effectCount("Sence_Change.mp3"), 1u);
}

TEST_F(FirstLoginTest, TheLoginNoticeOpensAsTextAsPictureOrSaysItFailed) {
    openFirstLogin();
    // Stands in for the server's answer. Isshow picks the outcome: 0 opens nothing, -1 reports an
    // error, 1 shows Notice as text and 2 loads the picture at WebUrl.
    auto post = [](int show, const char* notice, const char* url) {
        eng::Dictionary* d = eng::Dictionary::create();
        d->set("Isshow", show);
        d->set("Notice", notice);
        d->set("WebUrl", url);
        eng::NotificationCenter::getInstance()->postNotification("requestLoginNotice", d);
    };
    post(0, "", "");
    EXPECT_EQ(login_->getChildByName(LB_FirstLoginScene::kNoticeName), nullptr);
    post(-1, "", "");
    EXPECT_EQ(Alert::getInstance()->getText(), "获取公告出错");
    post(1, "今晚维护", "");
    auto* notice = dynamic_cast<LB_NoticeLayer*>(login_->getChildByName(LB_FirstLoginScene::kNoticeName));
    ASSERT_NE(notice, nullptr);
    // The screen puts leading spaces before the text as an indent, so the stored string differs
    // from the one posted.
    EXPECT_EQ(notice->getStrText(), "        今晚维护");
    EXPECT_EQ(notice->getdisplayType(), LB_NoticeLayer::kText);
    post(2, "", "http://127.0.0.1:9/a.png");
    EXPECT_EQ(login_->getChildByName(LB_FirstLoginScene::kNoticeName), notice) << "one notice at a time";
    // The open notice has to go first; only then does the same post create a new one, this time as
    // a picture.
    login_->removeChild(notice, true);
    post(2, "", "http://127.0.0.1:9/a.png");
    notice = dynamic_cast<LB_NoticeLayer*>(login_->getChildByName(LB_FirstLoginScene::kNoticeName));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getdisplayType(), LB_NoticeLayer::kPicture);
    EXPECT_EQ(notice->getStrText(), "http://127.0.0.1:9/a.png");
}

// The link arrives before any login screen exists, so the start stays pending through the first
// 0.3 seconds. The screen then picks it up within its 1.2 seconds and, having a stored secret,
// logs on without asking the host for a new authorisation.
TEST_F(FirstLoginTest, ADeepLinkStartWithAStoredSecretLogsInWithoutATap) {
    storeWeChatSecret(1001, "secret");
    LB_PlazaClientRequest::setPlazaPort(9);  // nothing listens: only the attempt counts here
    MWCallBack::getInstance()->SetCallBack("123456");
    clock().advance(0.3);
    EXPECT_TRUE(MWCallBack::getInstance()->isStartPending()) << "no screen could take it yet";
    openFirstLogin(1.2);
    EXPECT_FALSE(MWCallBack::getInstance()->isStartPending());
    EXPECT_NE(LB_PlazaClientRequest::peekInstance(), nullptr) << "the WeChat logon went out";
    EXPECT_EQ(LB_Token::getInstance()->getLoginType(), LB_Token::kLoginWeChat);
    EXPECT_EQ(hostCalls("LoginWX"), 0) << "no new authorisation";
}

// Same order and timing as with a secret, but the screen may start nothing by itself: neither a
// plaza logon nor a host call. The room number must survive, since the player still has to log in
// before it can be used.
TEST_F(FirstLoginTest, ADeepLinkStartWithoutASecretWaitsForTheTap) {
    installHost(host());
    MWCallBack::getInstance()->SetCallBack("123456");
    clock().advance(0.3);
    openFirstLogin(1.2);
    EXPECT_EQ(LB_PlazaClientRequest::peekInstance(), nullptr);
    EXPECT_EQ(hostCalls("LoginWX"), 0);
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 123456) << "kept for the lobby";
}

}  // namespace
