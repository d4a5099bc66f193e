/*
 * Opens the small room dialogs one at a time on the running scene, touches their controls and
 * checks what is stored, shown, sent or played. Each test prepares the stored settings or global
 * hooks it needs before open(), because the dialogs show the stored state when they are built.
 * Recording doubles stand in for the table and the share service and collect the calls that reach
 * them. Closing is checked by running the clock on and looking whether the dialog still has a
 * parent. The global hooks are cleared again after each test.
 */
#include <string>
#include <vector>

#include "app/ui/CommonMethod.h"
#include "engine/layout/Armature.h"
#include "engine/ui/Button.h"
#include "platform/Kits.h"
#include "platform/ShareKit.h"
#include "screens/room/WeChatBQT_LoadingLayer.h"
#include "screens/room/WeChatBQT_LobbySettingLayer.h"
#include "screens/room/WeChatBQT_RuleLayer.h"
#include "screens/room/WeChatBQT_SelectColorLayer.h"
#include "screens/room/WeChatBQT_WeiXinShareLayer.h"
#include "table/BQT_TableColorTarget.h"
#include "tests/screens_room/DialogFixture.h"

namespace {

class SmallScreensTest : public DialogTest {
  protected:
    // The colour target and the share kit are global and would reach into the next test. A test's
    // colour target is a local object that is already gone at this point, so the pointer is
    // cleared before the base fixture takes the scene down.
    void TearDown() override {
        BQT_TableColorTarget::setCurrent(nullptr);
        platform::Kits::reset();
        DialogTest::TearDown();
    }
    // Creates a screen, puts it on the running scene and lets 0.3 seconds pass before the test
    // touches it. The scene owns the screen, so the returned pointer holds only until the screen
    // removes itself.
    template <class T>
    T* open() {
        T* screen = T::create();
        EXPECT_NE(screen, nullptr);
        running()->addChild(screen, 10);
        clock().advance(0.3);
        return screen;
    }
    static eng::ui::Button* button(eng::Node* screen, const std::string& name) {
        return dynamic_cast<eng::ui::Button*>(screen->seekByName(name));
    }
    // Plays out a leave range; true when the screen took itself off the scene.
    bool leftTheScene(eng::Node* screen) {
        // The screen may drop off the scene while the clock runs; this reference keeps it alive
        // for the getParent() call afterwards.
        eng::RefPtr<eng::Node> keep(screen);
        clock().advance(0.3);
        return screen->getParent() == nullptr;
    }
};

TEST_F(SmallScreensTest, TogglingASwitchTwiceRestoresPictureAndSetting) {
    struct Case {
        const char* name;
        bool (BQT_AppData::*get)() const;
    };
    // The getters report the closed state, so true means the switch is off.
    const Case cases[] = {{"MusicBtn", &BQT_AppData::getCloseMusic},
                          {"EffectBtn", &BQT_AppData::getCloseEffect}};
    auto* settings = open<WeChatBQT_LobbySettingLayer>();
    BQT_AppData* data = BQT_AppData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ui::Button* b = button(settings, c.name);
        EXPECT_EQ(b->getNormalFile(), "BQT_setting_switch_on.png");
        touch(b);
        EXPECT_TRUE((data->*c.get)());
        EXPECT_EQ(b->getNormalFile(), "BQT_setting_switch_off.png");
        touch(b);
        EXPECT_FALSE((data->*c.get)());
        EXPECT_EQ(b->getNormalFile(), "BQT_setting_switch_on.png");
    }
    // The press that switches the effects back on is still silent.
    EXPECT_EQ(effectCount("Button_Switch.mp3"), 3u);
}

TEST_F(SmallScreensTest, TheSwitchesShowTheStoredSettings) {
    // Only the music is switched off, so the two buttons must show different pictures and cannot
    // share one setting.
    BQT_AppData::getInstance()->setCloseMusic(true);
    auto* settings = open<WeChatBQT_LobbySettingLayer>();
    EXPECT_EQ(button(settings, "MusicBtn")->getNormalFile(), "BQT_setting_switch_off.png");
    EXPECT_EQ(button(settings, "EffectBtn")->getNormalFile(), "BQT_setting_switch_on.png");
}

TEST_F(SmallScreensTest, TheChosenVoiceButtonIsDisabled) {
    auto* settings = open<WeChatBQT_LobbySettingLayer>();
    eng::ui::Button* mandarin = button(settings, "Button_1");
    eng::ui::Button* dialect = button(settings, "Button_2");
    EXPECT_FALSE(mandarin->isEnabled());  // "SiteID" 1 by default
    EXPECT_TRUE(dialect->isEnabled());
    touch(dialect);
    // The second button stands for the value 0 and the first for 1, so the number in a button's
    // name is not the stored value. The chosen button is disabled and the other one enabled.
    EXPECT_EQ(BQT_AppData::getInstance()->getSiteID(), 0);
    EXPECT_TRUE(mandarin->isEnabled());
    EXPECT_FALSE(dialect->isEnabled());
    touch(mandarin);
    EXPECT_EQ(BQT_AppData::getInstance()->getSiteID(), 1);
    EXPECT_FALSE(mandarin->isEnabled());
}

