// The match history, the round list and the playback-code entry: every answer path, the rows they
// build and the input rules. Answers are posted as the web client posts them.

#include "app/ui/DialogKit.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "replay/BQT_Replay.h"
#include "screens/room/WeChatBQT_HistoryScoreLayer.h"
#include "screens/room/WeChatBQT_LoadingLayer.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "screens/room/WeChatBQT_ScoreDetailLayer.h"
#include "screens/room/WeChatBQT_ViewPlayTipsLayer.h"
#include "tests/screens_room/DialogFixture.h"
#include "tests/support/Touches.h"
#include "web/WebNames.h"

namespace {

void post(const char* name, eng::ValueMap map) {
    eng::NotificationCenter::getInstance()->postNotification(name,
                                                             eng::Dictionary::createWithMap(std::move(map)));
}
// Stands for an answer without a dictionary, and also for the transport failures, which are told
// apart by their notification name alone.
void postNone(const char* name) {
    eng::NotificationCenter::getInstance()->postNotification(name, nullptr);
}

// A missing label gives a marker and not a crash, so the comparison fails with a readable value.
std::string text(eng::Node* root, const std::string& name) {
    auto* t = dialog::find<eng::ui::Text>(root, name);
    return t ? t->getString() : "<none>";
}

// The keys carry the player numbers 1 to 4, with user 1001 as number 1. The second name has twelve
// characters, long enough to be cut in a history row, and the scores add up to zero: 12 - 3 * 4.
eng::ValueMap match(int i) {
    return {{"GameNum", "G" + std::to_string(i)},
            {"UserID_1", 1001},
            {"UserName_1", "我"},
            {"UserName_2", "一二三四五六七八九十十一"},
            {"UserName_3", "乙"},
            {"UserName_4", "丙"},
            {"UserScore_1", 12},
            {"UserScore_2", -4},
            {"UserScore_3", -4},
            {"UserScore_4", -4},
            {"PlayCount", 4},
            {"RoomNum", 123456},
            {"Time1", "2025-06-15"},
            {"Time2", "14:30"}};
}

const char* const kHands =
    "0,01,01,01,02,03,04,05,06,07,08,09,31,32,1,32,32,11,12,13,14,15,16,17,18,19,33,34,"
    "2,21,21,21,22,23,24,25,26,27,28,29,35,36,3,24,24,24,11,12,13,14,15,16,17,18,37,37,";

// Builds a complete answer that can be played. Any retcode but 1 adds a refusal message while the
// rest stays intact, so a test with such a code shows that the code alone stops the replay. Only
// the first user is marked as current.
eng::ValueMap replayAnswer(const std::string& game, int round, int retcode = 1) {
    eng::ValueMap a{{"Retcode", retcode}, {"Messagee", retcode == 1 ? "" : "不是你的对局"}};
    for (int k = 0; k < 4; ++k)
        a["userList_" + std::to_string(k)] = eng::ValueMap{{"UserID", std::to_string(1001 + k)},
                                                           {"UserName", "P" + std::to_string(k)},
                                                           {"WinScore", "0"},
                                                           {"ChairID", std::to_string(k)},
                                                           {"isCurrent", k == 0 ? "1" : "0"}};
    a["dataList"] = eng::ValueMap{{"GameNum", game},
                                  {"RoomNum", "123456"},
                                  {"PlayNum", std::to_string(round)},
                                  {"HandCard", kHands},
                                  {"OutCard", "0,S01,0,O32,"},
                                  {"ChiHu", "0"},
                                  {"PlayType", "1"},
                                  {"GangDi", "1"},
                                  {"CiDi", "10"},
                                  {"ZiMo", "3"},
                                  {"CiCard", "5"}};
    return a;
}

class RecordScreens : public DialogTest {
  protected:
    // The history sends its request when the entrance ends, so the half second here means that the
    // screen is already waiting when a test posts its answer.
    WeChatBQT_HistoryScoreLayer* openHistory() {
        auto* h = WeChatBQT_HistoryScoreLayer::create();
        scene_->addChild(h, WeChatBQT_HistoryScoreLayer::kZOrder);
        clock().advance(0.5);  // the entrance runs to its last frame
        return h;
    }
    // The text is read only while the alert is showing, so words left in the shared instance by an
    // earlier alert are not taken for a new one.
    std::string alertText() {
        auto* a = WeChatBQT_AlertLayer::getInstance();
        return a->isShowing() ? a->getText() : "";
    }
    // Null when the running scene holds no replay, which lets the tests tell whether one was
    // opened.
    BQT_Replay* runningReplay() {
        return dynamic_cast<BQT_Replay*>(running()->getChildByName(BQT_Replay::kName));
    }
};

TEST_F(RecordScreens, TheHistoryAsksOnceWhenItsEntranceEnds) {
    auto* h = WeChatBQT_HistoryScoreLayer::create();
    scene_->addChild(h);
    // Just adding the screen must not send anything; the request belongs to the end of the
    // entrance.
    EXPECT_FALSE(h->hasRequested());
    clock().advance(0.5);
    EXPECT_TRUE(h->hasRequested());
    EXPECT_TRUE(h->isLoading());
    // A successful answer with no matches still has to end the loading state.
    post(webnames::kRoomGameList, {{"Retcode", 1}, {"cellCount", 0}});
    EXPECT_FALSE(h->isLoading());
    // An empty history shows only the empty picture.
    EXPECT_EQ(h->getListView()->itemCount(), 0u);
    eng::Node* empty = h->getBackground()->getChildByName(WeChatBQT_HistoryScoreLayer::kEmptyName);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPosition(), eng::Vec2(640, 328));
    // The list sits inside the background.
    EXPECT_EQ(h->getListView()->getContentSize(), eng::Size(1154, 574));
    EXPECT_FLOAT_EQ(h->getListView()->getPositionX(),
                    (h->getBackground()->getContentSize().width - 1124) / 2);
}

