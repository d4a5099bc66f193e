/*
 * Checks the order and reach of event delivery: touches fed straight into the dispatcher, custom
 * events, keys and notification posts. The touch tests build small node trees, attach listeners
 * that write "name.phase" entries into one shared log, and compare that log, so a single
 * comparison proves both who was called and in what order. The custom-event and notification tests
 * count calls instead, and some of them change the set of listeners while an event is being
 * delivered.
 */
#include "EngineFixture.h"
#include "engine/EventDispatcher.h"

using namespace eng;

class EventTest : public EngineTest {
protected:
    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }

    // A listener on `node` that records its name and claims touches when `claim` is set.
    EventListenerTouchOneByOne* listen(Node* node, bool claim, bool swallow, std::vector<std::string>& log) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        std::string name = node->getName();
        // The log is held by reference and must outlive the last touch sent, while the name and
        // the claim flag are copies.
        l->onTouchBegan = [&log, name, claim](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [&log, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [&log, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        events()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

TEST_F(EventTest, TopMostNodeFirstAndSwallowStops) {
    std::vector<std::string> log;
    Node* low = Node::create();
    low->setName("low");
    Node* high = Node::create();
    high->setName("high");
    Node* child = Node::create();
    child->setName("child");
    scene_->addChild(low, 1);
    scene_->addChild(high, 2);
    low->addChild(child);  // drawn above low, below high
    listen(low, true, false, log);
    // high has the larger z, so it hears the touch first; it claims and swallows it, which leaves
    // low and child without even a began entry.
    listen(high, true, true, log);
    listen(child, true, false, log);
    events()->touchBegan(0, {10, 10});
    events()->touchEnded(0, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"high.began", "high.ended"}));
}

TEST_F(EventTest, NonSwallowingPassesOnAndOnlyClaimersGetTheRest) {
    std::vector<std::string> log;
    Node* a = Node::create();
    a->setName("a");
    Node* b = Node::create();
    b->setName("b");
    Node* c = Node::create();
    c->setName("c");
    scene_->addChild(a, 3);
    scene_->addChild(b, 2);
    scene_->addChild(c, 1);
    listen(a, true, false, log);
    listen(b, false, true, log);  // looks, does not claim, so it cannot swallow
    listen(c, true, false, log);
    events()->touchBegan(1, {0, 0});
    events()->touchMoved(1, {5, 0});
    events()->touchEnded(1, {5, 0});
    // b returned false from began, so it appears once at the start and is missing from the moved
    // and ended entries. The z orders 3, 2, 1 give the sequence a, b, c within each phase.
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "b.began", "c.began", "a.moved", "c.moved", "a.ended",
                                             "c.ended"}));
}

TEST_F(EventTest, FixedPrioritiesAroundTheSceneGraph) {
    std::vector<std::string> log;
    Node* n = Node::create();
    n->setName("graph");
    scene_->addChild(n);
    listen(n, false, false, log);
    // Each listener here returns false, so nobody claims the touch and it travels through the
    // whole list.
    auto fixed = [&](int prio) {
        auto* l = EventListenerTouchOneByOne::create();
        // prio is a parameter of the outer lambda and is gone when the touch arrives, so it is
        // copied.
        l->onTouchBegan = [&log, prio](Touch*, Event*) {
            log.push_back("p" + std::to_string(prio));
            return false;
        };
        events()->addEventListenerWithFixedPriority(l, prio);
    };
    // Registered as 5, -3, -10 but heard as -10, -3, scene graph, 5: negative priorities run
    // before the graph in ascending order, positive ones after it.
    fixed(5);
    fixed(-3);
    fixed(-10);
    events()->touchBegan(0, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"p-10", "p-3", "graph.began", "p5"}));
}

TEST_F(EventTest, ListenersOfNodesOffStageOrPausedHearNothing) {
    std::vector<std::string> log;
    Node* n = Node::create();
    n->setName("n");
    // The node spends part of the test without a parent, so the test holds its own reference and
    // gives it back at the end.
    n->retain();
    listen(n, true, true, log);
    events()->touchBegan(0, {0, 0});
    events()->touchEnded(0, {0, 0});
    scene_->addChild(n);
    // Pausing has to follow addChild, because entering the stage resumes a node.
    n->pause();
    events()->touchBegan(1, {0, 0});
    events()->touchEnded(1, {0, 0});
    EXPECT_TRUE(log.empty());
    n->resume();
    events()->touchBegan(2, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"n.began"}));
    n->removeFromParent();
    n->release();
}