TEST_F(SmallScreensTest, CloseAndQuitSaveClearTheDialogFlagAndLeave) {
    int quits = 0;
    // The lambda holds a reference to the local counter, so the observer has to be removed before
    // the test ends.
    eng::NotificationCenter::getInstance()->addObserver(
        scene_, [&](eng::Ref*) { ++quits; }, "CLOSESETTINGANDQIUT");
    for (const char* name : {"CloseButton", "QuitButton"}) {
        SCOPED_TRACE(name);
        BQT_AppData::getInstance()->dialogOpen = true;
        auto* settings = open<WeChatBQT_LobbySettingLayer>();
        settings->SetGameMode(false);
        // Changes the setting in memory only; it is the touch below that must get it written.
        BQT_AppData::getInstance()->setSiteID(0);
        touch(settings->seekByName(name));
        EXPECT_FALSE(BQT_AppData::getInstance()->dialogOpen);
        EXPECT_TRUE(leftTheScene(settings));
        // Saved: a fresh read of the stored settings sees it.
        eng::UserDefault::destroyInstance();
        // The cached instance was dropped, so this reads the storage again. The default of 1
        // differs from the expected 0, so a missing value would be noticed.
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("SiteID", 1), 0);
    }
    // Both buttons ran the same steps, but only the quit button may post the notification.
    EXPECT_EQ(quits, 1);
    eng::NotificationCenter::getInstance()->removeAllObservers(scene_);
}

TEST_F(SmallScreensTest, InTheGameThereIsNoQuitButton) {
    auto* settings = open<WeChatBQT_LobbySettingLayer>();
    settings->SetGameMode(true);
    EXPECT_FALSE(settings->seekByName("QuitButton")->isVisible());
}

// Records colour changes in place of a real table. In a pair, -1 means that this colour is left as
// it is: a desk swatch sends {0, -1} and a tile swatch {-1, 2}.
class RecordingTable : public BQT_TableColorTarget {
  public:
    void ChangeTableCardCorlor(int desk, int card) override { calls.push_back({desk, card}); }
    void changeCiColor(int card) override { ci.push_back(card); }
    std::vector<std::pair<int, int>> calls;
    std::vector<int> ci;
};

TEST_F(SmallScreensTest, ColoursShowTheStoredChoiceApplyAtOnceAndAreStoredOnClose) {
    // Desk and tile get different stored values, so a mix-up of the two settings would show in the
    // marks.
    eng::UserDefault::getInstance()->setIntegerForKey("DeskColor", 2);
    eng::UserDefault::getInstance()->setIntegerForKey("CardColor", 1);
    RecordingTable table;
    BQT_TableColorTarget::setCurrent(&table);
    auto* colours = open<WeChatBQT_SelectColorLayer>();
    // Each swatch has its own mark as a child. The mark's name is the same on all swatches of a
    // row, so it is looked up under its swatch and not from the whole screen.
    auto markShown = [&](const std::string& swatch, const char* mark) {
        return colours->seekByName(swatch)->getChildByName(mark)->isVisible();
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(markShown("Image_Small" + std::to_string(i), "Image_Select"), i == 2);
        EXPECT_EQ(markShown("Image_Card_Slect" + std::to_string(i), "Image_Card"), i == 1);
    }
    EXPECT_TRUE(table.calls.empty()) << "nothing is applied at load";

    touch(colours->seekByName("Image_Small0"));
    touch(colours->seekByName("Image_Card_Slect2"));
    EXPECT_EQ(table.calls, (std::vector<std::pair<int, int>>{{0, -1}, {-1, 2}}));
    // A tile swatch also sets the ci colour, with the same index; the desk swatch leaves it alone.
    EXPECT_EQ(table.ci, std::vector<int>{2});
    EXPECT_TRUE(markShown("Image_Small0", "Image_Select"));
    EXPECT_FALSE(markShown("Image_Small2", "Image_Select"));
    EXPECT_TRUE(markShown("Image_Card_Slect2", "Image_Card"));
    // The table has already changed colour, while the stored value is still the old 2.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("DeskColor", -1), 2)
        << "stored only on close";

    touch(colours->seekByName("CloseButton"));
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("DeskColor", -1), 0);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("CardColor", -1), 2);
    EXPECT_TRUE(leftTheScene(colours));
}