// Row numbers start at 1 while the answer's keys start at 0, so the item at index 1 comes from
// scoreList_1 and shows "2".
TEST_F(RecordScreens, TheHistoryFillsOneRowPerMatch) {
    auto* h = openHistory();
    post(webnames::kRoomGameList,
         {{"Retcode", 1}, {"cellCount", 2}, {"scoreList_0", match(0)}, {"scoreList_1", match(1)}});
    ASSERT_EQ(h->getListView()->itemCount(), 2u);
    eng::Node* row = h->getListView()->getItem(1);
    EXPECT_EQ(dialog::find<eng::ui::TextAtlas>(row, "hs_cell_number")->getString(), "2");
    EXPECT_EQ(text(row, "hs_cell_text_time"), "2025-06-15 14:30");
    EXPECT_EQ(text(row, "hs_cell_text_count"), "局数：4");
    EXPECT_EQ(text(row, "hs_cell_text_roomnum"), "房间号：123456");
    EXPECT_EQ(text(row, "hs_cell_text_myscore"), "我的战绩：12");
    // The twelve characters of the name are cut to ten with three dots added.
    EXPECT_EQ(text(row, "hs_cell_text_othername1"), "一二三四五六七八九十...");
    EXPECT_EQ(text(row, "hs_cell_text_othername2"), "乙");
    // The others are numbered without the user, so other number 3 is player 4 in the answer.
    EXPECT_EQ(text(row, "hs_cell_text_otherscore3"), "战绩：-4");
    // The row is 20 higher than the cell, the cell 20 up in it.
    EXPECT_FLOAT_EQ(row->getContentSize().height, 170);
    // The row carries a node named after the match's key in the answer; the detail button is found
    // under that name.
    EXPECT_NE(row->seekByName("scoreList_1"), nullptr);
}

// Three ways to fail: an answer without a dictionary, a refusal with its own message, and a
// transport failure. A refusal shows the message it carries, the other two a fixed text. In each
// case loading ends and the screen stays open.
TEST_F(RecordScreens, HistoryFailuresAlertAndTheScreenStays) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        std::string alert;
    };
    const Case cases[] = {
        {"no dictionary", [] { postNone(webnames::kRoomGameList); }, recordtext::kListFailed},
        {"refused",
         [] {
             post(webnames::kRoomGameList, {{"Retcode", 0}, {"Messagee", "请先登录"}});
         },
         "请先登录"},
        {"transport", [] { postNone(webnames::kRoomGameListFail); }, recordtext::kListFailed},
    };
    for (const Case& c : cases) {
        auto* h = openHistory();
        c.answer();
        EXPECT_EQ(alertText(), c.alert) << c.what;
        EXPECT_FALSE(h->isLoading()) << c.what;
        EXPECT_EQ(h->getParent(), scene_) << c.what;
        // Removed so that the next answer meets only the history opened for that case.
        h->removeFromParent();
    }
}

