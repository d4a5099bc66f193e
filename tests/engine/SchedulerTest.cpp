/*
 * Checks timers, per-frame updates and the main-thread queue by moving the virtual clock and
 * counting calls. Nodes are put on the running scene before time passes, because the timers of a
 * node off stage are paused. The string given with a timer is its key, by which it can be
 * cancelled, replaced or queried.
 */
#include <atomic>
#include <thread>

#include "EngineFixture.h"
#include "engine/Scheduler.h"

using namespace eng;

class SchedulerTest : public EngineTest {};

TEST_F(SchedulerTest, RepeatingTimerAtTwentyHertz) {
    Node* n = Node::create();
    scene_->addChild(n);
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0.05f, "pump");
    clock().advance(1.0);
    EXPECT_EQ(ticks, 20);
    // 0.04 s is less than the 0.05 s interval, so the 21st tick is not yet due.
    clock().advance(0.04);
    EXPECT_EQ(ticks, 20);
}

TEST_F(SchedulerTest, RepeatCountAndDelay) {
    Node* n = Node::create();
    scene_->addChild(n);
    std::vector<double> at;
    // Interval 0.5, repeat 2, delay 1.0: the repeat count comes on top of the first call, which
    // makes three calls. They span one second, and the timer then removes itself.
    n->schedule([&](float) { at.push_back(clock().now()); }, 0.5f, 2, 1.0f, "r");
    clock().advance(5);
    ASSERT_EQ(at.size(), 3u);
    double t0 = at[0];
    EXPECT_NEAR(at[1] - t0, 0.5, 1e-6);
    EXPECT_NEAR(at[2] - t0, 1.0, 1e-6);
    EXPECT_FALSE(n->isScheduled("r"));
}

TEST_F(SchedulerTest, OneShotRunsOnce) {
    Node* n = Node::create();
    scene_->addChild(n);
    const double start = clock().now();
    double firedAt = -1;
    int calls = 0;
    n->scheduleOnce([&](float) { ++calls; firedAt = clock().now(); }, 10.0f, "timeout");
    clock().advance(9.9);
    EXPECT_EQ(calls, 0);
    clock().advance(0.2);
    EXPECT_EQ(calls, 1);
    // A timer fires on the first frame at or after its due time, so it may be up to one sixtieth
    // of a second late.
    EXPECT_NEAR(firedAt - start, 10.0, 1.0 / 60 + 1e-6);
    clock().advance(20);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, TimerCancelledFromInsideAnother) {
    Node* n = Node::create();
    scene_->addChild(n);
    int a = 0, b = 0;
    // Both timers fall due in the same frame and "a" was added first, so it cancels "b" just
    // before its turn.
    n->schedule([&](float) { ++a; n->unschedule("b"); }, 0.1f, "a");
    n->schedule([&](float) { ++b; }, 0.1f, "b");
    clock().advance(1);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 0);  // cancelled in the same frame, before it ran
}

TEST_F(SchedulerTest, TimerMayCancelItselfAndAddOthers) {
    Node* n = Node::create();
    scene_->addChild(n);
    int a = 0, c = 0;
    n->schedule(
        [&](float) {
            ++a;
            n->unschedule("a");
            // Adds a timer while the scheduler is still running this one. The new delay counts
            // from here, so "c" fires 0.5 s later.
            n->scheduleOnce([&](float) { ++c; }, 0.5f, "c");
        },
        0.2f, "a");
    clock().advance(0.2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 0);
    clock().advance(0.5);
    EXPECT_EQ(c, 1);
    clock().advance(2);
    EXPECT_EQ(a, 1);
}

TEST_F(SchedulerTest, RescheduleReplacesSameKey) {
    Node* n = Node::create();
    scene_->addChild(n);
    int first = 0, second = 0;
    n->scheduleOnce([&](float) { ++first; }, 1, "k");
    // The same key on the same node replaces the waiting timer, so the first callback is lost.
    n->scheduleOnce([&](float) { ++second; }, 1, "k");
    clock().advance(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, PerFrameUpdateStopsWhenPaused) {
    struct Counter : Node {
        int n = 0;
        void update(float) override { ++n; }
    };
    auto* c = new Counter;
    c->autorelease();
    scene_->addChild(c);
    c->scheduleUpdate();
    clock().step(10);
    EXPECT_EQ(c->n, 10);
    c->pause();
    clock().step(10);
    EXPECT_EQ(c->n, 10);
    c->resume();
    clock().step(5);
    // 10 + 0 + 5: frames that passed during the pause are not made up for.
    EXPECT_EQ(c->n, 15);
}

TEST_F(SchedulerTest, MainThreadQueueRunsOtherThreadsWorkInOrder) {
    std::vector<int> order;
    std::atomic<bool> done{false};
    std::thread t([&] {
        for (int i = 0; i < 100; ++i)
            Director::getInstance()->getScheduler()->performFunctionInMainThread([&order, i] { order.push_back(i); });
        done = true;
    });
    // Joining first means that the whole queue is filled and that no other thread is at work when
    // order is read.
    t.join();
    EXPECT_TRUE(order.empty());  // nothing runs off the main thread
    // A single frame empties the whole queue, in the order in which the functions were added.
    clock().step();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(SchedulerTest, StoppedAnimationRunsNoTimers) {
    Node* n = Node::create();
    scene_->addChild(n);
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0.1f, "t");
    Director::getInstance()->stopAnimation();
    clock().advance(1);
    EXPECT_EQ(ticks, 0);
    Director::getInstance()->startAnimation();
    clock().advance(0.1);
    EXPECT_GE(ticks, 1);
}