TEST_F(EventTest, CustomListenersAddedDuringDispatchWaitForTheNextEvent) {
    int first = 0, late = 0;
    EventListenerCustom* self = nullptr;
    self = events()->addCustomEventListener("EVENT_X", [&](EventCustom*) {
        ++first;
        // The guard adds the late listener only once, so late grows by one per event. After the
        // three events first reads 1, 2, 2 and late reads 0, 1, 2.
        if (first == 1) events()->addCustomEventListener("EVENT_X", [&](EventCustom*) { ++late; });
    });
    events()->dispatchCustomEvent("EVENT_X");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(late, 0);
    events()->dispatchCustomEvent("EVENT_X");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(late, 1);
    events()->removeEventListener(self);
    events()->dispatchCustomEvent("EVENT_X");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(late, 2);
}

TEST_F(EventTest, CustomListenerRemovedDuringDispatchIsNotCalled) {
    int a = 0, b = 0;
    // Captured by reference and filled in after the first listener is registered, so the lambda
    // sees the real pointer by the time the event is sent.
    EventListenerCustom* lb = nullptr;
    events()->addCustomEventListener("E", [&](EventCustom* e) {
        ++a;
        EXPECT_EQ(*static_cast<int*>(e->getUserData()), 42);
        // The listener added first runs first, so the second one is removed while its turn is
        // still to come.
        events()->removeEventListener(lb);
    });
    lb = events()->addCustomEventListener("E", [&](EventCustom*) { ++b; });
    int payload = 42;
    // The listener gets the address of a local variable, which works because the dispatch finishes
    // before this call returns.
    events()->dispatchCustomEvent("E", &payload);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(EventTest, BackKeyReachesKeyboardListeners) {
    Node* n = Node::create();
    scene_->addChild(n);
    auto* k = EventListenerKeyboard::create();
    KeyCode got = KeyCode::KEY_NONE;
    k->onKeyReleased = [&](KeyCode c, Event*) { got = c; };
    events()->addEventListenerWithSceneGraphPriority(k, n);
    events()->keyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(got, KeyCode::KEY_BACK);
}

TEST_F(EventTest, NotificationCenterPostsSynchronouslyWithSenderFilter) {
    auto* nc = NotificationCenter::getInstance();
    int anyCount = 0, filtered = 0;
    // Only the addresses of these two serve, as the identities under which observers are added and
    // removed; their values are not read.
    int ta = 0, tb = 0;
    Dictionary* mine = Dictionary::create();
    mine->set("Retcode", 1);
    nc->addObserver(&ta, [&](Ref* o) {
        ++anyCount;
        // An observer without a sender filter also hears posts that carry a null object, so it
        // must check before the cast.
        if (o) {
            EXPECT_EQ(static_cast<Dictionary*>(o)->getInt("Retcode"), 1);
        }
    }, "requestX");
    // With a sender given, the observer hears only posts carrying that same object: it misses the
    // null post and counts 1 of the first 2.
    nc->addObserver(&tb, [&](Ref*) { ++filtered; }, "requestX", mine);
    nc->postNotification("requestX", mine);
    nc->postNotification("requestX", nullptr);
    EXPECT_EQ(anyCount, 2);
    EXPECT_EQ(filtered, 1);
    // Removal goes by target, so the observer under tb stays and still counts the next post.
    nc->removeAllObservers(&ta);
    nc->postNotification("requestX", mine);
    EXPECT_EQ(anyCount, 2);
    EXPECT_EQ(filtered, 2);
}

TEST_F(EventTest, ObserverRemovingItselfWhilePosting) {
    auto* nc = NotificationCenter::getInstance();
    int t1 = 0, t2 = 0, calls1 = 0, calls2 = 0;
    // The first observer leaves the list in the middle of a post. The second must not be skipped
    // because of that: the first post reaches both, the second post only t2.
    nc->addObserver(&t1, [&](Ref*) { ++calls1; nc->removeObserver(&t1, "n"); }, "n");
    nc->addObserver(&t2, [&](Ref*) { ++calls2; }, "n");
    nc->postNotification("n");
    nc->postNotification("n");
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 2);
}