// The button must pass on the match's own numbers: G0 comes from match(0), and the room number
// from the same entry. The detail screen then starts loading at once.
TEST_F(RecordScreens, ADetailButtonOpensTheRoundsOfItsMatch) {
    auto* h = openHistory();
    post(webnames::kRoomGameList, {{"Retcode", 1}, {"cellCount", 1}, {"scoreList_0", match(0)}});
    auto* button = dynamic_cast<eng::ui::Widget*>(h->getListView()->getItem(0)->seekByName("scoreList_0"));
    ASSERT_TRUE(dialog::tapBound(button));
    auto* detail =
        dynamic_cast<WeChatBQT_ScoreDetailLayer*>(h->getChildByName(WeChatBQT_ScoreDetailLayer::kName));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getGameNumber(), "G0");
    EXPECT_EQ(detail->getRoomNumber(), "123456");
    EXPECT_TRUE(detail->isLoading());
}

TEST_F(RecordScreens, ClosingHidesTheListAtTheCleanEventAndRemovesTheScreen) {
    auto* h = openHistory();
    // Closing takes the screen out of the scene and would free it; this reference keeps it alive
    // for the checks that follow.
    eng::RefPtr<eng::Node> keep(h);
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(h, "btn_hs_back")));
    clock().advance(0.5);
    EXPECT_FALSE(h->getListView()->isVisible());
    EXPECT_EQ(h->getParent(), nullptr);
    // A new history asks again.
    auto* again = openHistory();
    EXPECT_TRUE(again->hasRequested());
}

// Starts each test with one match whose answer holds a played round and a dissolved one, so that
// both kinds of row are there to compare.
class RoundList : public RecordScreens {
  protected:
    void SetUp() override {
        RecordScreens::SetUp();
        detail_ = WeChatBQT_ScoreDetailLayer::create();
        scene_->addChild(detail_, 100);
        detail_->sendRoomGameInfoRequest("G7", "123456");
        eng::ValueMap played{{"PlayNum", 1},      {"UserID_1", 1001},  {"UserScore_1", 6},
                             {"UserScore_2", -2}, {"UserScore_3", -2}, {"UserScore_4", -2},
                             {"Time1", "06-15"},  {"Time2", "14:40"}};
        // A user id of 0 and no scores make up the dissolved round, which the list must show as a
        // text without buttons.
        eng::ValueMap dissolved{{"PlayNum", 2}, {"UserID_1", 0}};
        post(webnames::kRoomGameInfo,
             {{"Retcode", 1},
              {"userList", eng::ValueMap{{"UserName_1", "我的名字很长很长"}, {"UserName_2", "乙"}}},
              {"infoListCount", 2},
              {"infoList_0", played},
              {"infoList_1", dissolved}});
    }
    // Looks for the button by tag, because its name holds the round number and not its purpose.
    // Null means that the row has no such button, which is how the dissolved row is checked.
    eng::ui::Button* rowButton(size_t row, int tag) {
        for (eng::Node* n : detail_->getListView()->getItem(ssize_t(row))->getChildren())
            if (auto* b = dynamic_cast<eng::ui::Button*>(n); b && b->getTag() == tag) return b;
        return nullptr;
    }
    WeChatBQT_ScoreDetailLayer* detail_ = nullptr;
};

TEST_F(RoundList, RowsShowTheRoundsAndOnlyPlayedRoundsHaveButtons) {
    EXPECT_FALSE(detail_->isLoading());
    // Here the limit is six characters: the eight-character name keeps six and gets three dots.
    EXPECT_EQ(text(detail_->getLayoutRoot(), "text_name0"), "我的名字很长...");
    EXPECT_EQ(text(detail_->getLayoutRoot(), "text_name1"), "乙");
    ASSERT_EQ(detail_->getListView()->itemCount(), 2u);
    eng::Node* first = detail_->getListView()->getItem(0);
    EXPECT_EQ(text(first, "RoundText"), "1");
    EXPECT_EQ(text(first, "UserScore_1"), "6");
    ASSERT_NE(rowButton(0, 1), nullptr);
    EXPECT_EQ(rowButton(0, 1)->getName(), "1");
    EXPECT_FLOAT_EQ(rowButton(0, 1)->getPositionX(), 991);
    // The two buttons of a played round stand 150 apart.
    EXPECT_FLOAT_EQ(rowButton(0, 2)->getPositionX(), 1141);
    eng::Node* second = detail_->getListView()->getItem(1);
    EXPECT_EQ(text(second, "Dissolved"), "房间解散");
    EXPECT_EQ(rowButton(1, 1), nullptr);
    EXPECT_EQ(rowButton(1, 2), nullptr);
    // The list is 1222 wide and centred on a 1280 wide screen, which puts its left edge at 29.
    EXPECT_EQ(detail_->getListView()->getPositionX(), (1280 - 1222) / 2.0f);
}

