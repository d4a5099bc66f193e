/*
 * Builds node trees from JSON layouts with CSLoader, then plays their timelines and armatures on
 * the fixture's virtual clock. Timed tests share one order: create the tree, attach it to the
 * scene, run the timeline on its root, set the callbacks, start a frame range, then advance the
 * clock. Callbacks record what they saw in local variables or in log_, and the checks compare that
 * with times worked out from frames at 60 per second. Layouts and armature descriptions are held
 * in static caches, which the fixture empties after each test.
 */
#include "UiFixture.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace eng;

class LayoutTest : public UiTest {
  protected:
    // Clears the layout cache and the armature manager before the base teardown. Several tests
    // write files under the same names, and entries kept in these static stores could reach the
    // next test.
    void TearDown() override {
        CSLoader::purgeCache();
        ArmatureDataManager::destroyInstance();
        UiTest::TearDown();
    }
    // The usual dialog: a full-screen panel and an animated panel that scales in on
    // frames 0-8 and out on 9-15, with an event at frame 14.
    void writeAlert() {
        // The button below gives no size in the layout, so this 120 x 50 picture decides it.
        writeSolidPng("btn.png", 120, 50, WHITE);
        // Scale is 1 at both frame 8 and frame 9, so the end of "enter" and the start of "leave"
        // join without a jump. The "Missing" image names a picture that is never written, and
        // SureButton1 starts hidden. Tests rely on these values, on tag 11 and on the event at
        // frame 14, so a change here has to be carried into their expected numbers.
        writeFile("ORBA_AlertLayer.csb", R"({
          "root": {"type": "Layer", "name": "AlertLayer", "children": [
            {"type": "Panel", "name": "TouchPanel", "size": [1280, 720], "touchEnabled": true,
             "backgroundColor": [0, 0, 0], "backgroundOpacity": 150},
            {"type": "Panel", "name": "AnimaPanel", "position": [640, 360], "anchor": [0.5, 0.5],
             "size": [600, 400], "children": [
               {"type": "Text", "name": "TipsText", "text": "提示", "fontSize": 28, "position": [300, 250],
                "textColor": [60, 40, 20]},
               {"type": "Button", "name": "SureButton1", "tag": 11, "normal": "btn.png", "title": "确定",
                "position": [300, 80], "visible": false},
               {"type": "ImageView", "name": "Missing", "texture": "nowhere.png"}
             ]}
          ]},
          "timeline": {"fps": 60,
            "animations": [{"name": "enter", "start": 0, "end": 8}, {"name": "leave", "start": 9, "end": 15}],
            "tracks": [
              {"target": "AnimaPanel", "property": "scale",
               "keys": [{"frame": 0, "value": [0.2, 0.2]}, {"frame": 8, "value": [1, 1]},
                        {"frame": 9, "value": [1, 1]}, {"frame": 15, "value": [0, 0]}]},
              {"target": "AnimaPanel", "property": "opacity",
               "keys": [{"frame": 9, "value": 255}, {"frame": 15, "value": 0}]},
              {"target": "TouchPanel", "property": "visible",
               "keys": [{"frame": 0, "value": true}, {"frame": 12, "value": false}]}
            ],
            "events": [{"frame": 14, "name": "clean"}]}
        })");
    }
};

TEST_F(LayoutTest, BuildsTheNamedTreeWithItsProperties) {
    writeAlert();
    Node* root = CSLoader::createNode("ORBA_AlertLayer.csb");
    ASSERT_NE(root, nullptr) << CSLoader::lastError();
    EXPECT_EQ(root->getName(), "AlertLayer");
    auto* anima = dynamic_cast<ui::Layout*>(root->getChildByName("AnimaPanel"));
    ASSERT_NE(anima, nullptr);
    EXPECT_EQ(anima->getPosition(), Vec2(640, 360));
    EXPECT_EQ(anima->getContentSize(), Size(600, 400));
    // TipsText sits inside AnimaPanel, not directly under the root, so the search has to go down
    // the tree.
    auto* tips = dynamic_cast<ui::Text*>(ui::Helper::seekWidgetByName(root, "TipsText"));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getString(), "提示");
    EXPECT_EQ(tips->getFontSize(), 28);
    // The layout gives three colour components; the fourth, alpha, comes out as 255.
    EXPECT_EQ(tips->getTextColor(), Color4B(60, 40, 20, 255));
    auto* sure = dynamic_cast<ui::Button*>(ui::Helper::seekWidgetByTag(root, 11));
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->getName(), "SureButton1");
    EXPECT_FALSE(sure->isVisible());
    EXPECT_EQ(sure->getContentSize(), Size(120, 50));
    EXPECT_EQ(sure->getTitleText(), "确定");
    EXPECT_NE(ui::Helper::seekWidgetByName(root, "Missing"), nullptr) << "a missing picture only warns";
    auto* touch = dynamic_cast<ui::Layout*>(root->getChildByName("TouchPanel"));
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(touch->isTouchEnabled());
    EXPECT_EQ(touch->getBackGroundColorOpacity(), 150);
}

