// The invitation rewards: the progress answer, the input rules of binding, both claims and every
// answer path, the tabs and the share.

#include "app/ui/DialogKit.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "platform/RecordFile.h"
#include "platform/ShareKit.h"
#include "screens/room/WeChatBQT_AwardRoomScene.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "tests/screens_room/DialogFixture.h"
#include "web/WebNames.h"

namespace {

// Plays the part of the web service: the screen gets its answer as a dictionary on the
// notification it listens to.
void post(const char* name, eng::ValueMap map) {
    eng::NotificationCenter::getInstance()->postNotification(name,
                                                             eng::Dictionary::createWithMap(std::move(map)));
}
// An answer with no object at all, which the screen has to treat as a failed request.
void postNone(const char* name) {
    eng::NotificationCenter::getInstance()->postNotification(name, nullptr);
}
std::string text(eng::Node* root, const std::string& name) {
    auto* t = dialog::find<eng::ui::Text>(root, name);
    return t ? t->getString() : "<none>";
}

// A complete successful progress answer. overnum is the number of rewards waiting, cardnum the 7
// cards already received, and showbind with codeid decide whether a code may still be entered.
eng::ValueMap progress(int overnum, bool showbind, int codeid, int friends = 2) {
    eng::ValueMap m{{"Retcode", 1},        {"configCount", 5},     {"config0", 20},    {"config1", 10},
                    {"config2", 40},       {"config3", 30},        {"config4", 50},    {"useridx16", "3E9"},
                    {"overnum", overnum},  {"showbind", showbind}, {"codeid", codeid}, {"cardnum", 7},
                    {"cellCount", friends}};
    // Friend fields carry their index as a suffix, such as name0 and Played1, and cellCount tells
    // how many there are. The index is also the last digit of the day, so keep friends at ten or
    // fewer.
    for (int k = 0; k < friends; ++k) {
        m["addtimeStr" + std::to_string(k)] = "2025-06-1" + std::to_string(k);
        m["name" + std::to_string(k)] = "好友" + std::to_string(k);
        // Just the first friend has finished, so a list of two shows both states.
        m["Played" + std::to_string(k)] = k == 0;
    }
    return m;
}

// Opens the reward screen on the running scene. Each test then posts the answers it needs itself.
class AwardScreen : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        award_ = WeChatBQT_AwardRoomScene::create();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use award_ without checking it.
        ASSERT_NE(award_, nullptr);
        scene_->addChild(award_, WeChatBQT_AwardRoomScene::kZOrder);
        clock().advance(0.3);
    }
    // Returns an empty string when no alert is up, so comparing with "" means that nothing was
    // shown.
    std::string alertText() {
        auto* a = WeChatBQT_AlertLayer::getInstance();
        return a->isShowing() ? a->getText() : "";
    }
    WeChatBQT_AwardRoomScene* award_ = nullptr;
};

// Before an answer arrives the invite tab is open, and everything that depends on the player's
// progress is hidden or disabled.
TEST_F(AwardScreen, TheInitialState) {
    EXPECT_EQ(award_->getName(), "WeChatBQT_AwardLayer");
    EXPECT_EQ(award_->getLayoutRoot()->getName(), "AwardRoomLayer");
    // The button of the open tab is the disabled one, which is how the player sees where he is.
    EXPECT_FALSE(award_->getInviteTabButton()->isEnabled());
    EXPECT_TRUE(award_->getRewardTabButton()->isEnabled());
    EXPECT_TRUE(award_->getInviteTab()->isVisible());
    EXPECT_FALSE(award_->getRewardTab()->isVisible());
    EXPECT_FALSE(award_->getPopUp()->isVisible());
    EXPECT_FALSE(award_->getBindButton()->isVisible());
    EXPECT_FALSE(award_->getInputGroup()->isVisible());
    EXPECT_FALSE(award_->getBadge()->isVisible());
    EXPECT_FALSE(award_->getClaimButton()->isEnabled());
}

