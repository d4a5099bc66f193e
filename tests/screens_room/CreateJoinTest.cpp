// The create-room and join-room screens: the rule tables, the starting choice from the stored
// settings, the radio groups, the arrows and swipes of the page views with the coupling of the
// gang base and the multiplier, the hard-ci layout, confirming; the keypad.

#include "engine/ui/CheckBox.h"
#include "engine/ui/Label.h"
#include "engine/ui/PageView.h"
#include "screens/room/CreateRoomRules.h"
#include "screens/room/WeChatBQT_CreateRoomLayer.h"
#include "screens/room/WeChatBQT_JoinGameLayer.h"
#include "table/BQT_SceneLoader.h"
#include "tests/screens_room/LobbyFixture.h"
#include "tests/support/Touches.h"

namespace {

using createroom::Group;
using createroom::PageRule;
using Create = WeChatBQT_CreateRoomLayer;

// The value is the page plus one, raised to the group's minimum: 1 for the gang base, 5 for the ci
// base, and gang + 1 for the multiplier. Page 0 with gang 3 would be 1 and becomes 4. Up is
// enabled while the value is above the minimum, next until the last page.
TEST(CreateRoomRules, ValueAndArrowsByPage) {
    struct Case {
        Group g;
        int page;
        uint16_t gang;
        PageRule want;
    };
    const Case cases[] = {
        {Group::GangBase, 0, 1, {1, false, true}}, {Group::GangBase, 1, 1, {2, true, true}},
        {Group::GangBase, 2, 1, {3, true, false}}, {Group::CiBase, 0, 1, {5, false, true}},
        {Group::CiBase, 4, 1, {5, false, true}},   {Group::CiBase, 5, 1, {6, true, true}},
        {Group::CiBase, 8, 1, {9, true, true}},    {Group::CiBase, 9, 1, {10, true, false}},
        {Group::SelfDraw, 0, 1, {2, false, true}}, {Group::SelfDraw, 1, 1, {2, false, true}},
        {Group::SelfDraw, 2, 1, {3, true, true}},  {Group::SelfDraw, 3, 1, {4, true, true}},
        {Group::SelfDraw, 4, 1, {5, true, false}}, {Group::SelfDraw, 2, 2, {3, false, true}},
        {Group::SelfDraw, 3, 2, {4, true, true}},  {Group::SelfDraw, 4, 2, {5, true, false}},
        {Group::SelfDraw, 3, 3, {4, false, true}}, {Group::SelfDraw, 0, 3, {4, false, true}},
        {Group::SelfDraw, 4, 3, {5, true, false}},
    };
    for (const Case& c : cases) {
        const PageRule r = createroom::ruleAt(c.g, c.page, c.gang);
        // The trace names the case, as the three checks alone would not tell which row of the
        // table failed.
        SCOPED_TRACE("group " + std::to_string(int(c.g)) + " page " + std::to_string(c.page) + " gang " +
                     std::to_string(c.gang));
        EXPECT_EQ(r.value, c.want.value);
        EXPECT_EQ(r.upEnabled, c.want.upEnabled);
        EXPECT_EQ(r.nextEnabled, c.want.nextEnabled);
    }
}

TEST(CreateRoomRules, StartingChoiceAndCoupling) {
    struct Start {
        // The fields stand in the order of the arguments of startingChoice, and want lists the
        // corrected choice in the same order.
        int ci, rounds, honour, gang, ciBase, z;
        createroom::Choice want;
    };
    const Start starts[] = {
        // First use: the defaults of the stored keys.
        {0, 4, 1, 1, 10, 3, {0, 4, 1, 1, 10, 3}},
        {1, 8, 0, 3, 4, 4, {1, 8, 0, 3, 5, 5}},     // gang 3 with 4 shows 5, ci base 4 is raised
        {0, 4, 1, 2, 7, 2, {0, 4, 1, 2, 7, 3}},     // the multiplier's minimum for gang 2
        {7, 6, 9, 0, 99, 99, {0, 4, 1, 1, 10, 5}},  // stored values out of range are put in it
    };
    // In the last row the kind 7, the rounds 6 and the honour 9 fall back to the defaults 0, 4 and
    // 1. The gang base 0 is lifted to 1, and the two values of 99 are cut to their maximum, 10 and
    // 5.
    for (const Start& s : starts) {
        const auto c = createroom::startingChoice(s.ci, s.rounds, s.honour, s.gang, s.ciBase, s.z);
        EXPECT_EQ(c.ciKind, s.want.ciKind);
        EXPECT_EQ(c.rounds, s.want.rounds);
        EXPECT_EQ(c.honour, s.want.honour);
        EXPECT_EQ(c.gangBase, s.want.gangBase);
        EXPECT_EQ(c.ciBase, s.want.ciBase);
        EXPECT_EQ(c.selfDraw, s.want.selfDraw);
    }
    struct Couple {
        uint16_t from, to, z, want;
    };
    // Raising the gang base lifts a multiplier that is too low, and going to gang 3 gives 5 at
    // once. From 1 to 2 a multiplier of 2 becomes 3, but 4 stays. Lowering the gang base never
    // changes it, so 3 to 1 keeps the 5.
    for (const Couple& c : {Couple{1, 2, 2, 3}, Couple{1, 2, 4, 4}, Couple{2, 3, 3, 5}, Couple{1, 3, 5, 5},
                            Couple{3, 2, 5, 5}, Couple{3, 1, 5, 5}, Couple{2, 1, 3, 3}})
        EXPECT_EQ(createroom::coupledSelfDraw(c.from, c.to, c.z), c.want)
            << c.from << "->" << c.to << " z " << c.z;
}

// Opens both screens the way a player does, by tapping the lobby's buttons, and adds helpers for
// arrows, swipes and labels.
class CreateJoinTest : public LobbyTest {
  protected:
    Create* openCreate() {
        // A lobby that is already open is used again. This lets a test open one with its own
        // settings first, or open the screen twice.
        if (!lobby_) openLobby();
        tapButton("CreateRoomBtn");
        auto* c = dynamic_cast<Create*>(lobby_->getChildByName(Create::kName));
        EXPECT_NE(c, nullptr);
        clock().advance(0.3);  // the entrance
        return c;
    }
    WeChatBQT_JoinGameLayer* openJoin() {
        if (!lobby_) openLobby();
        tapButton("JoinRoomBtn");
        auto* j =
            dynamic_cast<WeChatBQT_JoinGameLayer*>(lobby_->getChildByName(WeChatBQT_JoinGameLayer::kName));
        EXPECT_NE(j, nullptr);
        clock().advance(0.3);
        return j;
    }
    // A box without a label gives an empty text, so a comparison fails instead of crashing.
    static std::string labelOf(eng::ui::CheckBox* b) {
        auto* l = dynamic_cast<eng::Label*>(b->getChildByName(Create::kLabelName));
        return l ? l->getString() : "";
    }
    // The label must exist here, as the cast isn't checked.
    static eng::Color4B colourOf(eng::ui::CheckBox* b) {
        return static_cast<eng::Label*>(b->getChildByName(Create::kLabelName))->getTextColor();
    }
    // Taps an arrow several times and waits out each page turn, so the next tap meets a page at
    // rest. With next false it goes towards the lower values.
    void turn(Create* c, Group g, bool next, int times = 1) {
        for (int i = 0; i < times; ++i) {
            touch(c->arrow(g, next));
            clock().advance(0.35);  // the page turns
        }
    }
    // A finger dragging the page view by `dx`.
    void swipe(eng::ui::PageView* view, float dx) {
        clock().step();
        const eng::Vec2 p = mjtest::centreOf(view);
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        // The finger moves in four equal parts with a frame after each, so a dx of 120 passes 30,
        // 60 and 90. The view then sees a drag over time and not a single jump. A positive dx goes
        // back a page, a negative one forward.
        events->touchBegan(3, p);
        for (int k = 1; k <= 4; ++k) {
            events->touchMoved(3, p + eng::Vec2(dx * k / 4, 0));
            clock().step();
        }
        events->touchEnded(3, p + eng::Vec2(dx, 0));
        clock().advance(0.4);
    }
};

// With nothing stored, the screen shows the default choice in its values, pages, labels and arrows
// alike.
TEST_F(CreateJoinTest, FirstUsePreselectsTheDefaultsWithTheirLabels) {
    Create* c = openCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ciKind(), 0);
    EXPECT_EQ(c->rounds(), 4);
    EXPECT_EQ(c->honour(), 1);
    EXPECT_EQ(c->gangBase(), 1);
    EXPECT_EQ(c->ciBase(), 10);
    EXPECT_EQ(c->selfDraw(), 3);
    // Page indexes start at 0 and values at 1, so the ci base 10 is page 9 and the multiplier 3 is
    // page 2.
    EXPECT_EQ(c->pageView(Group::CiBase)->getCurrentPageIndex(), 9);
    EXPECT_EQ(c->pageView(Group::SelfDraw)->getCurrentPageIndex(), 2);
    const char* labels[3][2] = {{"软次", "硬次"}, {"4局", "8局"}, {"带字牌", "不带字牌"}};
    // In each of the three groups tag 0 is the default. It has the green label and the other box
    // the amber one.
    for (int g = 0; g < 3; ++g)
        for (int tag = 0; tag < 2; ++tag) {
            eng::ui::CheckBox* b = c->box(Create::RadioGroup(g), tag);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(labelOf(b), labels[g][tag]);
            EXPECT_EQ(b->isSelected(), tag == 0);
            EXPECT_EQ(colourOf(b),
                      tag == 0 ? eng::Color4B(25, 121, 16, 255) : eng::Color4B(204, 119, 14, 255));
        }
    // The gang base starts at its lowest value and the ci base at its highest, so each has one
    // arrow with nowhere to go.
    EXPECT_FALSE(c->arrow(Group::GangBase, false)->isEnabled());
    EXPECT_FALSE(c->arrow(Group::CiBase, true)->isEnabled());
}