TEST_F(LayoutTest, FailuresNameTheFileAndTheNode) {
    // The unknown type sits two levels below the root, so the message has to spell out the path to
    // it. One such node fails the whole layout, unlike a missing picture, which still gives a
    // node.
    writeFile("Bad.csb", R"({"root": {"type": "Node", "name": "Root", "children": [
        {"type": "Panel", "name": "AnimaPanel", "children": [{"type": "Spinner", "name": "CircleAnima"}]}]}})");
    writeFile("Broken.csb", R"({"root": {"type": "Node", )");
    writeFile("NoType.csb", R"({"root": {"name": "Root"}})");
    const struct {
        const char* file;
        std::vector<std::string> mentions;
    } cases[] = {
        {"Bad.csb", {"Bad.csb", "Root/AnimaPanel/CircleAnima", "unknown type", "Spinner"}},
        {"Broken.csb", {"Broken.csb", "not valid JSON"}},
        {"NoType.csb", {"NoType.csb", "Root", "no type"}},
        {"Absent.csb", {"Absent.csb", "file not found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(CSLoader::createNode(c.file), nullptr);
        // Only fragments of the message are looked for, so its wording may change as long as the
        // file, the node path and the reason stay in it.
        for (const auto& m : c.mentions)
            EXPECT_NE(CSLoader::lastError().find(m), std::string::npos) << CSLoader::lastError();
    }
}

TEST_F(LayoutTest, LeavingFramesCallTheLastFrameCallbackAtTheRightTime) {
    writeAlert();
    Node* root = CSLoader::createNode("ORBA_AlertLayer.csb");
    // The tree is put into the scene before the timeline runs; the leaving part later checks that
    // the callback takes it out again.
    scene_->addChild(root);
    ActionTimeline* tl = CSLoader::createTimeline("ORBA_AlertLayer.csb");
    ASSERT_NE(tl, nullptr);
    root->runAction(tl);
    Node* anima = root->getChildByName("AnimaPanel");

    // Entering: frames 0..8 take 8 / 60 s.
    int entered = 0;
    tl->setLastFrameCallFunc([&] { ++entered; });
    tl->gotoFrameAndPlay(0, 8, false);
    EXPECT_FLOAT_EQ(anima->getScale(), 0.2f) << "the first frame shows at once";
    // Four of the eight frames have passed, so the scale is halfway between 0.2 and 1: 0.2 + 0.8 x
    // 4 / 8 = 0.6.
    clock().advance(4.0 / 60);
    EXPECT_NEAR(anima->getScale(), 0.6f, 1e-4);
    // This makes 7.5 frames, just short of the end, so the callback must still be silent. The next
    // half frame reaches frame 8 and fires it once.
    clock().advance(3.5 / 60);
    EXPECT_EQ(entered, 0);
    clock().advance(0.5 / 60);
    EXPECT_EQ(entered, 1);
    EXPECT_FLOAT_EQ(anima->getScale(), 1.0f);

    // Leaving: frames 9..15, the screen removes itself at the last frame, 0.1 s later.
    double calledAt = -1;
    // The callback removes the tree the timeline is running on, in the middle of that timeline's
    // own step. The timeline must cope with losing its target there.
    tl->setLastFrameCallFunc([&] {
        calledAt = clock().now();
        root->removeFromParent();
    });
    const double start = clock().now();
    tl->gotoFrameAndPlay(9, 15, false);
    // 0.09 s is 5.4 frames, which puts the timeline at 9 + 5.4 = 14.4: past frame 12, where
    // TouchPanel is hidden, but before the last frame.
    clock().advance(0.09);
    EXPECT_LT(calledAt, 0);
    EXPECT_EQ(root->getParent(), scene_);
    EXPECT_FALSE(root->getChildByName("TouchPanel")->isVisible()) << "frame 12 hid it";
    clock().advance(0.01);
    // Frames 9 to 15 are six steps, 6 / 60 = 0.1 s. The tolerance is so small that a callback one
    // tick late would fail.
    EXPECT_NEAR(calledAt - start, 0.1, 1e-9);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // The clock runs on after the removal, so a tick still reaching the removed tree would have
    // time to show itself.
    clock().advance(0.5);
}

TEST_F(LayoutTest, FrameEventsFireOncePerPass) {
    writeAlert();
    Node* root = CSLoader::createNode("ORBA_AlertLayer.csb");
    scene_->addChild(root);
    ActionTimeline* tl = CSLoader::createTimeline("ORBA_AlertLayer.csb");
    root->runAction(tl);
    std::vector<std::pair<std::string, int>> events;
    // The name and the frame index are both recorded, so an event reported at the wrong frame is
    // caught as well as a repeated one.
    tl->setFrameEventCallFunc([&](EventFrame* e) { events.push_back({e->getEvent(), e->getFrameIndex()}); });
    int ends = 0;
    tl->setLastFrameCallFunc([&] { ++ends; });

    ASSERT_TRUE(tl->play("leave", false));
    clock().advance(1.0);  // far past the end: the timeline stays on frame 15
    EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"clean", 14}}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(tl->getCurrentFrame(), 15);
    EXPECT_FALSE(tl->isPlaying());

    // One long tick that skips frame 14 still fires it once.
    events.clear();
    tl->gotoFrameAndPlay(9, 15, false);
    // mainLoop() gets half a second as a single tick. That is 30 frames at once, more than the
    // whole range, so the event at 14 is found by the span crossed and not by landing on the
    // frame.
    Director::getInstance()->mainLoop(0.5f);
    EXPECT_EQ(events.size(), 1u);

    // Looping: once per pass (7 frames each).
    events.clear();
    ends = 0;
    tl->gotoFrameAndPlay(9, 15, true);
    // Three passes of 7 frames are 21 frames; the extra half frame keeps the check away from the
    // moment a pass ends.
    clock().advance(3 * 7.0 / 60 + 0.5 / 60);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(tl->isPlaying());
}

