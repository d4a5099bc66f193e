// The dissolve vote: players and room, vote states and their colours, the vote countdown and its
// time format, the three-second close after a refusal, and the buttons sending the vote.

#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_QuitJieSanLayer.h"
#include "tests/screens_room/ResultFixture.h"

namespace {

using Screen = WeChatBQT_QuitJieSanLayer;
// Vote states as they stand in a status message: 1 made the request, 2 agreed, 3 refused, 4 is
// still waiting and 5 is offline. The tests below also write them as bare numbers, one per chair.
constexpr uint16_t kRefused = 3, kWaiting = 4;

}  // namespace

class VoteScreenTest : public ResultTest {
  protected:
    // The clock step lets one frame run, so tests see the screen as it stands after being added.
    // The scene holds the screen, so a test that lets it close and still reads it takes a RefPtr
    // first.
    Screen* open() {
        Screen* s = Screen::create();
        EXPECT_NE(s, nullptr);
        scene_->addChild(s, 900, "WeChat_JieSanLayer");
        clock().step();
        return s;
    }
    // The cast gives null when the named node is not a Text, and callers use the result at once,
    // so a renamed or retyped node in the panel breaks them.
    static eng::ui::Text* text(Screen* s, const std::string& name) {
        return dynamic_cast<eng::ui::Text*>(s->getAnimaPanel()->seekByName(name));
    }
    // Returns the whole label, prefix included, so expectations spell out "解散倒计时:" as well as the
    // time.
    static std::string countdown(Screen* s) { return text(s, "DaoJiText")->getString(); }
    static bool buttonsShown(Screen* s) {
        return s->getAnimaPanel()->seekByName("SureButton")->isVisible() &&
               s->getAnimaPanel()->seekByName("CancelButton")->isVisible();
    }
    // Not the negation of buttonsShown: with one button visible and the other hidden both helpers
    // return false, so a change that reaches only one button fails either check.
    static bool buttonsHidden(Screen* s) {
        return !s->getAnimaPanel()->seekByName("SureButton")->isVisible() &&
               !s->getAnimaPanel()->seekByName("CancelButton")->isVisible();
    }
    bool onScene(Screen* s) const { return s->getParent() == scene_; }
};

// Minutes do not roll over into hours: 6000 seconds is 100 * 60 and shows as "100:00", while 75
// splits into 1 and 15. Negative input shows as zero.
TEST_F(VoteScreenTest, TimeTextIsMinutesAndSecondsWithTwoDigitsEach) {
    const std::pair<int, const char*> cases[] = {{600, "10:00"}, {9, "00:09"},  {0, "00:00"},
                                                 {75, "01:15"},  {-3, "00:00"}, {6000, "100:00"}};
    for (const auto& [seconds, shown] : cases) EXPECT_EQ(Screen::timeText(seconds), shown) << seconds;
}

TEST_F(VoteScreenTest, StatesShowTheirTextsAndColoursAtTheChairsSeats) {
    table_.ownChair = 2;  // chair c is shown at "..._" followed by (c - 2) mod 4
    Screen* s = open();
    s->loadStatusView(voteStatus({1, 2, 4, 5}, 0));
    struct Row {
        int seat;
        const char* text;
        eng::Color4B color;
    };
    // The message is indexed by chair, the labels by seat. With own chair 2, chair 0 lands on seat
    // (0 - 2) mod 4 = 2 and chair 1 on seat 3, so the states 1, 2, 4, 5 appear at seats 2, 3, 0,
    // 1.
    const Row rows[] = {{2, "发起申请", {14, 149, 15, 255}},
                        {3, "（同意）", {14, 149, 15, 255}},
                        {0, "（等待中）", {140, 140, 140, 255}},
                        {1, "（离线）", {224, 67, 36, 255}}};
    for (const Row& r : rows) {
        eng::ui::Text* t = text(s, "User_States_" + std::to_string(r.seat));
        EXPECT_EQ(t->getString(), r.text) << r.seat;
        EXPECT_EQ(t->getTextColor(), r.color) << r.seat;
    }
    // A state outside 1..5 leaves what was shown.
    s->loadStatusView(voteStatus({9, 0, kRefused, 5}, 0));
    // Chairs 0 and 1 now carry 9 and 0, above and below the range, and keep their old texts. Chair
    // 2's refusal in the same message still reaches seat 0, in the colour also used for offline.
    EXPECT_EQ(text(s, "User_States_2")->getString(), "发起申请");
    EXPECT_EQ(text(s, "User_States_3")->getString(), "（同意）");
    EXPECT_EQ(text(s, "User_States_0")->getString(), "（拒绝）");
    EXPECT_EQ(text(s, "User_States_0")->getTextColor(), eng::Color4B(224, 67, 36, 255));
}