TEST_F(AwardScreen, TheProgressAnswerFillsBothTabs) {
    post(webnames::kBindInfo, progress(3, true, 0));
    eng::Node* root = award_->getLayoutRoot();
    // The four amounts config0 to config3 go to text nodes named by the same digit, two under each
    // logo.
    EXPECT_EQ(text(root->seekByName("Image_logo1"), "0"), "20张房卡");
    EXPECT_EQ(text(root->seekByName("Image_logo1"), "1"), "10张房卡");
    EXPECT_EQ(text(root->seekByName("Image_logo2"), "2"), "40张房卡");
    EXPECT_EQ(text(root->seekByName("Image_logo2"), "3"), "30张房卡");
    // The fifth amount stands in the heading of the friend list, as a bare number without the card
    // unit.
    EXPECT_EQ(text(root->seekByName("BQT_MyFriendList_2"), "Text_4"), "50");
    EXPECT_EQ(text(root, "ShareNumber"), "3E9");
    EXPECT_EQ(text(root, "CanAwardCard"), "3");
    EXPECT_TRUE(award_->getClaimButton()->isEnabled());
    EXPECT_TRUE(award_->getBadge()->isVisible());
    EXPECT_EQ(text(award_->getBadge(), "NumText"), "3");
    EXPECT_TRUE(award_->getInputGroup()->isVisible());
    EXPECT_TRUE(award_->getBindButton()->isVisible());
    EXPECT_EQ(text(root, "RoomCardAward"), "7张");
    ASSERT_EQ(award_->getFriendList()->itemCount(), 3u);  // the header and two friends
    // Item 0 is the header, so friend k is item k + 1.
    eng::Node* done = award_->getFriendList()->getItem(1);
    eng::Node* open = award_->getFriendList()->getItem(2);
    EXPECT_EQ(text(done, "Text_2"), "好友0");
    EXPECT_EQ(text(done, "Text_1"), "2025-06-10");
    EXPECT_EQ(text(done, "Text_3"), "已完成");
    EXPECT_EQ(dialog::find<eng::ui::Text>(done, "Text_3")->getTextColor(), eng::Color4B(255, 79, 20, 255));
    EXPECT_EQ(text(open, "Text_3"), "未完成");
    EXPECT_EQ(dialog::find<eng::ui::Text>(open, "Text_3")->getTextColor(), eng::Color4B(17, 171, 91, 255));
    EXPECT_FALSE(open->seekByName("NoFriend")->isVisible());
    // A second answer replaces the rows.
    post(webnames::kBindInfo, progress(0, true, 0, 1));
    // The header and one friend make 2. If the new rows were added to the old ones, the count
    // would be higher.
    EXPECT_EQ(award_->getFriendList()->itemCount(), 2u);
    // With nothing waiting the claim stays disabled and no badge shows.
    EXPECT_FALSE(award_->getClaimButton()->isEnabled());
    EXPECT_FALSE(award_->getBadge()->isVisible());
}

TEST_F(AwardScreen, TheCodeFieldOnlyForAPlayerWhoMayStillBind) {
    // Writing the first element as std::tuple fixes the element type, and the other braces are
    // converted to it. The code field shows when showbind is set and codeid is 0, so a player who
    // has a code bound already doesn't see it.
    for (auto [showbind, codeid, shown] :
         {std::tuple{true, 0, true}, {true, 1001, false}, {false, 0, false}}) {
        post(webnames::kBindInfo, progress(0, showbind, codeid));
        EXPECT_EQ(award_->getInputGroup()->isVisible(), shown) << showbind << " " << codeid;
        EXPECT_EQ(award_->getBindButton()->isVisible(), shown);
    }
}

TEST_F(AwardScreen, BindingRefusesEmptyAndChineseCodesLocally) {
    post(webnames::kBindInfo, progress(0, true, 0));
    // The last code is mixed: one Chinese character among valid ones is enough to refuse it.
    for (const char* code : {"", "邀请码", "3E9中"}) {
        // The alert of the previous round is removed first, so the text checked below comes from
        // this code.
        WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
        award_->getInput()->setString(code);
        ASSERT_TRUE(dialog::tapBound(award_->getBindButton()));
        EXPECT_EQ(alertText(), recordtext::kBadInviteCode) << code;
        EXPECT_EQ(award_->getInput()->getString(), "") << code;
        EXPECT_TRUE(award_->getBindButton()->isEnabled()) << code;
    }
    // Letters and digits go to the service; the button waits for its answer.
    WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
    award_->getInput()->setString("3e9A");
    ASSERT_TRUE(dialog::tapBound(award_->getBindButton()));
    EXPECT_EQ(alertText(), "");
    // The disabled button keeps a second request from being sent while the first is still open.
    EXPECT_FALSE(award_->getBindButton()->isEnabled());
}

// Runs through a refusal, an empty answer and a success on one screen. The button must come back
// after each failure, or the next tap could not be made.
TEST_F(AwardScreen, BindAnswers) {
    post(webnames::kBindInfo, progress(0, true, 0));
    award_->getInput()->setString("3E9");
    dialog::tapBound(award_->getBindButton());
    // Retcode 0 is a refusal, and the service's own message is shown to the player.
    post(webnames::kBindReward1, {{"Retcode", 0}, {"Messagee", "不能绑定自己"}});
    EXPECT_EQ(alertText(), "不能绑定自己");
    EXPECT_TRUE(award_->getBindButton()->isEnabled());
    dialog::tapBound(award_->getBindButton());
    // With no answer object there is no message to show, so the fixed text takes its place.
    postNone(webnames::kBindReward1);
    EXPECT_EQ(alertText(), recordtext::kClaimFailed);
    EXPECT_TRUE(award_->getBindButton()->isEnabled());
    dialog::tapBound(award_->getBindButton());
    // On success the count 2 goes into the reward line of the pop-up and the message into the line
    // named Text_0.
    post(webnames::kBindReward1, {{"Retcode", 1}, {"Messagee", "绑定成功"}, {"cardnum", 2}});
    EXPECT_TRUE(award_->getPopUp()->isVisible());
    EXPECT_EQ(text(award_->getPopUp(), "Text_1"), "您已经获得2张房卡奖励！");
    EXPECT_EQ(text(award_->getPopUp(), "Text_0"), "绑定成功");
    EXPECT_FALSE(award_->getPopUp()->seekByName("BQT_ERROR")->isVisible());
    // The code is bound now, so both the button and the field disappear without a new progress
    // answer.
    EXPECT_FALSE(award_->getBindButton()->isVisible());
    EXPECT_FALSE(award_->getInputGroup()->isVisible());
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(award_->getPopUp(), "ConfirmBtn")));
    EXPECT_FALSE(award_->getPopUp()->isVisible());
}

