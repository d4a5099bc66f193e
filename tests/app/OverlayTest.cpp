/*
 * Exercises the waiting overlay that CommonMethod puts on the running scene. Adding creates a
 * named WaitingLayer child and sets a flag in UserDefault; removing takes the child away and
 * clears the flag. The tests therefore check both places, the scene by name and the stored flag by
 * key.
 */
#include "AppFixture.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/WaitingLayer.h"
#include "engine/EventDispatcher.h"

class OverlayTest : public AppTest {};

TEST_F(OverlayTest, AddingTwiceKeepsOneLayer) {
    eng::Scene* scene = runScene();
    CommonMethod::addWaitingLayer(0);
    CommonMethod::addWaitingLayer(1);
    int layers = 0;
    // Counts over all children, because a lookup by name would not reveal a second layer.
    for (eng::Node* c : scene->getChildren()) layers += c->getName() == WaitingLayer::kName;
    EXPECT_EQ(layers, 1);
    auto* layer = dynamic_cast<WaitingLayer*>(scene->getChildByName(WaitingLayer::kName));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 999);
    EXPECT_EQ(layer->getAnimationName(), "BQT_Lording") << "the first style stays";
    EXPECT_NE(layer->seekByName(WaitingLayer::kCircleAnima), nullptr);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(CommonMethod::kWaitingKey));
}

TEST_F(OverlayTest, RemovingWhenAbsentOnlyClearsTheStoredFlag) {
    eng::Scene* scene = runScene();
    // Sets the flag by hand with no layer present, so that the two are out of step.
    eng::UserDefault::getInstance()->setBoolForKey(CommonMethod::kWaitingKey, true);
    const size_t children = scene->getChildrenCount();
    CommonMethod::removeWaitingLayer();
    EXPECT_EQ(scene->getChildrenCount(), children);
    // The default of true makes this prove that false is really stored, not that the key is just
    // absent.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(CommonMethod::kWaitingKey, true));

    CommonMethod::addWaitingLayer(1);
    EXPECT_EQ(dynamic_cast<WaitingLayer*>(scene->getChildByName(WaitingLayer::kName))->getAnimationName(),
              "BQT_Lording2");
    CommonMethod::removeWaitingLayer();
    EXPECT_EQ(scene->getChildByName(WaitingLayer::kName), nullptr);
}

TEST_F(OverlayTest, TheOverlaySwallowsTouchesMeantForTheScreenBelow) {
    eng::Scene* scene = runScene();
    auto* below = eng::Node::create();
    scene->addChild(below);
    int touches = 0;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](eng::Touch*, eng::Event*) {
        ++touches;
        return true;
    };
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(listener, below);
    auto tap = [&] {
        events->touchBegan(1, eng::Vec2(100, 100));
        events->touchEnded(1, eng::Vec2(100, 100));
    };
    tap();
    EXPECT_EQ(touches, 1);
    CommonMethod::addWaitingLayer(0);
    // One frame passes before this tap, but none after the removal below: touches must get through
    // again as soon as the layer is removed.
    clock().step();
    tap();
    EXPECT_EQ(touches, 1);
    CommonMethod::removeWaitingLayer();
    tap();
    EXPECT_EQ(touches, 2);
}

TEST_F(OverlayTest, WithoutARunningSceneNothingIsAdded) {
    // No scene was started, so there is no parent for the layer, and the flag must stay unset too;
    // otherwise it would claim an overlay that nobody shows.
    CommonMethod::addWaitingLayer(0);
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(CommonMethod::kWaitingKey));
}