TEST_F(VoteScreenTest, VoteCountdownTicksEverySecondAndClosesAtZero) {
    Screen* s = open();
    s->loadStatusView(voteStatus({1, 4, 4, 4}, 3));
    EXPECT_EQ(countdown(s), "解散倒计时:00:03");
    clock().advance(1.0);
    EXPECT_EQ(countdown(s), "解散倒计时:00:02");
    clock().advance(1.0);
    EXPECT_EQ(countdown(s), "解散倒计时:00:01");
    EXPECT_TRUE(onScene(s));
    // Closing takes the screen off the scene, which drops the scene's reference; this one keeps
    // the object alive for the reads after the last tick.
    eng::RefPtr<Screen> keep(s);
    clock().advance(1.0);
    EXPECT_FALSE(onScene(s));
    // Closing puts the counter back to 120 instead of leaving it at zero.
    EXPECT_EQ(s->getSecondsLeft(), 120);
}

TEST_F(VoteScreenTest, ARefusalClosesTheScreenAfterThreeVisibleTicks) {
    Screen* s = open();
    eng::RefPtr<Screen> keep(s);
    s->loadStatusView(voteStatus({1, kRefused, 4, 4}, 60));
    EXPECT_EQ(text(s, "User_States_1")->getString(), "（拒绝）");
    // The refusal message alone changes only the state text. Hiding the buttons and showing the
    // closing text wait for the first tick.
    EXPECT_TRUE(buttonsShown(s));
    EXPECT_FALSE(text(s, "JieSanText")->isVisible());
    // Each tick shows the value and then counts down, so three ticks show 3, 2 and 1, and the
    // fourth, after the loop, closes the screen.
    for (int v = 3; v >= 1; --v) {
        clock().advance(1.0);
        EXPECT_TRUE(onScene(s)) << v;
        EXPECT_TRUE(buttonsHidden(s)) << v;
        EXPECT_TRUE(text(s, "JieSanText")->isVisible());
        EXPECT_EQ(text(s, "JieSanText")->getString(), std::to_string(v) + "秒后界面自动关闭");
    }
    // The vote countdown was restarted with the message's seconds and runs alongside.
    EXPECT_EQ(countdown(s), "解散倒计时:00:57");
    clock().advance(1.0);
    EXPECT_FALSE(onScene(s));
    // The close counter is back at its starting value once the screen has closed.
    EXPECT_EQ(s->getCloseCountdown(), 3);
    // Nothing ticks on a closed screen.
    const std::string last = countdown(s);
    clock().advance(3.0);
    EXPECT_EQ(countdown(s), last);
}

TEST_F(VoteScreenTest, ASecondsFieldOfZeroLeavesTheCountdownAlone) {
    Screen* s = open();
    s->loadStatusView(voteStatus({1, 4, 4, 4}, 10));
    clock().advance(2.0);
    EXPECT_EQ(countdown(s), "解散倒计时:00:08");
    s->loadStatusView(voteStatus({1, 2, 4, 4}, 0));
    // The second message updates the votes but carries 0 seconds, so the 10 - 2 = 8 left from the
    // first one stands and goes on ticking.
    EXPECT_EQ(s->getSecondsLeft(), 8);
    EXPECT_EQ(countdown(s), "解散倒计时:00:08");
    clock().advance(1.0);
    EXPECT_EQ(countdown(s), "解散倒计时:00:07");
    // A new non-zero value restarts it.
    s->loadStatusView(voteStatus({1, 2, 2, 4}, 600));
    EXPECT_EQ(countdown(s), "解散倒计时:10:00");
    // Half a second is not yet a tick, so 600 still shows; the full second brings 599, which is 9
    // * 60 + 59.
    clock().advance(0.5);
    EXPECT_EQ(countdown(s), "解散倒计时:10:00");
    clock().advance(0.5);
    EXPECT_EQ(countdown(s), "解散倒计时:09:59");
}