// A plain check box would turn off on a second tap. Here a tap on the chosen box must leave the
// choice as it is, and another one moves it together with the label colours.
TEST_F(CreateJoinTest, TheRadioGroupsCannotBeEmptied) {
    Create* c = openCreate();
    eng::ui::CheckBox* soft = c->box(Create::kCiKind, 0);
    touch(soft);
    EXPECT_TRUE(soft->isSelected()) << "tapping the chosen box leaves it chosen";
    EXPECT_EQ(c->ciKind(), 0);
    touch(c->box(Create::kRounds, 1));
    EXPECT_EQ(c->rounds(), 8);
    EXPECT_FALSE(c->box(Create::kRounds, 0)->isSelected());
    EXPECT_EQ(colourOf(c->box(Create::kRounds, 0)), eng::Color4B(204, 119, 14, 255));
    EXPECT_EQ(colourOf(c->box(Create::kRounds, 1)), eng::Color4B(25, 121, 16, 255));
}

TEST_F(CreateJoinTest, HardCiHidesTheMultiplierAndMovesTheCiBaseIntoItsPlace) {
    Create* c = openCreate();
    eng::Node* panel = c->getLayoutRoot()->seekByName("AnimaPanel");
    eng::Node* zimo = panel->seekByName("ZiMo");
    eng::Node* ci = panel->seekByName("CiDi");
    // The marker node holds the normal place of the ci base, which is needed to put it back when
    // soft ci is chosen again.
    const eng::Vec2 marker = panel->seekByName("POS_Node")->getPosition();
    EXPECT_EQ(ci->getPosition(), marker);
    touch(c->box(Create::kCiKind, 1));
    EXPECT_EQ(c->ciKind(), 1);
    EXPECT_FALSE(zimo->isVisible());
    // The ci base takes over the position of the hidden multiplier row, so the panel shows no gap.
    EXPECT_EQ(ci->getPosition(), zimo->getPosition());
    EXPECT_EQ(c->selfDraw(), 3) << "kept, and still sent";
    touch(c->box(Create::kCiKind, 0));
    EXPECT_TRUE(zimo->isVisible());
    EXPECT_EQ(ci->getPosition(), marker);
}

