/*
 * Drives the shared alert dialog through its life: shown on the running scene, answered by a
 * button or a tap on the background, then taken off once its exit animation has run. Tests call
 * the two init methods with a text and an action name, press or touch, advance the clock by hand
 * and look at the scene, the raised events and the sounds. The alert is one shared object, so a
 * second init reuses it, and loops remove it between rounds. Showing and being on a scene are
 * separate states, because the exit animation lies between them.
 */
#include <string>
#include <vector>

#include "app/ui/CommonMethod.h"
#include "engine/render/Capture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/Text.h"
#include "tests/screens_room/DialogFixture.h"

namespace {

// A corner of the window: the background, away from the dialog's panel.
const eng::Vec2 kOutside(20, 20);

// Shortcuts to the shared alert on top of the dialog fixture, which supplies the scene, the clock,
// the touches and the event recorder.
class AlertTest : public DialogTest {
  protected:
    WeChatBQT_AlertLayer* alert() { return WeChatBQT_AlertLayer::getInstance(); }
    eng::Node* node(const std::string& name) { return alert()->seekByName(name); }
    // Long enough for any enter or leave range of the timeline.
    void settle() { clock().advance(0.5); }
    // True while the alert hangs on some scene, which includes the exit animation. isShowing()
    // already turns false at the press.
    bool onScene() const { return WeChatBQT_AlertLayer::getInstance()->getParent() != nullptr; }
};

TEST_F(AlertTest, OneButtonShowsOnTheRunningSceneAndItsButtonClosesIt) {
    // A waiting layer is put up first, so that the alert has one to remove.
    CommonMethod::addWaitingLayer(0);
    alert()->initTextByOneBtn("找不到房间！", "", false, false);
    EXPECT_EQ(running()->getChildByName("WaitingLayer"), nullptr);
    ASSERT_EQ(running()->getChildByTag(999), alert());
    EXPECT_EQ(alert()->getName(), "BQT_AlertLayer");
    EXPECT_EQ(alert()->getLocalZOrder(), 100);
    // The empty action given above is stored as "null", the name for an alert that has nothing to
    // do but close.
    EXPECT_EQ(alert()->getAction(), "null");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(node("TipsText"))->getString(), "找不到房间！");
    EXPECT_TRUE(BQT_AppData::getInstance()->dialogOpen);
    EXPECT_TRUE(node("SureButton1")->isVisible());
    EXPECT_FALSE(node("SureButton2")->isVisible());
    EXPECT_FALSE(node("CancelButton")->isVisible());
    EXPECT_EQ(effectCount("Alert_Open.mp3"), 1u);

    settle();
    touch(node("SureButton1"));
    EXPECT_FALSE(alert()->isShowing());
    EXPECT_TRUE(onScene()) << "the exit animation runs first";
    EXPECT_EQ(effectCount("Alert_Close.mp3"), 1u);
    settle();
    EXPECT_FALSE(onScene());
    // The flag that a dialog is open is checked after the exit has ended, together with the
    // removal from the scene.
    EXPECT_FALSE(BQT_AppData::getInstance()->dialogOpen);
}

TEST_F(AlertTest, TheSecondAlertReplacesTheFirstAtOnce) {
    alert()->initTextByOneBtn("first", "null", false, false);
    // After 0.05 seconds the first alert is still coming in, so the second one interrupts its
    // entrance.
    clock().advance(0.05);
    alert()->initTextByTwoBtn("second?", "EVENT_WECHAT_QuitGameNotStart", -1);
    EXPECT_EQ(effectCount("Alert_Close.mp3"), 0u) << "no exit for the first";
    EXPECT_TRUE(alert()->isShowing());
    EXPECT_TRUE(alert()->isTwoButton());
    EXPECT_EQ(alert()->getText(), "second?");
    EXPECT_FALSE(node("SureButton1")->isVisible());
    EXPECT_TRUE(node("SureButton2")->isVisible());
    EXPECT_TRUE(node("CancelButton")->isVisible());
    size_t dialogs = 0;
    // Each comparison adds 0 or 1, so the sum is the number of children with the alert's tag. It
    // must be 1, as the second alert reuses the same node.
    for (eng::Node* c : running()->getChildren()) dialogs += c->getTag() == 999;
    EXPECT_EQ(dialogs, 1u);

    // A new alert while the old one is leaving: the old exit must not take the new one away.
    alert()->pressCancel();
    alert()->initTextByOneBtn("third", "null", false, false);
    settle();
    EXPECT_TRUE(alert()->isShowing());
    EXPECT_EQ(alert()->getText(), "third");
}