// Keeps the platform and the content of each share and drops the callback. No share is ever
// answered, so whatever waits for the result goes on waiting.
class RecordingShareKit : public platform::ShareKit {
  public:
    void registerApp(const std::string&, const std::map<std::string, Fields>&) override {}
    void shareContent(int platform, const Fields& content, Callback) override {
        shares.push_back({platform, content});
    }
    std::vector<std::pair<int, Fields>> shares;
};

TEST_F(SmallScreensTest, SharingNeedsTheInvitationTexts) {
    auto kit = std::make_unique<RecordingShareKit>();
    // Ownership of the kit moves into Kits on the next line. This plain pointer stays usable until
    // TearDown resets Kits.
    RecordingShareKit* shares = kit.get();
    platform::Kits::setShareKit(std::move(kit));

    auto* chooser = open<WeChatBQT_WeiXinShareLayer>();
    EXPECT_EQ(chooser->getName(), "WeChatBQT_ShareLayer");
    touch(chooser->seekByName("WeiXinButton"));
    // No invitation texts have been set yet, so the touch shares nothing and the chooser stays
    // open.
    EXPECT_TRUE(shares->shares.empty());
    EXPECT_FALSE(leftTheScene(chooser));

    WeChatBQT_GameControl::getInstance()->setWeChatShareInfoTwo("来打麻将", "房间等你", "http://img",
                                                                "http://link");
    for (const auto& [name, platformId] : {std::pair{"WeiXinButton", platform::ShareKit::kWeChatSession},
                                           std::pair{"WeiPeng", platform::ShareKit::kWeChatMoments}}) {
        SCOPED_TRACE(name);
        // Each round starts with an empty record, so the count of one below belongs to this button
        // alone.
        shares->shares.clear();
        CommonMethod::removeWaitingLayer();  // a share waits for its result over the whole window
        // A new chooser is opened for each platform, after the waiting layer is gone; otherwise
        // that layer would take the touch meant for the button.
        chooser = open<WeChatBQT_WeiXinShareLayer>();
        touch(chooser->seekByName(name));
        ASSERT_EQ(shares->shares.size(), 1u);
        EXPECT_EQ(shares->shares[0].first, platformId);
        EXPECT_EQ(shares->shares[0].second.at("title"), "来打麻将");
        EXPECT_EQ(shares->shares[0].second.at("url"), "http://link");
    }
}

TEST_F(SmallScreensTest, TheShareBackgroundLeavesWithoutASound) {
    auto* chooser = open<WeChatBQT_WeiXinShareLayer>();
    // Clears what was played while the chooser opened, so the count below covers just the touch.
    eng::AudioEngine::getInstance()->clearCalls();
    // A point near the corner of the window, away from the share buttons.
    touchAt(eng::Vec2(20, 20));
    EXPECT_EQ(effectCount("Button_Click.mp3"), 0u);
    EXPECT_TRUE(leftTheScene(chooser));
}

TEST_F(SmallScreensTest, TheRulesClose) {
    auto* rules = open<WeChatBQT_RuleLayer>();
    EXPECT_EQ(rules->getName(), "WeChatBQT_RuleLayer");
    touch(rules->seekByName("CloseButton"));
    EXPECT_EQ(effectCount("Button_Click.mp3"), 1u);
    EXPECT_TRUE(leftTheScene(rules));
}

TEST_F(SmallScreensTest, TheLoadingIndicatorSpinsInTheMiddleAndTakesTouches) {
    auto* below = eng::ui::Widget::create();
    // This widget covers the whole 1280 x 720 window and counts the touches that get through. The
    // loading layer goes on the scene above it, at order 10.
    below->setContentSize(eng::Size(1280, 720));
    below->setAnchorPoint(eng::Vec2::ZERO);
    int taps = 0;
    below->setTouchEnabled(true);
    below->addClickEventListener([&](eng::Ref*) { ++taps; });
    running()->addChild(below);
    auto* loading = open<WeChatBQT_LoadingLayer>();
    ASSERT_NE(loading->getCircle(), nullptr);
    EXPECT_EQ(loading->getCircle()->getPosition(), eng::Vec2(640, 360));
    auto* anima = dynamic_cast<eng::Armature*>(loading->getCircle()->seekByName("CircleAnima"));
    ASSERT_NE(anima, nullptr);
    EXPECT_EQ(anima->getAnimation()->getCurrentMovementID(), "BQT_Lording");
    EXPECT_TRUE(anima->getAnimation()->isPlaying());
    // The point is 260 below the circle's centre, so the layer has to take touches over its whole
    // area and not just on the circle.
    touchAt(eng::Vec2(640, 100));
    EXPECT_EQ(taps, 0);
}

}  // namespace