TEST_F(CreateJoinTest, TheGangBaseLiftsTheMultiplier) {
    Create* c = openCreate();
    turn(c, Group::SelfDraw, false);  // 3 -> 2
    EXPECT_EQ(c->selfDraw(), 2);
    EXPECT_FALSE(c->arrow(Group::SelfDraw, false)->isEnabled());
    turn(c, Group::GangBase, true);  // gang 2: the multiplier becomes 3
    EXPECT_EQ(c->gangBase(), 2);
    EXPECT_EQ(c->selfDraw(), 3);
    // The page has to follow the raised value, from page 1 to page 2. Otherwise the view would
    // show 2 while 3 is sent.
    EXPECT_EQ(c->pageView(Group::SelfDraw)->getCurrentPageIndex(), 2);
    EXPECT_FALSE(c->arrow(Group::SelfDraw, false)->isEnabled());
    turn(c, Group::SelfDraw, true);  // 4
    // Gang goes down to 1 and up to 2 again, so the coupling runs once more, this time with a
    // multiplier of 4.
    turn(c, Group::GangBase, false);
    turn(c, Group::GangBase, true);
    EXPECT_EQ(c->selfDraw(), 4) << "a multiplier above the minimum stays";
    turn(c, Group::GangBase, true);  // gang 3: always 5
    EXPECT_EQ(c->gangBase(), 3);
    EXPECT_EQ(c->selfDraw(), 5);
    EXPECT_FALSE(c->arrow(Group::GangBase, true)->isEnabled());
    // Two taps, from gang 3 down to gang 1.
    turn(c, Group::GangBase, false, 2);
    EXPECT_EQ(c->gangBase(), 1);
    EXPECT_EQ(c->selfDraw(), 5) << "lowering keeps it";
}