// The third argument decides whether a tap beside the panel closes the alert.
TEST_F(AlertTest, TheBackgroundClosesAOneButtonAlertOnlyWhenAskedTo) {
    for (bool tapOutside : {true, false}) {
        SCOPED_TRACE(tapOutside);
        alert()->initTextByOneBtn("网络异常", "null", tapOutside, false);
        settle();
        touchAt(kOutside);
        settle();
        EXPECT_EQ(onScene(), !tapOutside);
        // In the second round the alert is still up, so it is taken down by hand. Otherwise it
        // would stay on the scene after the loop.
        alert()->removeChildLayer();
    }
}

// Each of the three answers closes the alert, but confirming alone raises the action as an event.
TEST_F(AlertTest, TwoButtonAnswers) {
    struct Case {
        const char* what;
        // A pointer to the method to call, so that one loop body serves the three answers.
        void (WeChatBQT_AlertLayer::*press)();
        size_t events;
    };
    const Case cases[] = {{"confirm", &WeChatBQT_AlertLayer::pressConfirm, 1},
                          {"cancel", &WeChatBQT_AlertLayer::pressCancel, 0},
                          {"background", &WeChatBQT_AlertLayer::tapBackground, 0}};
    // The recorder fills this list as events arrive. It is cleared at the start of each round, so
    // the counts don't add up across cases.
    std::vector<std::string>* raised = recordEvent("EVENT_WECHAT_DISSOLVE_GAME_ROOM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raised->clear();
        alert()->initTextByTwoBtn("确定解散房间吗？", "EVENT_WECHAT_DISSOLVE_GAME_ROOM", -1);
        settle();
        (alert()->*c.press)();
        settle();
        EXPECT_FALSE(onScene());
        EXPECT_EQ(raised->size(), c.events);
    }
}

// The same answers as above, but through touch positions, so the hit areas of the background and
// the confirm button are checked too.
TEST_F(AlertTest, RealTouchesOnTheTwoButtonAlert) {
    std::vector<std::string>* raised = recordEvent("WeChatBQT_Event_Relogin");
    alert()->initTextByTwoBtn("重新登录？", "WeChatBQT_Event_Relogin", -1);
    settle();
    touchAt(kOutside);
    settle();
    EXPECT_FALSE(onScene());
    EXPECT_TRUE(raised->empty());

    alert()->initTextByTwoBtn("重新登录？", "WeChatBQT_Event_Relogin", -1);
    settle();
    touch(node("SureButton2"));
    EXPECT_EQ(*raised, std::vector<std::string>{"WeChatBQT_Event_Relogin"});
}

// In private room mode the action name decides. "null" and the empty action just close,
// GAME_RELOGON closes and raises its event, and GAME_LOGON_INFO leaves the alert on the scene.
TEST_F(AlertTest, ConfirmActionsInPrivateRoomMode) {
    struct Case {
        const char* action;
        bool closes;
        bool relogon;
    };
    const Case cases[] = {{"null", true, false},
                          {"", true, false},
                          {"GAME_RELOGON", true, true},
                          {"GAME_LOGON_INFO", false, false}};
    BQT_AppData::getInstance()->privateRoom = 1;
    std::vector<std::string>* raised = recordEvent("GAME_RELOGON");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        raised->clear();
        alert()->initTextByOneBtn("text", c.action, false, false);
        settle();
        alert()->pressConfirm();
        settle();
        EXPECT_EQ(onScene(), !c.closes);
        EXPECT_EQ(raised->size(), c.relogon ? 1u : 0u);
        alert()->removeChildLayer();
    }
}

// The counterpart of the last case above: the same GAME_LOGON_INFO closes the alert here, where
// private room mode has not been switched on.
TEST_F(AlertTest, BeforeTheLobbyEveryConfirmCloses) {
    alert()->initTextByOneBtn("text", "GAME_LOGON_INFO", false, false);
    alert()->pressConfirm();
    settle();
    EXPECT_FALSE(onScene());
}

TEST_F(AlertTest, LeavingTheGamePopsAfterAFifthOfASecond) {
    BQT_AppData::getInstance()->privateRoom = 1;
    for (const char* action : {"closeGame", "popToLobby"}) {
        SCOPED_TRACE(action);
        // A second scene goes on the stack to play the table, so that leaving the game has
        // something to pop.
        eng::Scene* table = pushScene();
        ASSERT_EQ(eng::Director::getInstance()->getSceneCount(), 2u);
        MWCallBack::getInstance()->SetCallBack("123456");
        alert()->initTextByOneBtn("房间已解散", action, false, false);
        alert()->pressConfirm();
        alert()->pressConfirm();  // a second press does not pop twice
        // The two advances sit on either side of the 0.2 second delay: at 0.18 the table still
        // runs and the room number is kept, at 0.23 both are gone.
        clock().advance(0.18);
        EXPECT_EQ(running(), table);
        EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 123456);
        clock().advance(0.05);
        EXPECT_EQ(running(), scene_);
        EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
        EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 0);
        EXPECT_FALSE(onScene());
        EXPECT_FALSE(BQT_AppData::getInstance()->dialogOpen);
    }
}