// The first press goes through the web answer and stores the replay. The second must be served
// from that store, recognisable by a replay that opens at once without any loading state.
TEST_F(RoundList, AReplayAnswerIsCachedAndPlayedAndTheSecondPressPlaysTheCache) {
    ASSERT_TRUE(dialog::tapBound(rowButton(0, 1)));
    EXPECT_TRUE(detail_->isLoading());
    post(webnames::kReplay, replayAnswer("G7", 1));
    EXPECT_FALSE(detail_->isLoading());
    clock().step();
    ASSERT_NE(runningReplay(), nullptr);
    EXPECT_EQ(BQT_AppData::getInstance()->replayCount(), 1u);
    // The replay is closed and given two steps, so that the round list's scene is running again
    // before the second press.
    runningReplay()->close();
    clock().step(2);
    ASSERT_EQ(running(), scene_);
    // The second press finds the cache: no request, the replay at once.
    int opened = 0;
    // Replaces the real opening with a counter, so the second press can be checked without
    // starting another scene.
    BQT_AppData::getInstance()->setReplayOpener([&](const BQT_ReplayCacheEntry& e) {
        ++opened;
        EXPECT_EQ(e.gameNumber, "G7");
    });
    ASSERT_TRUE(dialog::tapBound(rowButton(0, 1)));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(detail_->isLoading());
}

// Every way in which a replay, a share or the round list can fail must end in an alert with the
// right text and leave the current scene running.
TEST_F(RoundList, ReplayAndShareFailures) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        std::string alert;
    };
    const Case cases[] = {
        {"replay refused", [] { post(webnames::kReplay, replayAnswer("G7", 1, 0)); }, "不是你的对局"},
        {"replay without dictionary", [] { postNone(webnames::kReplay); }, recordtext::kReplayFailed},
        {"replay transport", [] { postNone(webnames::kReplayFail); }, recordtext::kReplayFailed},
        {"damaged replay",
         [] {
             eng::ValueMap a = replayAnswer("G7", 1);
             // The last entry is cut short while the return code stays at 1, so the damage can
             // only be found by reading the data itself.
             a["dataList"].asValueMap()["OutCard"] = "0,S01,0,O3";
             post(webnames::kReplay, a);
         },
         recordtext::kReplayFailed},
        {"share refused",
         [] {
             post(webnames::kReplayShareInfo, {{"Retcode", 0}, {"Messagee", "没有"}});
         },
         "没有"},
        {"share without dictionary", [] { postNone(webnames::kReplayShareInfo); }, recordtext::kShareFailed},
        {"share transport", [] { postNone(webnames::kReplayShareInfoFail); }, recordtext::kShareFailed},
        {"round list without dictionary", [] { postNone(webnames::kRoomGameInfo); }, recordtext::kListFailed},
        {"round list refused",
         [] {
             post(webnames::kRoomGameInfo, {{"Retcode", 0}, {"Messagee", "无"}});
         },
         "无"},
    };
    for (const Case& c : cases) {
        // Any earlier alert is closed first, so the text found after the answer belongs to this
        // case.
        WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
        c.answer();
        EXPECT_EQ(alertText(), c.alert) << c.what;
        EXPECT_EQ(running(), scene_) << c.what;
    }
    // A share code without "Content" does nothing.
    WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
    post(webnames::kReplayShareInfo, {{"Retcode", 1}});
    EXPECT_EQ(alertText(), "");
}

// The clock is not moved here: unlike the history, which gets half a second to close, this screen
// must be gone as soon as the button is pressed.
TEST_F(RoundList, TheBackButtonRemovesTheListAtOnce) {
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(detail_, "btn_hisdetail_back")));
    EXPECT_EQ(scene_->getChildByName(WeChatBQT_ScoreDetailLayer::kName), nullptr);
}

