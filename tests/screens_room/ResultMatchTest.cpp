// The match result: names, ids and counters per seat, the owner mark, the biggest-winner and
// most-bao-ci marks with their ties, the coloured totals, the three labels, going back and the
// screenshot shares.

#include <regex>
#include <string>
#include <vector>

#include "app/startup/MWCallBack.h"
#include "engine/image/Image.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_GameEndLayer.h"
#include "tests/screens_room/ResultFixture.h"

namespace {

using Screen = WeChatBQT_GameEndLayer;

// Counters per chair: total, ming ci, an ci, pi ci, self-draw, bao ci.
struct Counts {
    // Signed, unlike the counters below, because a match total can be negative. The record carries
    // it unsigned, so `roomWith` casts it: -30 travels as 4294967266.
    int32_t total = 0;
    uint32_t mingCi = 0, anCi = 0, piCi = 0, selfDraw = 0, baoCi = 0;
};

// Room 123456 and hand 3 of 4 are fixed here, and the label test expects them back as text. Owner
// 0 belongs to none of the players, whose user ids start at 1000, so by default no seat is the
// owner.
room::wire::TableUserInfo roomWith(const std::array<Counts, 4>& counts, uint32_t owner = 0) {
    room::wire::TableUserInfo w;
    w.roomNumber = 123456;
    w.ownerUserId = owner;
    w.handsPlayed = 3;
    w.rule.handsPerMatch = 4;
    for (size_t i = 0; i < 4; ++i) {
        const Counts& c = counts[i];
        // Filled by position: a leading value that these tests leave at 0, then total, ming ci, an
        // ci, pi ci, self-draw and bao ci. The last five share one type, so a swapped pair would
        // still compile.
        w.counters[i] = {0, uint32_t(c.total), c.mingCi, c.anCi, c.piCi, c.selfDraw, c.baoCi};
    }
    return w;
}

}  // namespace

class MatchResultTest : public ResultTest {
  protected:
    void SetUp() override {
        ResultTest::SetUp();
        // The two numbers of a player differ on purpose, so that a screen using the wrong one is
        // caught. 1000 + c is compared with the owner id and names the avatar file, while 800000 +
        // c is the number shown after `ID:`.
        for (uint16_t c = 0; c < 4; ++c)
            table_.players[c] = {true, 1000u + c, 800000u + c, "Player" + std::to_string(c)};
    }
    // The record has to be in place before the screen joins the table, because entering is what
    // fills in the data. The returned pointer is not an owning one: a test that removes the screen
    // and goes on using it must hold a reference of its own. It may be called repeatedly, and each
    // call makes a new record.
    Screen* show(const std::array<Counts, 4>& counts, uint32_t owner = 0) {
        table_.record = tableRecord(roomWith(counts, owner));
        Screen* s = Screen::create();
        EXPECT_NE(s, nullptr);
        table_.table->addChild(s);
        clock().step();
        return s;
    }
    // `seat` is a view seat from 1 to 4, not a chair. Searching from the panel keeps lookups of
    // repeated names within one player.
    static eng::Node* panel(Screen* s, int seat) {
        return s->getLayoutRoot()->seekByName("UserImage_" + std::to_string(seat));
    }
    // Null when the node is not a text, and the callers dereference the result without a check, so
    // use it for names that are known to be texts.
    static eng::ui::Text* text(eng::Node* parent, const std::string& name) {
        return dynamic_cast<eng::ui::Text*>(parent->seekByName(name));
    }
    static bool shown(eng::Node* parent, const std::string& name) {
        return parent->seekByName(name)->isVisible();
    }
};