TEST_F(AlertTest, RoomCardShortageOpensTheLoaderInModeSeven) {
    BQT_AppData::getInstance()->privateRoom = 1;
    std::vector<int> modes;
    eng::Scene* loader = nullptr;
    // The factory replaces the real scene loader and notes the mode it is asked for. It refers to
    // the locals modes and loader.
    WeChatBQT_AlertLayer::setSceneLoaderFactory([&](int mode) {
        modes.push_back(mode);
        loader = eng::Scene::create();
        return loader;
    });
    alert()->initTextByOneBtn("房卡不足", "WeChatBQT_Event_GMFK", false, false);
    alert()->pressConfirm();
    clock().step();
    EXPECT_EQ(modes, std::vector<int>{7});
    EXPECT_EQ(running(), loader);
    EXPECT_FALSE(onScene());
}

// The static callback leaves a one-button alert alone, since that is a message to read, and closes
// a pending question.
TEST_F(AlertTest, TheGameBeginningClosesOnlyATwoButtonAlert) {
    alert()->initTextByOneBtn("message", "null", false, false);
    WeChatBQT_AlertLayer::TwocancelBtnCallBack();
    EXPECT_TRUE(alert()->isShowing());
    alert()->initTextByTwoBtn("离开房间？", "EVENT_WECHAT_QuitGameNotStart", -1);
    WeChatBQT_AlertLayer::TwocancelBtnCallBack();
    EXPECT_FALSE(alert()->isShowing());
}

TEST_F(AlertTest, TheGameControlAlertsThroughIt) {
    BQT_AppData::getInstance()->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
    WeChatBQT_GameControl::getInstance()->searchRoom(1);
    EXPECT_TRUE(alert()->isShowing());
    EXPECT_EQ(alert()->getText(), "找不到房间！");
    EXPECT_EQ(alert()->getAction(), "null");
    EXPECT_FALSE(alert()->isTwoButton());
}

// The alert has one parent at a time, so showing it on a new scene must also take it off the old
// one.
TEST_F(AlertTest, ItMovesToTheSceneRunningWhenItIsShown) {
    alert()->initTextByOneBtn("one", "null", false, false);
    eng::Scene* next = pushScene();
    alert()->initTextByOneBtn("two", "null", false, false);
    EXPECT_EQ(alert()->getParent(), next);
    EXPECT_EQ(scene_->getChildByTag(999), nullptr);
}

TEST_F(AlertTest, ACaptureShowsThePanelAndItsButtons) {
    alert()->initTextByTwoBtn("是否解散房间？", "closeGame", -1);
    settle();
    // Kept where a developer can look at it when asked for.
    const char* keep = std::getenv("MJ_SHOT_DIR");
    // Without the environment variable the picture goes to the fixture's own directory.
    const std::string path = std::string(keep ? keep : dir_.c_str()) + "/alert_two_buttons.png";
    EXPECT_EQ(eng::captureScreen(path), path);

    eng::SoftwareRenderer r(1280, 720);
    eng::Director::getInstance()->drawScene(&r);
    auto brightness = [&](const eng::Vec2& p) {
        const eng::Color4B c = r.colorAt(int(p.x), int(p.y));
        // The channels are summed as ints, so the result runs from 0 to 765. More than 600 means
        // over 200 a channel on average, less than 150 means under 50.
        return c.r + c.g + c.b;
    };
    auto centre = [&](const char* name) {
        eng::Node* n = node(name);
        return n->convertToWorldSpace(
            eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    };
    // A light panel over a darkened window, a green confirm and an amber cancel.
    EXPECT_GT(brightness(eng::Vec2(640, 250)), 600);
    EXPECT_LT(brightness(kOutside), 150);
    // The sample lies 60 pixels left of the button's centre, so the button has to reach at least
    // that far to give its own colour.
    const eng::Color4B sure = r.colorAt(int(centre("SureButton2").x) - 60, int(centre("SureButton2").y));
    EXPECT_GT(sure.g, sure.r);
    const eng::Color4B cancel = r.colorAt(int(centre("CancelButton").x) - 60, int(centre("CancelButton").y));
    EXPECT_GT(cancel.r, cancel.b);
}

}  // namespace