// Follows the claim button through its states: disabled while a claim is open, enabled again after
// a failure, disabled after a success because nothing is left to claim.
TEST_F(AwardScreen, ClaimAnswersAddTheWaitingCountToTheTotal) {
    post(webnames::kBindInfo, progress(3, false, 0));
    ASSERT_TRUE(dialog::tapBound(award_->getClaimButton()));
    EXPECT_FALSE(award_->getClaimButton()->isEnabled());
    // A second claim waits for the button.
    EXPECT_FALSE(dialog::tapBound(award_->getClaimButton()) && award_->getClaimButton()->isEnabled());
    post(webnames::kBindReward2, {{"Retcode", 0}, {"Messagee", "没有可领取的奖励"}});
    EXPECT_EQ(alertText(), "没有可领取的奖励");
    EXPECT_TRUE(award_->getClaimButton()->isEnabled());
    dialog::tapBound(award_->getClaimButton());
    postNone(webnames::kBindReward2);
    EXPECT_EQ(alertText(), recordtext::kClaimFailed);
    EXPECT_TRUE(award_->getClaimButton()->isEnabled());
    dialog::tapBound(award_->getClaimButton());
    post(webnames::kBindReward2, {{"Retcode", 1}, {"Messagee", "领取成功"}, {"cardnum", 3}});
    EXPECT_TRUE(award_->getPopUp()->isVisible());
    EXPECT_EQ(text(award_->getLayoutRoot(), "CanAwardCard"), "0");
    EXPECT_FALSE(award_->getBadge()->isVisible());
    // The 7 cards of the progress answer and the 3 waiting make 10. The total is raised on the
    // screen itself, with no second progress answer.
    EXPECT_EQ(award_->getReceivedTotal(), 10);
    EXPECT_EQ(text(award_->getLayoutRoot(), "RoomCardAward"), "10张");
    EXPECT_FALSE(award_->getClaimButton()->isEnabled());
}

TEST_F(AwardScreen, TabsSwitch) {
    ASSERT_TRUE(dialog::tapBound(award_->getRewardTabButton()));
    EXPECT_TRUE(award_->getRewardTab()->isVisible());
    EXPECT_FALSE(award_->getInviteTab()->isVisible());
    EXPECT_FALSE(award_->getRewardTabButton()->isEnabled());
    EXPECT_TRUE(award_->getInviteTabButton()->isEnabled());
    ASSERT_TRUE(dialog::tapBound(award_->getInviteTabButton()));
    EXPECT_TRUE(award_->getInviteTab()->isVisible());
}

// The two failures differ: an empty progress answer leaves the screen open under the alert, while
// the fail notification closes it as well.
TEST_F(AwardScreen, ProgressFailures) {
    postNone(webnames::kBindInfo);
    EXPECT_EQ(alertText(), recordtext::kListFailed);
    EXPECT_EQ(award_->getParent(), scene_);
    // Holds the screen across its removal, so that its parent can still be asked for.
    eng::RefPtr<eng::Node> keep(award_);
    postNone(webnames::kBindInfoFail);
    EXPECT_EQ(award_->getParent(), nullptr);
    EXPECT_EQ(alertText(), recordtext::kListFailed);
}

TEST_F(AwardScreen, SharingWaitsForTheShareTexts) {
    // Counts the records that carry a content field, which are the shares handed to the kit.
    auto shares = [] {
        size_t n = 0;
        for (const auto& r : platform::readRecords(platform::FileShareKit::kRecordFile))
            n += r.count("content") != 0;
        return n;
    };
    // The checks compare with this starting count, so records already in the file do no harm.
    const size_t before = shares();
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(award_, "FriendBtn0")));
    clock().step();
    EXPECT_EQ(shares(), before);
    // From here on the game control has the share texts, and the next tap leads to a share.
    WeChatBQT_GameControl::getInstance()->setAwardShareInfo("邀请", "来玩", "img", "http://x");
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(award_, "FriendBtn1")));
    clock().step();
    EXPECT_EQ(shares(), before + 1);
}

// The button starts the exit, and the screen is off the scene once the clock has moved on. The
// reference keeps it alive for the check.
TEST_F(AwardScreen, CloseLeavesAndRemoves) {
    eng::RefPtr<eng::Node> keep(award_);
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(award_, "CloseBtn")));
    clock().advance(0.5);
    EXPECT_EQ(award_->getParent(), nullptr);
}

}  // namespace
