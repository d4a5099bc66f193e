// The soak's trial plans and result lines: one seed, one plan; the draws stay in their ranges;
// about the share of restarts asked for, and those cut from the client side only; a result line
// reads back as written.

#include <gtest/gtest.h>
#include <signal.h>

#include <set>

#include "tools/soak/SoakPlan.h"
#include "tools/soak/SoakTrial.h"

namespace {

// Checks the soak's planning and its result lines without running a trial. soakTrialSeed makes a
// trial's seed from a base seed and the trial's number, SoakPlan::draw makes the plan from that
// seed, and parseSoakResult must undo formatSoakResult. Ranges are checked plan by plan, shares
// over all 400 trials; the base seeds are fixed, so the counts do not vary between runs.
TEST(SoakPlan, OneSeedGivesOnePlanAndTheDrawsStayInRange) {
    int restarts = 0, serverCuts = 0, between = 0;
    std::set<uint64_t> seeds;
    std::set<int> victims, hands;
    constexpr int kTrials = 400;
    for (int i = 0; i < kTrials; ++i) {
        const uint64_t seed = soakTrialSeed(77, i);
        seeds.insert(seed);
        // The second argument asks for one restart in about that many trials: 4 gives about 100 in
        // 400, and 0 gives none.
        const SoakPlan p = SoakPlan::draw(seed, 4);
        const SoakPlan again = SoakPlan::draw(seed, 4);
        EXPECT_EQ(p.describe(), again.describe());
        EXPECT_EQ(p.seed, seed);
        ASSERT_GE(p.victim, 0);
        ASSERT_LE(p.victim, 3);
        ASSERT_GE(p.cutHand, 1);
        ASSERT_LE(p.cutHand, 4);
        ASSERT_GE(p.cutAfterPlays, 0);
        ASSERT_LE(p.cutAfterPlays, 4);
        victims.insert(p.victim);
        hands.insert(p.cutHand);
        if (p.restartSignal) {
            ++restarts;
            EXPECT_TRUE(p.restartSignal == SIGKILL || p.restartSignal == SIGTERM);
            EXPECT_FALSE(p.serverSide) << "a server in a process of its own cannot drop a user";
            EXPECT_LE(p.restartHand, p.restartBetweenHands ? 3 : 4);
            between += p.restartBetweenHands;
        }
        serverCuts += p.serverSide;
    }
    EXPECT_EQ(seeds.size(), size_t(kTrials));
    // The range checks allow only 0 to 3, so four different values mean each victim was drawn.
    EXPECT_EQ(victims.size(), 4u);
    EXPECT_EQ(hands.size(), 4u);
    // 400 / 4 is 100, so 61 to 139 restarts pass.
    EXPECT_GT(restarts, kTrials / 4 - 40);
    EXPECT_LT(restarts, kTrials / 4 + 40);
    EXPECT_GT(between, 0);
    // More than 133 of the 400; only plans without a restart can count here.
    EXPECT_GT(serverCuts, kTrials / 3);
    EXPECT_EQ(soakTrialSeed(77, 3), soakTrialSeed(77, 3));
    EXPECT_NE(soakTrialSeed(77, 3), soakTrialSeed(78, 3));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(SoakPlan::draw(soakTrialSeed(5, i), 0).restartSignal, 0);
}

TEST(SoakResultLine, ReadsBackAsWritten) {
    SoakResult r;
    r.passed = false;
    r.kind = "not restored";
    // The colons and spaces inside the detail must survive the parsing.
    r.detail = "c2 never had his table restored: see: the log";
    r.cut = true;
    r.restarted = true;
    r.seconds = 12.5;
    SoakResult back;
    ASSERT_TRUE(parseSoakResult(formatSoakResult(r), &back));
    EXPECT_FALSE(back.passed);
    EXPECT_EQ(back.kind, r.kind);
    EXPECT_EQ(back.detail, r.detail);
    EXPECT_TRUE(back.cut);
    EXPECT_TRUE(back.restarted);
    EXPECT_DOUBLE_EQ(back.seconds, 12.5);

    SoakResult ok;
    ok.passed = true;
    ok.seconds = 3;
    // back still holds the failed result from above, so the parser must overwrite its old cut and
    // kind as well.
    ASSERT_TRUE(parseSoakResult(formatSoakResult(ok), &back));
    EXPECT_TRUE(back.passed);
    EXPECT_FALSE(back.cut);
    EXPECT_TRUE(back.kind.empty());

    // In turn: an empty line, an unknown verdict, a field that is not a number, and missing
    // fields.
    for (const char* bad : {"", "maybe 1 0 0", "pass x 0 0", "fail"}) EXPECT_FALSE(parseSoakResult(bad, &back)) << bad;
}

}  // namespace
