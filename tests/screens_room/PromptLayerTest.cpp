/*
 * Checks the countdown prompt: how it formats time, ticks, restarts, stops and takes touches. The
 * fixture feeds the prompt an epoch clock derived from the virtual test clock, so one advance
 * moves both the ticks and the time they are measured against. The tests show the prompt through
 * createToScene, then read its text and the deadline held by WeChatBQT_GameControl. A text given
 * with zero seconds makes a plain message without a countdown.
 */
#include <cmath>
#include <string>

#include "engine/ui/Layout.h"
#include "tests/screens_room/DialogFixture.h"

namespace {

// Only differences from this base matter: a 65 s prompt must set its deadline 65 above the epoch
// time at which it was shown.
constexpr int64_t kEpochBase = 1'800'000'000;
const std::string kSuffix = " 后如果没有返回,游戏将解散!";

class PromptTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Epoch seconds follow the virtual clock.
        WeChatBQT_PromptLayer::setEpochClock(
            [this] { return kEpochBase + static_cast<int64_t>(std::floor(clock().now())); });
    }
    WeChatBQT_PromptLayer* prompt() { return WeChatBQT_PromptLayer::getInstance(); }
    int64_t deadline() { return WeChatBQT_GameControl::getInstance()->countdownDeadline; }
};

// Negative time is shown as zero, and 3599 is the largest value tried, so hours are not covered.
TEST(PromptFormat, MinutesAndSecondsWithTwoDigits) {
    const std::pair<int, const char*> cases[] = {{65, "01:05"},  {600, "10:00"}, {9, "00:09"},
                                                 {0, "00:00"},   {-3, "00:00"},  {59, "00:59"},
                                                 {300, "05:00"}, {3599, "59:59"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(WeChatBQT_PromptLayer::formatTime(seconds), text) << seconds;
}

TEST_F(PromptTest, SixtyFiveSecondsCountDownToTheEnd) {
    const int64_t start = WeChatBQT_PromptLayer::epochNow();
    prompt()->createToScene(65, "", false);
    EXPECT_EQ(running()->getChildByTag(2019), prompt());
    EXPECT_EQ(prompt()->getLocalZOrder(), 99);
    EXPECT_EQ(prompt()->getName(), "ORBA_PromptLayer");
    EXPECT_EQ(prompt()->getText(), "01:05" + kSuffix);
    EXPECT_EQ(deadline(), start + 65);

    // The extra 0.01 s keeps the checks clear of the exact tick. The later ones fall at 64.01 s,
    // where 65 - 64 leaves 00:01, and at 65.01 s, where the count ends without writing 00:00.
    clock().advance(1.01);
    EXPECT_EQ(prompt()->getText(), "01:04" + kSuffix);
    clock().advance(63);
    EXPECT_EQ(prompt()->getText(), "00:01" + kSuffix);
    clock().advance(1);
    EXPECT_FALSE(prompt()->isCounting());
    EXPECT_EQ(deadline(), 0);
    EXPECT_EQ(prompt()->getText(), "00:01" + kSuffix) << "the text keeps its last value";
}

TEST_F(PromptTest, ShowingItAgainRestartsWithTheNewSeconds) {
    prompt()->createToScene(300, "", false);
    clock().advance(10.01);
    EXPECT_EQ(prompt()->getText(), "04:50" + kSuffix);
    prompt()->createToScene(65, "", true);
    EXPECT_EQ(prompt()->getText(), "01:05" + kSuffix);
    EXPECT_EQ(deadline(), WeChatBQT_PromptLayer::epochNow() + 65);
    size_t prompts = 0;
    // Each comparison adds 1 for a child with the prompt's tag, so a second prompt left in the
    // scene would give 2.
    for (eng::Node* c : running()->getChildren()) prompts += c->getTag() == 2019;
    EXPECT_EQ(prompts, 1u);
    clock().advance(1.01);
    EXPECT_EQ(prompt()->getText(), "01:04" + kSuffix);
}

TEST_F(PromptTest, AGivenTextIsShownAsItIs) {
    prompt()->createToScene(300, "", false);
    prompt()->createToScene(0, "玩家离线", false);
    // Three seconds give a tick left over from the 300 s countdown time to overwrite the text,
    // which must not happen.
    clock().advance(3);
    EXPECT_EQ(prompt()->getText(), "玩家离线");
    EXPECT_FALSE(prompt()->isCounting());
}

TEST_F(PromptTest, LeavingTheSceneStopsTheTicking) {
    prompt()->createToScene(300, "", false);
    EXPECT_TRUE(prompt()->isCounting());
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    clock().step();
    EXPECT_FALSE(prompt()->isCounting());

    prompt()->createToScene(30, "", false);
    prompt()->removeChildLayer();
    EXPECT_EQ(prompt()->getParent(), nullptr);
    EXPECT_FALSE(prompt()->isCounting());
    EXPECT_NE(deadline(), 0) << "the deadline outlives the prompt";
}

TEST_F(PromptTest, ATouchablePromptSwallowsTapsOnTheTable) {
    auto* below = eng::ui::Layout::create();
    below->setContentSize(eng::Size(1280, 720));
    below->setTouchEnabled(true);
    int taps = 0;
    below->addClickEventListener([&](eng::Ref*) { ++taps; });
    running()->addChild(below);
    // The layout underneath counts the taps that get through: one for the untouchable prompt, none
    // for the touchable one.
    for (bool touchable : {false, true}) {
        SCOPED_TRACE(touchable);
        taps = 0;
        prompt()->createToScene(0, "等待玩家返回", touchable);
        touchAt(eng::Vec2(100, 100));
        EXPECT_EQ(taps, touchable ? 0 : 1);
        EXPECT_EQ(prompt()->isTouchable(), touchable);
    }
}

}  // namespace
