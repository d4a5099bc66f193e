// The replay's timing on the virtual clock: a step every two seconds, one second after a play,
// a tenth after an operation other than peng, nothing while paused, a manual step waits a second.

#include "engine/layout/Armature.h"
#include "tests/replay/ReplayFixture.h"

namespace {

// Draw, concealed gang, draw, play, peng, play.
const char* const kRecord = "0,S01,0,A01,0,S31,0,O32,1,P32,1,O34,2,S11,";

TEST_F(ReplayTest, OrdersFollowEachOtherOnTheirTimes) {
    BQT_Replay* r = open(replayInfo(kRecord));
    ASSERT_NE(r, nullptr);
    struct Mark {
        double at;  // seconds after the start
        size_t index;
    };
    // S at 2, A at 4 (operation: the next 0.1 later), S at 4.1, O at 6.1 (play: the next 1 s
    // later), P at 7.1 (peng: a full 2 s), O at 9.1, S at 10.1.
    const Mark marks[] = {{1.95, 0}, {2.05, 1}, {3.95, 1}, {4.05, 2}, {4.15, 3},  {6.05, 3}, {6.15, 4},
                          {7.05, 4}, {7.15, 5}, {9.05, 5}, {9.15, 6}, {10.05, 6}, {10.15, 7}};
    double now = 0;
    for (const Mark& m : marks) {
        clock().advance(m.at - now);
        now = m.at;
        EXPECT_EQ(r->getIndex(), m.index) << "at " << m.at << " s, timer " << r->getStepTimer();
    }
}

TEST_F(ReplayTest, NothingRunsWhilePaused) {
    BQT_Replay* r = open(replayInfo(kRecord));
    ASSERT_NE(r, nullptr);
    r->playPause();
    clock().advance(30);
    EXPECT_EQ(r->getIndex(), 0u);
    r->playPause();
    clock().advance(2.05);
    EXPECT_EQ(r->getIndex(), 1u);
}

TEST_F(ReplayTest, AManualStepUnpausesAndWaitsASecondBeforeTheClockGoesOn) {
    BQT_Replay* r = open(replayInfo(kRecord));
    ASSERT_NE(r, nullptr);
    r->playPause();
    r->stepForward();
    EXPECT_FALSE(r->isPaused());
    EXPECT_TRUE(r->isWaiting());
    EXPECT_EQ(r->getIndex(), 1u);
    clock().advance(2.95);  // one second of waiting, then two of stepping
    EXPECT_EQ(r->getIndex(), 1u);
    clock().advance(0.1);
    EXPECT_EQ(r->getIndex(), 2u);
}

TEST_F(ReplayTest, AManualStepShowsNoAnimation) {
    BQT_Replay* r = open(replayInfo("0,S01,0,A01,"));
    ASSERT_NE(r, nullptr);
    r->stepForward();
    r->stepForward();
    EXPECT_FALSE(r->deskNodes().operateAnima->isVisible());
}

TEST_F(ReplayTest, AnAutomaticOperationPlaysItsAnimationAtItsSeat) {
    BQT_Replay* r = open(replayInfo("0,S01,0,A01,"));
    ASSERT_NE(r, nullptr);
    clock().advance(4.05);
    ASSERT_EQ(r->getIndex(), 2u);
    EXPECT_TRUE(r->deskNodes().operateAnima->isVisible());
    EXPECT_EQ(r->deskNodes().operateAnima->getPosition(), r->deskNodes().animaAt(1)->getPosition());
    clock().advance(5);  // the movement completes and the animation hides
    EXPECT_FALSE(r->deskNodes().operateAnima->isVisible());
}

}  // namespace