TEST_F(CreateJoinTest, StoredGangThreeWithFourShowsFiveAndDownGivesFourWithUpDisabled) {
    // The settings are stored before the screen opens, because the starting choice is read from
    // them.
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    ud->setIntegerForKey(Create::kGangKey, 3);
    ud->setIntegerForKey(Create::kSelfDrawKey, 4);
    Create* c = openCreate();
    // Gang 3 allows 4 as its minimum, yet a stored 4 opens as 5. One tap down then reaches the 4,
    // where the lower arrow has to stop.
    EXPECT_EQ(c->selfDraw(), 5);
    EXPECT_FALSE(c->arrow(Group::SelfDraw, true)->isEnabled());
    turn(c, Group::SelfDraw, false);
    EXPECT_EQ(c->selfDraw(), 4);
    EXPECT_FALSE(c->arrow(Group::SelfDraw, false)->isEnabled());
}

TEST_F(CreateJoinTest, SwipesApplyTheRulesAndOnlyTheCiPagesSnapBack) {
    Create* c = openCreate();
    // The ci base from 10 down far: below page 4 it snaps back to 4 (ci base 5).
    for (int i = 0; i < 7; ++i) swipe(c->pageView(Group::CiBase), 120);
    // Seven swipes from page 9 would end at page 2 without the limit.
    EXPECT_EQ(c->pageView(Group::CiBase)->getCurrentPageIndex(), 4);
    EXPECT_EQ(c->ciBase(), 5);
    EXPECT_FALSE(c->arrow(Group::CiBase, false)->isEnabled());
    // The multiplier below its minimum: the page stays, the value is the minimum.
    swipe(c->pageView(Group::SelfDraw), 120);
    swipe(c->pageView(Group::SelfDraw), 120);
    // Two swipes from page 2 end at page 0, which alone would mean 1. With gang 1 the value is
    // held at 2, so here page and value differ on purpose.
    EXPECT_EQ(c->pageView(Group::SelfDraw)->getCurrentPageIndex(), 0);
    EXPECT_EQ(c->selfDraw(), 2);
    EXPECT_FALSE(c->arrow(Group::SelfDraw, false)->isEnabled());
    // A swipe of the gang base couples like its arrow.
    swipe(c->pageView(Group::GangBase), -120);
    swipe(c->pageView(Group::GangBase), -120);
    // Two swipes forward take the gang base from 1 to 3, and the multiplier jumps to 5 just as it
    // does with the arrows.
    EXPECT_EQ(c->gangBase(), 3);
    EXPECT_EQ(c->selfDraw(), 5);
}

// Each choice is changed by hand except the multiplier, then followed to the rule given to the
// game control, the scene opened and the stored settings.
TEST_F(CreateJoinTest, ConfirmStoresTheRuleAndConnectsInCreateMode) {
    Create* c = openCreate();
    touch(c->box(Create::kCiKind, 1));
    touch(c->box(Create::kRounds, 1));
    touch(c->box(Create::kHonour, 1));
    turn(c, Group::GangBase, true);
    turn(c, Group::CiBase, false, 2);
    touch(c->getLayoutRoot()->seekByName("SureButton"));
    EXPECT_EQ(lobby_->getChildByName(Create::kName), nullptr) << "closed at once";
    const WeChatBQT_CreateRule r = WeChatBQT_GameControl::getInstance()->getCreateTableRule();
    EXPECT_EQ(r.ciKind, 1);
    EXPECT_EQ(r.rounds, 8);
    // The second box of the honour group means without honour tiles, so its tag 1 gives the value
    // 0.
    EXPECT_EQ(r.honour, 0);
    EXPECT_EQ(r.gangBase, 2);
    // Two taps down from the default 10.
    EXPECT_EQ(r.ciBase, 8);
    // Hard ci hides the multiplier, but its value still goes out with the rule. It stays 3 because
    // that already meets the minimum of gang 2.
    EXPECT_EQ(r.selfDraw, 3);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].mode, SCENE_WECHAT_CREATE);
    BQT_AppData* app = BQT_AppData::getInstance();
    EXPECT_EQ(app->entryMode, 1);
    EXPECT_EQ(app->privateRoom, 1);
    EXPECT_EQ(app->gameKind, 106);
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey(Create::kCiKindKey), 1);
    EXPECT_EQ(ud->getIntegerForKey(Create::kRoundsKey), 8);
    EXPECT_EQ(ud->getIntegerForKey(Create::kHonourKey), 0);
    EXPECT_EQ(ud->getIntegerForKey(Create::kGangKey), 2);
    EXPECT_EQ(ud->getIntegerForKey(Create::kCiBaseKey), 8);
    EXPECT_EQ(ud->getIntegerForKey(Create::kSelfDrawKey), 3);

    // The next time the screen opens with that choice.
    Create* again = openCreate();
    EXPECT_EQ(again->ciKind(), 1);
    EXPECT_EQ(again->rounds(), 8);
    EXPECT_EQ(again->ciBase(), 8);
}

