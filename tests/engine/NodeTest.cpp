/*
 * Pins down the node tree: child order, lookup, entering and leaving the stage, transforms, and
 * lifetime by reference count. Tests that need timers or stage events hang their nodes under the
 * fixture's running scene; the order, lookup and geometry tests use detached nodes. create()
 * returns an autoreleased node, so a node needs a parent or a retain before the frame ends if it
 * is to live on.
 */
#include <cmath>

#include "EngineFixture.h"

using namespace eng;

class NodeTest : public EngineTest {};

TEST_F(NodeTest, ChildrenSortByZThenInsertion) {
    Node* p = Node::create();
    const int zs[] = {2, 0, 1, 0, -1, 2};
    for (int i = 0; i < 6; ++i) {
        Node* c = Node::create();
        c->setTag(i);
        p->addChild(c, zs[i]);
    }
    std::vector<int> tags;
    for (Node* c : p->getChildren()) tags.push_back(c->getTag());
    // Tags are insertion indexes: z -1 holds 4, z 0 holds 1 and 3, z 1 holds 2, z 2 holds 0 and 5.
    // Equal z keeps insertion order.
    EXPECT_EQ(tags, (std::vector<int>{4, 1, 3, 2, 0, 5}));
    // Raising tag 1 from z 0 to z 3 moves it behind all its siblings and leaves their order alone.
    p->getChildByTag(1)->setLocalZOrder(3);
    tags.clear();
    for (Node* c : p->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{4, 3, 2, 0, 5, 1}));
}

TEST_F(NodeTest, LookupByNameTagAndDepthFirst) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* deep = Node::create();
    root->addChild(a, 0, "a");
    root->addChild(b, 0, 7);
    a->addChild(deep, 0, "target");
    b->addChild(Node::create(), 0, "target");
    EXPECT_EQ(root->getChildByName("a"), a);
    EXPECT_EQ(root->getChildByTag(7), b);
    // getChildByName looks at direct children only, and both targets are grandchildren.
    EXPECT_EQ(root->getChildByName("target"), nullptr);
    EXPECT_EQ(root->seekByName("target"), deep);  // pre-order: a's subtree first
    EXPECT_EQ(root->seekByName("missing"), nullptr);
}

TEST_F(NodeTest, RemoveWithAndWithoutCleanup) {
    Node* keep = Node::create();
    // Keeps the node alive while it is off the scene and frames go by.
    keep->retain();
    scene_->addChild(keep);
    int ticks = 0;
    keep->schedule([&](float) { ++ticks; }, 0.1f, "t");
    // Without cleanup the timer is kept but paused; with cleanup, further down, it is dropped. At
    // 0.1 s per tick, half a second on stage gives the 5 ticks.
    scene_->removeChild(keep, false);
    clock().advance(0.5);
    EXPECT_EQ(ticks, 0);  // off stage: paused
    scene_->addChild(keep);
    clock().advance(0.5);
    EXPECT_EQ(ticks, 5);  // resumed on re-entry
    scene_->removeChild(keep, true);
    scene_->addChild(keep);
    clock().advance(0.5);
    EXPECT_EQ(ticks, 5);  // cleaned up: gone for good
    keep->release();
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    struct Probe : Node {
        std::vector<std::string>* log;
        // The base call comes first and takes the children along, so a child logs before its
        // parent, both on entering and on leaving.
        void onEnter() override { Node::onEnter(); log->push_back(getName() + "+"); }
        void onExit() override { Node::onExit(); log->push_back(getName() + "-"); }
    };
    std::vector<std::string> log;
    auto make = [&](const char* name) {
        auto* p = new Probe;
        p->autorelease();
        p->log = &log;
        p->setName(name);
        return p;
    };
    Probe* parent = make("p");
    parent->addChild(make("c"));
    scene_->addChild(parent);
    scene_->removeChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"c+", "p+", "c-", "p-"}));
}

// One row of the table below: the node's settings, a point in its own space, and where that point
// must land in the world.
struct TransformCase {
    Vec2 anchor;
    float scale;
    float rotation;
    Vec2 local;
    Vec2 world;
};

// Parent and node both sit at (50, 50), so the anchor lands at (100, 100). With size 20 by 40 and
// anchor 0.5 the local origin lies (10, 20) below and left of it, at (90, 80). Scale 2 doubles
// that offset to give (80, 60), and a half turn flips it to give (110, 120).
TEST_F(NodeTest, WorldTransformHonoursAnchorScaleRotation) {
    const TransformCase cases[] = {
        {{0, 0}, 1, 0, {0, 0}, {100, 100}},
        {{0.5f, 0.5f}, 1, 0, {0, 0}, {90, 80}},
        {{0.5f, 0.5f}, 2, 0, {0, 0}, {80, 60}},
        {{0, 0}, 1, 90, {10, 0}, {100, 90}},  // clockwise: +x turns to -y
        {{0.5f, 0.5f}, 1, 180, {0, 0}, {110, 120}},
    };
    for (const auto& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(50, 50);
        Node* n = Node::create();
        n->setContentSize(Size(20, 40));
        n->setPosition(50, 50);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        parent->addChild(n);
        Vec2 w = n->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.rotation << " " << c.scale;
        EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.rotation << " " << c.scale;
        // The way back must undo the same anchor, scale and rotation.
        Vec2 back = n->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    n->setScale(2);
    // Scaled size is 200 by 100 around (200, 100), so the lower left corner is (200 - 100, 100 -
    // 50).
    Rect r = n->getBoundingBox();
    EXPECT_FLOAT_EQ(r.getMinX(), 100);
    EXPECT_FLOAT_EQ(r.getMinY(), 50);
    EXPECT_FLOAT_EQ(r.size.width, 200);
    EXPECT_FLOAT_EQ(r.size.height, 100);
}

TEST_F(NodeTest, AutoreleasedNodeDiesAtFrameEndUnlessKept) {
    struct Mortal : Node {
        bool* dead;
        ~Mortal() override { *dead = true; }
    };
    bool deadA = false, deadB = false;
    auto* a = new Mortal;
    a->dead = &deadA;
    a->autorelease();
    auto* b = new Mortal;
    b->dead = &deadB;
    b->autorelease();
    // The parent's reference carries b past the end of the frame. It is then the last one, so
    // removeFromParent destroys b at once, without another frame.
    scene_->addChild(b);
    clock().step();
    EXPECT_TRUE(deadA);
    EXPECT_FALSE(deadB);
    b->removeFromParent();
    EXPECT_TRUE(deadB);
}

TEST_F(NodeTest, RefPtrOwnsAndAdopts) {
    // adopt takes over the reference the object was created with, so the count stays 1.
    RefPtr<Node> p = RefPtr<Node>::adopt(Node::createWithNoAutoRelease());
    EXPECT_EQ(p->getReferenceCount(), 1u);
    {
        RefPtr<Node> q = p;
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_EQ(p->getReferenceCount(), 1u);
    Node* raw = Node::create();
    // Building from a raw pointer adds a reference. The count is 2 with the autorelease one, and
    // the end of the frame takes that one away.
    RefPtr<Node> r(raw);
    EXPECT_EQ(raw->getReferenceCount(), 2u);
    clock().step();
    EXPECT_EQ(raw->getReferenceCount(), 1u);
}