TEST_F(VoteScreenTest, SecondsBeyondTheCountdownsRangeKeepItRunning) {
    Screen* s = open();
    s->loadStatusView(voteStatus({1, 4, 4, 4}, 0xFFFFFFFFu));
    // The field is unsigned and 4294967295 does not fit a signed 32-bit counter, so it is held at
    // the maximum. Converted as it is, it would become -1, a countdown already over.
    EXPECT_EQ(s->getSecondsLeft(), INT32_MAX);
    clock().advance(1.0);
    EXPECT_TRUE(onScene(s));
    EXPECT_EQ(s->getSecondsLeft(), INT32_MAX - 1);
}

TEST_F(VoteScreenTest, ButtonsSendTheVoteOnceAndHide) {
    struct Case {
        const char* button;
        const char* call;
    };
    for (const Case& c : {Case{"SureButton", "vote agree"}, Case{"CancelButton", "vote refuse"}}) {
        // Cleared on each pass, so the comparison with a one-element list proves that this press
        // sent its own vote and sent it once.
        table_.calls.clear();
        Screen* s = open();
        touch(s->getAnimaPanel()->seekByName(c.button));
        EXPECT_EQ(table_.calls, std::vector<std::string>{c.call}) << c.button;
        EXPECT_TRUE(buttonsHidden(s)) << c.button;
        // The press scales without the click sound.
        EXPECT_EQ(effectCount("Button_Click.mp3"), 0u);
        // Takes away the screen whose buttons are already hidden before the next pass opens a
        // fresh one.
        s->removeFromParent();
    }
}

TEST_F(VoteScreenTest, ShowsTheRoomPlayersAndTheirAvatars) {
    WeChatBQT_GameControl::getInstance()->setCurrentRoomNumber(654321);
    table_.players[0] = {true, 7001, 1, "甲乙丙丁戊"};
    table_.players[1] = {true, 7002, 2, "Ann"};
    table_.players[2] = {true, 7003, 3, "Bob"};
    // Three avatar cases are set up: 7001 gets a real 4 by 4 image, 7002 gets bytes that are no
    // image, and 7003 gets no file.
    eng::Image::savePixels(std::vector<uint32_t>(16, eng::Image::pack(10, 200, 10, 255)).data(), 4, 4,
                           LoadWXImg::cachedAvatarPath(7001));
    cacheAvatar(7002, "broken");
    Screen* s = open();
    EXPECT_EQ(text(s, "RoomText")->getString(), "房间号: 654321");
    // Before a status message arrives the label holds its prefix alone.
    EXPECT_EQ(countdown(s), "解散倒计时:");
    EXPECT_FALSE(text(s, "JieSanText")->isVisible());
    // A five-character name is cut to four characters plus dots. The count is in characters, not
    // bytes, as each of these takes three bytes in UTF-8.
    EXPECT_EQ(text(s, "User_Name_0")->getString(), "甲乙丙丁...");
    EXPECT_EQ(text(s, "User_Name_1")->getString(), "Ann");
    EXPECT_EQ(text(s, "User_Name_3")->getString(), "");  // chair 3 has no player
    auto face = [&](int seat) {
        return dynamic_cast<eng::ui::ImageView*>(
            s->getAnimaPanel()->seekByName("Img_head_" + std::to_string(seat))->getChildByName("UserFaceBg"));
    };
    EXPECT_TRUE(face(0)->isVisible());
    EXPECT_EQ(face(0)->getRenderFile(), LoadWXImg::cachedAvatarPath(7001));
    // A file that does not decode is deleted and the face stays hidden.
    EXPECT_FALSE(face(1)->isVisible());
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(LoadWXImg::cachedAvatarPath(7002)));
    // Seat 2 has a player without a cached file and seat 3 has no player; both end with a hidden
    // face.
    EXPECT_FALSE(face(2)->isVisible());
    EXPECT_FALSE(face(3)->isVisible());
}

TEST_F(VoteScreenTest, DisplayButtonShowsOrHidesBoth) {
    Screen* s = open();
    s->displayButton(false);
    EXPECT_TRUE(buttonsHidden(s));
    s->displayButton(true);
    EXPECT_TRUE(buttonsShown(s));
}
