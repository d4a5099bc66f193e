// The room server killed (SIGKILL) or stopped (SIGTERM) in the middle of a match and started
// again on the same store and port: the four real clients find their table again and finish
// the match, and the stored records are complete: one match, ended with its reason, whose hands
// played are its rounds, a cut hand stored once as aborted.

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "server/store/Store.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

struct Stop {
    const char* name;
    int signal;
    bool midHand;  // during hand 2, else between hands 1 and 2
};

void PrintTo(const Stop& stop, std::ostream* os) {
    *os << stop.name;
}

class ServerRestart : public ::testing::TestWithParam<Stop> {
  protected:
    MatchHarness harness;
};

TEST_P(ServerRestart, TheClientsFinishTheMatchAndTheRecordsAreWhole) {
    const Stop stop = GetParam();
    std::string error;
    ASSERT_TRUE(harness.startServerProcess(&error, 11)) << error;
    MatchSpec spec;
    spec.seed = 11;
    spec.speed = 10;
    spec.timeLimit = 200;
    // A player the server's absence sent back to the lobby enters his room again.
    for (auto& extra : spec.extraArgs) extra = {"--reenter", "3"};

    int exitStatus = -1;
    bool restarted = false;
    auto journal = [&](int i) {
        return readWholeFile(harness.dir() + "/c" + std::to_string(i + 1) + ".events");
    };
    auto runs = harness.play(spec, [&] {
        if (exitStatus >= 0) return;
        bool now = true;
        if (stop.midHand) {
            // Once the second player has played twice in hand 2.
            const std::string all = journal(1);
            const size_t hand2 = all.find("hand 2 starts");
            now = hand2 != std::string::npos && countOf(all.substr(hand2), "I play") >= 2;
        } else {
            // Every player has seen hand 1 end, none has hand 2 dealt.
            for (int i = 0; i < 4 && now; ++i) {
                const std::string all = journal(i);
                now = all.find("hand 1 ends") != std::string::npos &&
                      all.find("hand 2 starts") == std::string::npos;
            }
        }
        if (!now) return;
        exitStatus = harness.signalServer(stop.signal);
        restarted = harness.restartServerProcess(&error, 12);
    });
    ASSERT_GE(exitStatus, 0) << "the server was never stopped";
    EXPECT_EQ(exitStatus, stop.signal == SIGKILL ? 128 + SIGKILL : 0);
    ASSERT_TRUE(restarted) << error;

    std::array<MatchSummary, 4> s;
    for (int i = 0; i < 4; ++i) {
        s[i] = MatchSummary::parse(runs[i].summaryJson);
        EXPECT_FALSE(runs[i].timedOut) << "client " << i + 1 << ", see " << runs[i].eventsPath;
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1 << ", see " << runs[i].eventsPath;
        EXPECT_EQ(s[i].outcome, "finished") << "client " << i + 1;
        EXPECT_EQ(s[i].hands.size(), 4u) << "client " << i + 1;
        EXPECT_TRUE(s[i].roomEnded);
    }
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(s[i].handsFingerprint(), s[0].handsFingerprint()) << "client " << i + 1;
        EXPECT_EQ(s[i].countersFingerprint(), s[0].countersFingerprint()) << "client " << i + 1;
    }
    // The server took the room back; a stop told the players it was maintenance.
    EXPECT_EQ(countOf(readWholeFile(harness.serverLogPath()), "took back 1 rooms"), 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "client " << i + 1);
        if (stop.signal == SIGTERM) EXPECT_GE(countOf(journal(i), "服务器维护中"), 1);
        // In a hand the client reconnects by itself; between hands a drop sends it to the lobby,
        // from where the player enters his room again.
        if (stop.midHand)
            EXPECT_GE(countOf(readWholeFile(runs[i].logPath), "BQT_RoomClientRequest::socketReconnet"), 1);
        else
            EXPECT_EQ(countOf(journal(i), "entering room"), 1);
    }

    harness.stopServer();
    std::string openError;
    auto db = store::Store::open(harness.storePath(), &openError);
    ASSERT_TRUE(db) << openError;
    const auto ids = db->matchesOfUser(MatchHarness::kFirstUser, 10);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 1u);
    const auto m = db->findMatch(ids->front());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->endReason, store::kAllHandsPlayed);
    EXPECT_NE(m->endedAt, 0);
    const auto rounds = db->roundsOfMatch(ids->front());
    ASSERT_TRUE(rounds);
    EXPECT_EQ(m->handsPlayed, static_cast<int>(rounds->size()));
    int aborted = 0;
    for (size_t i = 0; i < rounds->size(); ++i) {
        EXPECT_EQ((*rounds)[i].roundNo, static_cast<int>(i) + 1);
        if ((*rounds)[i].aborted) {
            ++aborted;
            EXPECT_EQ((*rounds)[i].roundNo, 2) << "the cut hand is the second";
        }
    }
    EXPECT_EQ(aborted, stop.midHand ? 1 : 0);
    EXPECT_EQ(rounds->size(), stop.midHand ? 5u : 4u);
    // The totals the clients show are the stored ones.
    for (const auto& p : s[0].players) {
        for (const auto& mp : m->players) {
            if (mp.userId == p.userId) EXPECT_EQ(mp.counters[1], p.counters[0]) << "user " << p.userId;
        }
    }
    EXPECT_TRUE(db->openRoomOfUser(MatchHarness::kFirstUser).isNotFound());
    EXPECT_EQ(db->findUser(MatchHarness::kFirstUser)->roomCards, 4);  // one card, paid once
}

INSTANTIATE_TEST_SUITE_P(Stops, ServerRestart,
                         ::testing::Values(Stop{"KilledMidHand", SIGKILL, true},
                                           Stop{"KilledBetweenHands", SIGKILL, false},
                                           Stop{"StoppedMidHand", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