// Gives every test an open code entry that has had 0.3 s to come in before the first key is
// touched.
class CodeEntry : public RecordScreens {
  protected:
    void SetUp() override {
        RecordScreens::SetUp();
        entry_ = WeChatBQT_ViewPlayTipsLayer::create();
        scene_->addChild(entry_, 100);
        clock().advance(0.3);
    }
    void press(int digit) {
        auto* key = dialog::find<eng::ui::Widget>(entry_, "vt_btn_num" + std::to_string(digit));
        // ASSERT_NE only leaves this helper, so after a missing key the test is marked as failed
        // but still runs on.
        ASSERT_NE(key, nullptr);
        touch(key);
    }
    WeChatBQT_ViewPlayTipsLayer* entry_ = nullptr;
};

TEST_F(CodeEntry, DigitsUpToTwelveDeleteAndTheTint) {
    // Fourteen presses go in as 0 to 9 and then 0 to 3. The entry takes twelve, so the final 2 and
    // 3 are ignored.
    for (int i = 0; i < 14; ++i) press(i % 10);
    EXPECT_EQ(entry_->getCode(), "012345678901");
    EXPECT_EQ(entry_->getOutput()->getString(), "012345678901");
    touch(dialog::find<eng::ui::Widget>(entry_, "vt_btn_delete"));
    EXPECT_EQ(entry_->getCode(), "01234567890");
    // Twenty deletions are more than the eleven digits left, so deleting from an empty code must
    // do nothing.
    for (int i = 0; i < 20; ++i) entry_->deleteDigit();
    EXPECT_EQ(entry_->getCode(), "");
    auto* key = dialog::find<eng::ui::Widget>(entry_, "vt_btn_num3");
    clock().step();
    const eng::Vec2 p = mjtest::centreOf(key);
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    // The touch is split into its two halves because the tint exists only while the key is held
    // down. It is 191 of 255, about three quarters of full brightness, and the release has to
    // restore full white.
    events->touchBegan(0, p);
    EXPECT_EQ(key->getColor(), eng::Color3B(191, 191, 191));
    events->touchEnded(0, p);
    EXPECT_EQ(key->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_GE(effectCount("Button_Click.mp3"), 1u);
}

// Confirming without digits must alert and keep the entry open, so that a code can still be typed.
TEST_F(CodeEntry, AnEmptyCodeAlertsAndACodeIsSentAndClosesTheEntry) {
    touch(dialog::find<eng::ui::Widget>(entry_, "vt_btn_ok"));
    EXPECT_EQ(alertText(), recordtext::kNoCode);
    EXPECT_EQ(entry_->getParent(), scene_);
    WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
    press(4);
    press(2);
    // Sending the code removes the entry from the scene, so a reference keeps it alive until its
    // parent has been checked.
    eng::RefPtr<eng::Node> keep(entry_);
    touch(dialog::find<eng::ui::Widget>(entry_, "vt_btn_ok"));
    clock().advance(0.5);
    EXPECT_EQ(entry_->getParent(), nullptr);
}

// The history screen handles this answer itself, with no round list open. The replay plays, but
// the count stays at 0, whereas a replay from the round list brings it to 1.
TEST_F(RecordScreens, TheHistoryPlaysAnOthersReplayWithoutCachingIt) {
    openHistory();
    post(webnames::kOthersReplay, replayAnswer("G9", 2));
    clock().step();
    ASSERT_NE(runningReplay(), nullptr);
    EXPECT_EQ(BQT_AppData::getInstance()->replayCount(), 0u);
}

TEST_F(RecordScreens, OthersReplayFailures) {
    for (auto answer : std::vector<std::function<void()>>{[] { postNone(webnames::kOthersReplay); },
                                                          [] { postNone(webnames::kOthersReplayFail); }}) {
        auto* h = openHistory();
        answer();
        EXPECT_EQ(alertText(), recordtext::kReplayFailed);
        // The failed history is taken away so that the next one alone receives the following
        // answer.
        h->removeFromParent();
    }
    openHistory();
    // Return code 3 is refused like the 0 used in the round list test, and the answer's own
    // message is shown instead of the fixed text.
    post(webnames::kOthersReplay, replayAnswer("G9", 2, 3));
    EXPECT_EQ(alertText(), "不是你的对局");
}

}  // namespace