TEST_F(MatchResultTest, MarksGoToTheLargestValueAboveZeroAndTiesShareThem) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> totals;
        std::array<uint32_t, 4> baoCi;
        std::array<bool, 4> winner, mostBaoCi;
    };
    // With "ties", the largest total 30 belongs to chairs 0 and 1 and the largest bao ci 2 to
    // chairs 0 and 2, so both holders are marked. With "all negative", chair 2 has the largest
    // total, -1, and still gets no mark because the value must be above zero.
    const Case cases[] = {
        {"one each", {25, -5, -10, -10}, {0, 3, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"ties", {30, 30, -20, -40}, {2, 0, 2, 1}, {1, 1, 0, 0}, {1, 0, 1, 0}},
        {"nobody above zero", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"all negative", {-5, -10, -1, -3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::array<Counts, 4> counts;
        for (size_t i = 0; i < 4; ++i) {
            counts[i].total = c.totals[i];
            counts[i].baoCi = c.baoCi[i];
        }
        Screen* s = show(counts);
        for (uint16_t chair = 0; chair < 4; ++chair) {
            eng::Node* p = panel(s, chair + 1);  // own chair 0: chair c at seat c + 1
            EXPECT_EQ(shown(p, "Dayingjia"), c.winner[chair]) << c.what << " chair " << chair;
            EXPECT_EQ(shown(p, "Paowang"), c.mostBaoCi[chair]) << c.what << " chair " << chair;
        }
        // Takes the screen away before the next case, so that they do not pile up on the table
        // node.
        s->removeFromParent();
    }
}

TEST_F(MatchResultTest, TotalsReadPlusInRedAndMinusInGreen) {
    struct Case {
        int32_t total;
        const char* text;
        eng::Color3B color;
    };
    // Zero counts as plus and takes the red. The last row is the edge of the type: 2147483648 does
    // not fit into an `int32_t`, so a screen that negated the total in 32 bits could not print it.
    const Case cases[] = {{-30, "- 30", {12, 153, 15}},
                          {0, "+ 0", {211, 19, 45}},
                          {17, "+ 17", {211, 19, 45}},
                          {INT32_MIN, "- 2147483648", {12, 153, 15}}};
    std::array<Counts, 4> counts;
    // One screen covers the four cases, with case i as the total of chair i.
    for (size_t i = 0; i < 4; ++i) counts[i].total = cases[i].total;
    Screen* s = show(counts);
    for (uint16_t chair = 0; chair < 4; ++chair) {
        eng::ui::Text* t = text(panel(s, chair + 1), "TotalText");
        EXPECT_EQ(t->getString(), cases[chair].text);
        const eng::Color4B c = t->getTextColor();
        // Alpha is left out, since the expected colours have three components only.
        EXPECT_EQ(eng::Color3B(c.r, c.g, c.b), cases[chair].color) << cases[chair].text;
    }
}

TEST_F(MatchResultTest, NamesIdsCountersAndTheOwnerPerSeat) {
    table_.ownChair = 2;
    // Six characters against five, one on each side of the limit: the longer name is cut to five
    // plus dots, the other stays whole. A Chinese character takes three bytes in UTF-8, so cutting
    // by bytes would fail here.
    table_.players[1].nickname = "一二三四五六";
    table_.players[3].nickname = "abcde";
    std::array<Counts, 4> counts;
    // Each value is different, so two labels that were swapped would show. In the order of
    // `Counts`, self-draw is 4 and bao ci is 5, which is why `ZiMoText` and `BaoCiText` read so
    // below.
    counts[1] = {7, 1, 2, 3, 4, 5};
    // 1003 is the user id of chair 3, so the owner mark is expected at view seat 2.
    Screen* s = show(counts, 1003);
    // Chair c sits at view seat (c - 2) mod 4 + 1: chair 1 at 4, chair 3 at 2.
    eng::Node* p1 = panel(s, 4);
    EXPECT_EQ(text(p1, "NameText")->getString(), "一二三四五...");
    EXPECT_EQ(text(p1, "IDText")->getString(), "ID:800001");
    EXPECT_EQ(text(p1, "MingCiText")->getString(), "1");
    EXPECT_EQ(text(p1, "AnCiText")->getString(), "2");
    EXPECT_EQ(text(p1, "PiCiText")->getString(), "3");
    EXPECT_EQ(text(p1, "ZiMoText")->getString(), "4");
    EXPECT_EQ(text(p1, "BaoCiText")->getString(), "5");
    EXPECT_EQ(text(p1, "TotalText")->getString(), "+ 7");
    eng::Node* p3 = panel(s, 2);
    EXPECT_EQ(text(p3, "NameText")->getString(), "abcde");
    EXPECT_TRUE(shown(p3, "Fangzhu"));
    for (int seat : {1, 3, 4}) EXPECT_FALSE(shown(panel(s, seat), "Fangzhu")) << seat;
}

TEST_F(MatchResultTest, LabelsAcrossTheTopWithTimeRoomAndRounds) {
    Screen* s = show({});
    eng::Node* bg = s->getLayoutRoot()->seekByName("Image_Bg");
    struct Label {
        const char* name;
        float x;
    };
    const Label labels[] = {
        {Screen::kTimeLabel, 34}, {Screen::kRoomLabel, 980}, {Screen::kRoundsLabel, 1146}};
    float rightOfPrevious = 0;
    for (const Label& l : labels) {
        auto* t = dynamic_cast<eng::ui::Text*>(bg->getChildByName(l.name));
        ASSERT_NE(t, nullptr) << l.name;
        EXPECT_FLOAT_EQ(t->getPositionX(), l.x);
        EXPECT_FLOAT_EQ(t->getPositionY(), 694);
        EXPECT_EQ(t->getAnchorPoint(), eng::Vec2(0, 0.5f));
        EXPECT_EQ(t->getFontSize(), 24);
        EXPECT_EQ(t->getTextColor(), eng::Color4B(106, 176, 235, 255));
        // With a six-digit room number no label runs into the next one.
        EXPECT_LT(rightOfPrevious, l.x) << l.name;
        // The anchor's x is 0, so the label grows to the right of its position, and position plus
        // width is its right end. The next label has to start beyond it.
        rightOfPrevious = l.x + t->getContentSize().width;
    }
    EXPECT_LE(rightOfPrevious, 1280);
    const std::string when =
        dynamic_cast<eng::ui::Text*>(bg->getChildByName(Screen::kTimeLabel))->getString();
    // Only the shape is checked, as the time itself depends on when the test runs.
    EXPECT_TRUE(std::regex_match(when, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << when;
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(bg->getChildByName(Screen::kRoomLabel))->getString(),
              "房间号:123456");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(bg->getChildByName(Screen::kRoundsLabel))->getString(),
              "局数: 3/4");
}

TEST_F(MatchResultTest, EveryEnterFillsTheDataAgain) {
    std::array<Counts, 4> counts;
    counts[0].total = 5;
    // Holds its own reference, because the removal below drops the one the table node has and the
    // screen must live until it is added again.
    eng::RefPtr<Screen> s(show(counts));
    counts[0].total = -8;
    // Replaces the record while the screen is still up, so only a fresh read on the second enter
    // can turn the total from 5 into -8.
    table_.record = tableRecord(roomWith(counts));
    s->removeFromParent();
    table_.table->addChild(s.get());
    EXPECT_EQ(text(panel(s.get(), 1), "TotalText")->getString(), "- 8");
    // Counts the room labels on the background: entering twice must leave one, not a second label
    // on top of the first.
    size_t labels = 0;
    for (eng::Node* c : s->getLayoutRoot()->seekByName("Image_Bg")->getChildren())
        labels += c->getName() == Screen::kRoomLabel;
    EXPECT_EQ(labels, 1u);
}

TEST_F(MatchResultTest, AvatarsShowWhenCachedAndDecodable) {
    // Sets up three cases: user 1000 has a valid 4 x 4 picture, user 1001 a file that cannot be
    // decoded, and user 1002 none. With own chair 0 they sit at seats 1, 2 and 3.
    eng::Image::savePixels(std::vector<uint32_t>(16, eng::Image::pack(200, 10, 10, 255)).data(), 4, 4,
                           LoadWXImg::cachedAvatarPath(1000));
    cacheAvatar(1001, "not a picture");
    Screen* s = show({});
    auto face = [&](int seat) {
        return dynamic_cast<eng::ui::ImageView*>(panel(s, seat)->seekByName("FaceImage"));
    };
    EXPECT_EQ(face(1)->getRenderFile(), LoadWXImg::cachedAvatarPath(1000));
    // A broken or missing file leaves the layout's face (and the broken file stays).
    EXPECT_NE(face(2)->getRenderFile().find("ORBA_Total_Face.png"), std::string::npos);
    EXPECT_NE(face(3)->getRenderFile().find("ORBA_Total_Face.png"), std::string::npos);
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(LoadWXImg::cachedAvatarPath(1001)));
    // The small avatar must not shrink the face to 4 x 4; it takes the size of seat 3, which still
    // shows the layout's picture.
    EXPECT_EQ(face(1)->getContentSize(), face(3)->getContentSize());
}

TEST_F(MatchResultTest, BackDropsThePendingRoomNumberAndLeaves) {
    // Gives the singleton a room number first; otherwise the 0 expected below could hold even if
    // going back cleared nothing.
    MWCallBack::getInstance()->SetCallBack("654321");
    Screen* s = show({});
    touch(dialog::find<eng::Node>(s->getLayoutRoot(), "BackButton"));
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 0);
    EXPECT_EQ(table_.calls, std::vector<std::string>{"leave"});
}

