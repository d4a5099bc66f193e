#include <gtest/gtest.h>

#include "server/store/Store.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(harness.startServer(&error, 7)) << error;
    }
    std::array<MatchSummary, 4> run(const MatchSpec& spec) {
        runs = harness.play(spec);
        std::array<MatchSummary, 4> s;
        for (int i = 0; i < 4; ++i) {
            s[i] = MatchSummary::parse(runs[i].summaryJson);
            EXPECT_FALSE(runs[i].timedOut) << "client " << i + 1 << " did not finish; see " << runs[i].eventsPath;
            EXPECT_TRUE(s[i].ok) << "client " << i + 1 << " wrote no summary";
        }
        return s;
    }
    void expectSameMatch(const std::array<MatchSummary, 4>& s) {
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(s[i].handsFingerprint(), s[0].handsFingerprint()) << "client " << i + 1 << " saw other hands";
            EXPECT_EQ(s[i].countersFingerprint(), s[0].countersFingerprint()) << "client " << i + 1;
        }
    }
    std::unique_ptr<store::Store> openStore() {
        harness.server()->sync();
        std::string error;
        auto db = store::Store::open(harness.storePath(), &error);
        EXPECT_TRUE(db) << error;
        return db;
    }

    MatchHarness harness;
    std::array<ClientRun, 4> runs;
};

TEST_F(MatchTest, FourHandMatchSeenAlikeByAllAndRecorded) {
    auto s = run(MatchSpec{});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1;
        EXPECT_EQ(s[i].outcome, "finished") << "client " << i + 1;
        EXPECT_EQ(s[i].hands.size(), 4u);
        EXPECT_TRUE(s[i].roomEnded);
        EXPECT_GT(s[i].plays, 0);
    }
    expectSameMatch(s);

    auto db = openStore();
    ASSERT_TRUE(db);
    auto matches = db->matchesOfUser(MatchHarness::kFirstUser, 10).value();
    ASSERT_EQ(matches.size(), 1u);
    auto m = db->findMatch(matches[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->handsPlayed, 4);
    EXPECT_EQ(db->roundsOfMatch(matches[0])->size(), 4u);
    // The totals the clients show are the stored ones, and they sum to zero.
    int sum = 0;
    for (const auto& p : s[0].players) {
        for (const auto& mp : m->players) {
            if (mp.userId == p.userId) {
                EXPECT_EQ(mp.counters[1], p.counters[0]) << "user " << p.userId;
            }
        }
        sum += p.counters[0];
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(db->findUser(MatchHarness::kFirstUser)->roomCards, 4);  // one card for four hands
}

}  // namespace

namespace {

// Lines of a journal that contain `text`.
int countLines(const std::string& path, const std::string& text) {
    const std::string all = readWholeFile(path);
    int n = 0;
    for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
    return n;
}

class RecoveryTest : public MatchTest {};

TEST_F(RecoveryTest, ServerSideDropMidHandReconnectsAndRestoresTheTable) {
    MatchSpec spec;
    spec.rule = "ci=0,hands=4,honour=1,gang=1,cibase=2,zimo=2";
    bool dropped = false;
    const std::string events = harness.dir() + "/c2.events";
    runs = harness.play(spec, [&] {
        // Once the second client has played twice in hand 2, its connection is cut by the server.
        if (dropped) return;
        const std::string all = readWholeFile(events);
        const size_t hand2 = all.find("hand 2 starts");
        if (hand2 == std::string::npos) return;
        size_t plays = 0;
        for (size_t p = all.find("I play", hand2); p != std::string::npos; p = all.find("I play", p + 1)) ++plays;
        if (plays >= 2) dropped = harness.server()->dropUser(MatchHarness::kFirstUser + 1);
    });
    ASSERT_TRUE(dropped) << "the second client never reached its second play of hand 2";
    std::array<MatchSummary, 4> s;
    for (int i = 0; i < 4; ++i) {
        s[i] = MatchSummary::parse(runs[i].summaryJson);
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1 << ", see " << runs[i].eventsPath;
        EXPECT_EQ(s[i].outcome, "finished");
    }
    expectSameMatch(s);
    // The dropped client reconnected by itself and had its running hand restored.
    EXPECT_GE(countLines(runs[1].logPath, "BQT_RoomClientRequest::socketReconnet"), 1);
    EXPECT_GE(countLines(runs[1].logPath, "断线回来显示剩余牌数"), 1);
}

TEST_F(RecoveryTest, ThirtySecondsOfSilenceMidHandTriggerTheWatchdogReconnect) {
    MatchSpec spec;
    spec.extraArgs[2] = {"--silence-at-hand", "1", "--drop-after-plays", "3"};
    auto s = run(spec);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1;
        EXPECT_EQ(s[i].outcome, "finished");
    }
    expectSameMatch(s);
    EXPECT_EQ(countLines(runs[2].eventsPath, "simulating 30 s"), 1);
    EXPECT_GE(countLines(runs[2].logPath, "BQT_RoomClientRequest::socketReconnet"), 1);
    EXPECT_GE(countLines(runs[2].logPath, "断线回来显示剩余牌数"), 1);
}

class VoteTest : public MatchTest {};

TEST_F(VoteTest, DissolveVoteAllAgreeEndsTheMatchEarly) {
    MatchSpec spec;
    spec.extraArgs[1] = {"--dissolve-in-hand", "2"};
    auto s = run(spec);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1 << ", see " << runs[i].eventsPath;
        EXPECT_EQ(s[i].outcome, "dissolved") << "client " << i + 1;
        EXPECT_TRUE(s[i].roomEnded);
        EXPECT_LT(s[i].hands.size(), 4u);
    }
    expectSameMatch(s);
    auto db = openStore();
    ASSERT_TRUE(db);
    auto matches = db->matchesOfUser(MatchHarness::kFirstUser, 10).value();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_LT(db->findMatch(matches[0])->handsPlayed, 4);
}

TEST_F(VoteTest, OneRefusalKeepsTheMatchGoing) {
    MatchSpec spec;
    spec.extraArgs[1] = {"--dissolve-in-hand", "2"};
    spec.extraArgs[3] = {"--refuse-votes"};
    auto s = run(spec);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1 << ", see " << runs[i].eventsPath;
        EXPECT_EQ(s[i].outcome, "finished") << "client " << i + 1;
        EXPECT_EQ(s[i].hands.size(), 4u);
    }
    expectSameMatch(s);
    EXPECT_EQ(countLines(runs[3].eventsPath, "I vote refuse"), 1);
}

}  // namespace