TEST_F(LayoutTest, NestedLayoutsAndListItems) {
    writeSolidPng("row.png", 300, 60, WHITE);
    // No armature file is loaded in this test, so "BQT_Lording" has no description. The node must
    // still be created as an Armature.
    writeFile("ORBA_CircleNode.csb", R"({"root": {"type": "Node", "name": "Circle", "children": [
        {"type": "Armature", "name": "CircleAnima", "armature": "BQT_Lording"}]}})");
    // The nested layout's root is called "Circle" in its own file, but the name and position given
    // here win: it is looked up as "Spinner" and stands at (10, 20).
    writeFile("ORBA_HelpScene.csb", R"({"root": {"type": "Layer", "name": "HelpLayer", "children": [
        {"type": "ProjectNode", "name": "Spinner", "file": "ORBA_CircleNode.csb", "position": [10, 20]},
        {"type": "ListView", "name": "ListView_1", "size": [300, 200], "margin": 5, "bounce": true,
         "children": [{"type": "ImageView", "name": "Image_1", "texture": "row.png"}]}]}})");
    Node* root = CSLoader::createNode("ORBA_HelpScene.csb");
    ASSERT_NE(root, nullptr) << CSLoader::lastError();
    Node* spinner = root->getChildByName("Spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getPosition(), Vec2(10, 20));
    EXPECT_NE(dynamic_cast<Armature*>(ui::Helper::seekNodeByName(root, "CircleAnima")), nullptr);
    auto* list = dynamic_cast<ui::ListView*>(root->getChildByName("ListView_1"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isBounceEnabled());
    ASSERT_EQ(list->getItems().size(), 1u);
    auto* model = dynamic_cast<ui::Widget*>(list->getChildByName("Image_1"));
    ASSERT_NE(model, nullptr);
    // The model is itself an item of the list, so it has to be set before removeAllItems();
    // otherwise pushBackDefaultItem() would have nothing to clone.
    list->setItemModel(model);
    list->removeAllItems();
    for (int i = 0; i < 3; ++i) list->pushBackDefaultItem();
    // Three rows of 60 with two gaps of 5 need only 190, so the inner container stays at the
    // view's height of 200.
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 200));
    // Each row takes 65 with its margin, so row 2 has its top at 200 - 130 = 70. The last 30 is
    // half a row, because an ImageView is placed by its centre: 40.
    EXPECT_EQ(list->getItem(2)->getPositionY(), 200 - 2 * 65 - 30);
}