class MatchShareTest : public MatchResultTest {
  protected:
    // The three apps are reported as present, so a missing one cannot be the reason that a share
    // does not go out.
    void SetUp() override {
        MatchResultTest::SetUp();
        LB_AndroidManager* m = LB_AndroidManager::getInstance();
        m->setWeChatInstalled(true);
        m->setDingTalkInstalled(true);
        m->setDingTalkSupported(true);
        m->setAlipayInstalled(true);
        m->setAlipaySupported(true);
        // Takes the place of the real capture: it notes the path and leaves the completion
        // callback uncalled, so a share goes no further than asking for the picture.
        Sundry::setScreenCapture(
            [this](const std::string& path, std::function<void(bool, const std::string&)>) {
                captures_.push_back(path);
            });
    }
    std::vector<std::string> captures_;
};

TEST_F(MatchShareTest, ShareButtonsSetTheTargetAndCaptureTheScreen) {
    struct Case {
        const char* button;
        _SHARE_TYPE target;
        bool viaPanel;
    };
    const Case cases[] = {{"ShareButton", SHARE_TYPE_WECHAT, false},
                          {"weixinqun", SHARE_TYPE_WECHAT, true},
                          {"dingdingqun", SHARE_TYPE_DINGTALK, true},
                          {"ZFBqun", SHARE_TYPE_ALIPAY, true}};
    Screen* s = show({});
    EXPECT_FALSE(s->getSharePanel()->isVisible());
    WeChatBQT_GameControl* control = WeChatBQT_GameControl::getInstance();
    for (const Case& c : cases) {
        // Reset for each case: the first two expect the same target, so the second could otherwise
        // pass on the value left by the first. Clearing the captures lets the count of 1 speak for
        // this tap alone.
        control->setShareType(SHARE_TYPE_NONE);
        captures_.clear();
        // Shown again each time, because the previous tap is expected to have hidden the chooser
        // that these buttons sit in.
        if (c.viaPanel) s->getSharePanel()->setVisible(true);
        ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(s->getLayoutRoot(), c.button)))
            << c.button;
        EXPECT_EQ(control->getShareType(), c.target) << c.button;
        ASSERT_EQ(captures_.size(), 1u) << c.button;
        EXPECT_NE(captures_[0].find("WeChatBQTResult.jpg"), std::string::npos);
        EXPECT_FALSE(s->getSharePanel()->isVisible()) << c.button;
    }
}

TEST_F(MatchShareTest, AShareWhileOneRunsIsIgnored) {
    Screen* s = show({});
    WeChatBQT_GameControl* control = WeChatBQT_GameControl::getInstance();
    control->setShareType(SHARE_TYPE_WECHAT);
    // Marks a share as running. The tap must then change neither the captures nor the target, or
    // the running share would go on with Alipay in place of WeChat.
    control->screenshotShare = true;
    s->getSharePanel()->setVisible(true);
    dialog::tapBound(dialog::find<eng::ui::Widget>(s->getLayoutRoot(), "ZFBqun"));
    EXPECT_TRUE(captures_.empty());
    EXPECT_EQ(control->getShareType(), SHARE_TYPE_WECHAT);
}

TEST_F(MatchShareTest, TappingTheChooserBackgroundHidesIt) {
    Screen* s = show({});
    s->getSharePanel()->setVisible(true);
    // The tap goes to the panel itself and not to one of its buttons, so it closes the chooser
    // without choosing a target.
    ASSERT_TRUE(dialog::tapBound(dynamic_cast<eng::ui::Widget*>(s->getSharePanel())));
    EXPECT_FALSE(s->getSharePanel()->isVisible());
    EXPECT_TRUE(captures_.empty());
}