TEST_F(CreateJoinTest, WithoutServersTheRuleIsKeptAndNothingConnects) {
    // The lobby is opened here with 0 servers, before openCreate() would open it with the usual
    // ones.
    openLobby(0);
    Create* c = openCreate();
    touch(c->getLayoutRoot()->seekByName("SureButton"));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(WeChatBQT_AlertLayer::getInstance()->getText(), "房间暂未开启，请稍后再试");
    // The rule is stored even though no scene was opened, so the player finds his choice again at
    // the next try.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(Create::kRoundsKey), 4);
}

TEST_F(CreateJoinTest, CloseLeavesWithItsAnimation) {
    Create* c = openCreate();
    touch(c->getLayoutRoot()->seekByName("CloseButton"));
    // The layer stays in the lobby during its exit and is gone 0.3 seconds later. Confirming, by
    // contrast, removes it at once.
    EXPECT_NE(lobby_->getChildByName(Create::kName), nullptr);
    clock().advance(0.3);
    EXPECT_EQ(lobby_->getChildByName(Create::kName), nullptr);
    EXPECT_TRUE(opened_.empty());
}

// There is no confirm key: the sixth digit submits by itself. The keys 0 1 2 3 4 5 give the table
// id 12345, as the leading zero adds nothing to the number, yet it does count as one of the six
// digits.
TEST_F(CreateJoinTest, TheKeypadSubmitsOnTheSixthDigitWithLeadingZeros) {
    WeChatBQT_JoinGameLayer* j = openJoin();
    ASSERT_NE(j, nullptr);
    for (int d : {0, 1, 2, 3, 4}) touch(j->key(d));
    EXPECT_EQ(j->slotLabel(4)->getString(), "4");
    EXPECT_TRUE(opened_.empty());
    touch(j->key(5));
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getJoinGameTableId(), 12345u);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].mode, SCENE_WECHAT_JOIN);
    EXPECT_EQ(BQT_AppData::getInstance()->entryMode, 2);
    EXPECT_EQ(lobby_->getChildByName(WeChatBQT_JoinGameLayer::kName), nullptr);
}

TEST_F(CreateJoinTest, DeleteTakesTheLastDigitAndReputClearsAll) {
    WeChatBQT_JoinGameLayer* j = openJoin();
    eng::Node* pad = j->getLayoutRoot()->seekByName("NumButton");
    touch(pad->seekByName("DeleteButton"));
    // A slot holds -1 while it is empty, since 0 is a valid digit.
    EXPECT_EQ(j->slots()[0], -1) << "nothing to delete";
    // Five digits leave the last slot open, so nothing is submitted while the deleting is checked.
    for (int d : {9, 8, 7, 6, 5}) touch(j->key(d));
    touch(pad->seekByName("DeleteButton"));
    // The fifth slot is emptied and its label cleared, while the 6 in the slot before it stays.
    EXPECT_EQ(j->slots()[4], -1);
    EXPECT_EQ(j->slotLabel(4)->getString(), "");
    EXPECT_EQ(j->slots()[3], 6);
    touch(pad->seekByName("ReputButton"));
    for (int i = 0; i < WeChatBQT_JoinGameLayer::kDigits; ++i) {
        EXPECT_EQ(j->slots()[i], -1);
        EXPECT_EQ(j->slotLabel(i)->getString(), "");
    }
    EXPECT_TRUE(opened_.empty());
}

TEST_F(CreateJoinTest, DigitKeysTintWhilePressed) {
    WeChatBQT_JoinGameLayer* j = openJoin();
    eng::ui::Widget* key = j->key(7);
    // One frame runs before the key's centre is read, so the touch goes to where the key has been
    // laid out.
    clock().step();
    const eng::Vec2 p = mjtest::centreOf(key);
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    events->touchBegan(1, p);
    // Checked between press and release, because the tint lasts just as long as the finger is
    // down. The digit is looked at after the release.
    EXPECT_EQ(key->getColor(), eng::Color3B(191, 191, 191));
    events->touchEnded(1, p);
    EXPECT_EQ(key->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_EQ(j->slots()[0], 7);
}

}  // namespace
