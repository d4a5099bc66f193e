/*
 * Checks how actions run on a node as the fixture's clock is advanced by hand: timing, running
 * together, repeating, and what ends or holds them. Each test builds its action from small ones,
 * advances the clock by a chosen amount and looks at counters or node properties.
 */
#include <vector>

#include "EngineFixture.h"
#include "engine/Action.h"

using namespace eng;

class ActionTest : public EngineTest {};

TEST_F(ActionTest, DelayThenCallFiresAtItsTime) {
    Node* n = Node::create();
    scene_->addChild(n);
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(1.5f), CallFunc::create([&] { ++calls; })}));
    // Stops just short of the 1.5 s delay; the next 0.01 s reaches it.
    clock().advance(1.49);
    EXPECT_EQ(calls, 0);
    clock().advance(0.01);
    EXPECT_EQ(calls, 1);
    clock().advance(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, MoveScaleFadeInterpolate) {
    Node* n = Node::create();
    scene_->addChild(n);
    n->setOpacity(0);
    // The three run side by side with different lengths. After 0.5 s the move is halfway at (50,
    // 25), the scale a quarter of the way from 1 to 3 at 1.5, and the opacity halfway to 255,
    // about 128.
    n->runAction(Spawn::create({MoveTo::create(1, Vec2(100, 50)), ScaleTo::create(2, 3), FadeIn::create(1)}));
    clock().advance(0.5);
    EXPECT_NEAR(n->getPositionX(), 50, 0.01);
    EXPECT_NEAR(n->getPositionY(), 25, 0.01);
    EXPECT_NEAR(n->getScale(), 1.5, 0.01);
    EXPECT_NEAR(n->getOpacity(), 128, 1);
    clock().advance(1.5);
    EXPECT_EQ(n->getPosition(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(n->getScale(), 3);
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(ActionTest, RepeatAndRepeatForeverCountRounds) {
    Node* n = Node::create();
    scene_->addChild(n);
    int a = 0, b = 0;
    n->runAction(Repeat::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++a; })}), 3));
    n->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++b; })})));
    clock().advance(0.5);
    // Two rounds of 0.25 s fit into the first half second. The second half has room for two more,
    // but the limit of 3 stops the count, and the endless action alone is left running.
    EXPECT_EQ(a, 2);
    clock().advance(0.5);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RemovingNodeStopsItsActions) {
    Node* n = Node::create();
    scene_->addChild(n);
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(1), CallFunc::create([&] { ++calls; })}));
    n->schedule([&](float) { ++calls; }, 0.5f, "tick");
    // Earlier than both the 0.5 s tick and the 1 s call, so a count above zero could come only
    // from after the removal.
    clock().advance(0.2);
    n->removeFromParent();
    clock().advance(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionTest, CallbackMayStopEverythingOnItsNode) {
    Node* n = Node::create();
    scene_->addChild(n);
    int after = 0;
    // The first callback stops the very sequence that is calling it, so the second must not
    // follow.
    n->runAction(Sequence::create({CallFunc::create([n] { n->stopAllActions(); }),
                                   CallFunc::create([&] { ++after; })}));
    clock().advance(0.1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallbackMayRemoveItsOwnNode) {
    Node* n = Node::create();
    scene_->addChild(n);
    bool ran = false;
    n->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ran = true; })}));
    clock().advance(0.2);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_FALSE(ran);  // the rest of the sequence dies with the node
}

TEST_F(ActionTest, ActionsWaitWhileNodeIsPausedOrOffStage) {
    Node* n = Node::create();
    // The node has no parent yet, so the test holds its own reference until the end.
    n->retain();
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })}));
    clock().advance(1);
    EXPECT_EQ(calls, 0);  // not in the tree
    scene_->addChild(n);
    n->pause();
    clock().advance(1);
    EXPECT_EQ(calls, 0);
    n->resume();
    clock().advance(0.5);
    EXPECT_EQ(calls, 1);
    n->release();
}

TEST_F(ActionTest, FrameAnimationShowsFramesInOrder) {
    struct Recorder : Node {
        std::vector<int> shown;
        void displayAnimationFrame(Ref* f) override { shown.push_back(static_cast<Node*>(f)->getTag()); }
    };
    auto* r = new Recorder;
    r->autorelease();
    scene_->addChild(r);
    std::vector<Ref*> frames;
    for (int i = 0; i < 6; ++i) {
        Node* f = Node::create();
        f->setTag(i);
        frames.push_back(f);
    }
    r->runAction(Animate::create(Animation::create(frames, 0.1f)));
    // Six frames of 0.1 s take 0.6 s, so this passes the end and would also reveal a frame shown
    // twice.
    clock().advance(0.65);
    EXPECT_EQ(r->shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