class ArmatureTest : public LayoutTest {
  protected:
    // Registers an armature with a one-shot movement of 0.5 s and a looping one of 0.25 s, and
    // attaches a listener that writes to log_. The listener is set before the armature is
    // returned, so the START event that play() sends is recorded too. It captures the fixture, so
    // log_ has to stay alive as long as the armature can report.
    Armature* dice() {
        writeSolidPng("dice_1.png", 20, 20, RED);
        writeSolidPng("dice_2.png", 20, 20, GREEN);
        writeFile("BQT_Dice.ExportJson",
                  R"({"armatures": [{"name": "BQT_Dice", "size": [40, 40], "movements": [
            {"name": "BQT_DiceA1", "duration": 0.5, "frames": ["dice_1.png", "dice_2.png"]},
            {"name": "BQT_Lording", "duration": 0.25, "loop": true}]}]})");
        EXPECT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("BQT_Dice.ExportJson"));
        Armature* a = Armature::create("BQT_Dice");
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType t, const std::string& id) {
                log_.push_back({t, id, clock().now()});
            });
        scene_->addChild(a);
        return a;
    }
    struct Seen {
        MovementEventType type;
        std::string id;
        // Virtual clock time at which the event arrived, for measuring a movement's length.
        double at;
    };
    std::vector<Seen> log_;
};

TEST_F(ArmatureTest, MovementEndCallbackAfterItsDuration) {
    Armature* a = dice();
    EXPECT_EQ(a->getContentSize(), Size(40, 40));
    const double start = clock().now();
    a->getAnimation()->play("BQT_DiceA1");
    // The clock has not moved yet: START is reported from inside play() itself.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].type, MovementEventType::START);
    // 0.49 s is just short of the movement's 0.5 s, and the next 0.02 s takes it past the end.
    clock().advance(0.49);
    EXPECT_EQ(log_.size(), 1u);
    clock().advance(0.02);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1].type, MovementEventType::COMPLETE);
    EXPECT_EQ(log_[1].id, "BQT_DiceA1");
    // The end is noticed on a frame tick, so it may be off by up to one sixtieth of a second.
    EXPECT_NEAR(log_[1].at - start, 0.5, 1.0 / 60);
    EXPECT_FALSE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, LoopingMovementReportsEachLoop) {
    Armature* a = dice();
    a->getAnimation()->play("BQT_Lording");
    // 0.8 / 0.25 = 3.2, so three loops are complete and a fourth is under way.
    clock().advance(0.8);
    int loops = 0;
    // log_ also holds other event types such as START, so only the matching ones are added up,
    // each comparison counting as 0 or 1.
    for (const Seen& s : log_) loops += s.type == MovementEventType::LOOP_COMPLETE;
    EXPECT_EQ(loops, 3);
    EXPECT_TRUE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, UnknownMovementEndsAtOnce) {
    Armature* a = dice();
    a->getAnimation()->play("hu_huangzhuang");
    // Nothing is reported inside play(), not even START. COMPLETE follows on the next step, so
    // code that waits for the end of a movement goes on even if the name is wrong.
    EXPECT_TRUE(log_.empty());
    clock().step();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].type, MovementEventType::COMPLETE);
    EXPECT_EQ(log_[0].id, "hu_huangzhuang");
    // An armature without any description behaves the same.
    log_.clear();
    // Creating an armature under an unknown name still gives a usable object, which is why it can
    // be played without a null check.
    Armature* none = Armature::create("NoSuchArmature");
    none->getAnimation()->setMovementEventCallFunc(
        [this](Armature*, MovementEventType t, const std::string& id) {
            log_.push_back({t, id, 0});
        });
    scene_->addChild(none);
    none->getAnimation()->play("GameStart");
    clock().step();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].type, MovementEventType::COMPLETE);
}
