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
    auto matches = db->matchesOfUser(MatchHarness::kFirstUser, 10);
    ASSERT_EQ(matches.size(), 1u);
    auto m = db->findMatch(matches[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->handsPlayed, 4);
    EXPECT_EQ(db->roundsOfMatch(matches[0]).size(), 4u);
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
