#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "server/store/Store.h"
#include "tests/server_game/TestSupport.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

// Lines of a journal or log that contain `text`.
int countLines(const std::string& path, const std::string& text) {
    const std::string all = readWholeFile(path);
    int n = 0;
    for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
    return n;
}

// The first wall of a match where claims compete: the banker (chair 0) holds 111m 222m 333m 44m
// 55m and the ci tile's value 5p, his only loose tile, which every bot plays first; chair 1 holds a
// pair of 5p and is offered a peng, chair 2 waits on 5p (123456789s 11z 46p) and is offered a pi ci
// on the same tile, which ranks higher.
server::game::Deal competingClaimsDeal() {
    server::game::test::Script s;
    s.hands[0] = "111m222m333m44m55m";
    s.fourteenth = "5p";
    s.hands[1] = "258m369p147s34z55p";
    s.hands[2] = "123456789s11z46p";
    s.ci = "5p";
    return server::game::test::buildDeal(s);
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(harness.startServer(&error, 7, firstDeals())) << error;
    }
    virtual std::vector<server::game::Deal> firstDeals() { return {}; }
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

// The first hand starts with competing claims; the rest of the match is dealt from the seed.
class ClaimsMatchTest : public MatchTest {
  protected:
    std::vector<server::game::Deal> firstDeals() override { return {competingClaimsDeal()}; }
};

// Every client signs in on its first-login screen and goes through the lobby: the creator picks a
// rule on the create screen's widgets, two joiners type the number on the keypad and the last one
// comes in by a deep link.
TEST_F(ClaimsMatchTest, FourHandMatchSeenAlikeByAllAndRecorded) {
    MatchSpec spec;
    spec.rule = "ci=0,hands=4,honour=1,gang=2,cibase=8,zimo=4";
    spec.deepLinkJoiner = 3;
    auto s = run(spec);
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
    const auto& rule = m->rule;
    EXPECT_EQ(std::vector<int>(
                  {rule.hands, rule.ciRule, rule.honourRule, rule.gangBase, rule.ciBase, rule.zimoMult}),
              std::vector<int>({4, 0, 1, 2, 8, 4}))
        << "the rule chosen on the create screen";

    // The lobbies showed the web service's room cards before and after the match.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1));
        EXPECT_EQ(s[i].userId, MatchHarness::kFirstUser + i) << "signed in as his account";
        EXPECT_EQ(s[i].cardsBefore, i == 0 ? MatchHarness::kCreatorCards : 0);
        EXPECT_EQ(s[i].cardsAfter, i == 0 ? MatchHarness::kCreatorCards - 1 : 0);
        EXPECT_EQ(countLines(runs[i].eventsPath, "I sign in as a WeChat player"), 1);
    }
    EXPECT_EQ(countLines(runs[0].eventsPath, "create screen: I turn the gang base to 2"), 1);
    EXPECT_EQ(countLines(runs[1].eventsPath, "I typed room"), 1);
    EXPECT_EQ(countLines(runs[2].eventsPath, "I typed room"), 1);
    EXPECT_EQ(countLines(runs[3].eventsPath, "I open the join screen"), 0) << "the deep link joined";

    // The claim path against the real server: chair 1's peng of the first 5p lost to chair 2's pi
    // ci, and somewhere in the match a claim offer was passed (code 0 on the wire).
    const auto rounds = db->roundsOfMatch(matches[0]).value();
    ASSERT_FALSE(rounds.empty());
    EXPECT_EQ(rounds[0].winner, 2);
    EXPECT_EQ(rounds[0].winKind, 0x1000u);
    EXPECT_EQ(countLines(runs[1].eventsPath, "I choose peng on 15"), 1);
    EXPECT_EQ(countLines(runs[1].eventsPath, "my peng of 15 lost to chair 2's win"), 1);
    int passes = 0;
    for (const auto& r : runs) passes += countLines(r.logPath, "Send::PengGangHu: Code:0,");
    EXPECT_GT(passes, 0) << "no claim was passed";
}

// Each client plays a match, goes back to its lobby and plays a second one in a new room, in one
// process: what the singletons kept from the first match must not spill into the second.
TEST_F(MatchTest, TwoMatchesInOneClientProcessAreSeenAlike) {
    MatchSpec spec;
    spec.speed = 20;
    spec.matches = 2;
    runs = harness.play(spec);
    std::array<std::array<MatchSummary, 4>, 2> seen;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1) + ", see " + runs[i].eventsPath);
        EXPECT_EQ(runs[i].exitCode, 0);
        EXPECT_FALSE(runs[i].timedOut);
        ASSERT_EQ(runs[i].summaries.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            seen[k][i] = MatchSummary::parse(runs[i].summaries[k]);
            ASSERT_TRUE(seen[k][i].ok) << "no summary of match " << k + 1;
            EXPECT_EQ(seen[k][i].outcome, "finished");
            EXPECT_EQ(seen[k][i].hands.size(), 4u) << "match " << k + 1;
        }
        EXPECT_EQ(countLines(runs[i].eventsPath, "back in the lobby; match 2 next"), 1);
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("match " + std::to_string(k + 1));
        expectSameMatch(seen[k]);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(seen[k][i].room, seen[k][0].room);
        // Back in the lobby, the owner's cards as the web service counts them: one less a room.
        EXPECT_EQ(seen[k][0].cardsBefore, MatchHarness::kCreatorCards - k);
        EXPECT_EQ(seen[k][0].cardsAfter, MatchHarness::kCreatorCards - k - 1);
    }
    EXPECT_NE(seen[0][0].room, seen[1][0].room) << "the second match has a room of its own";
    // Two rooms of four hands: two cards taken from the owner, two matches stored for everyone.
    auto db = openStore();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->findUser(MatchHarness::kFirstUser)->roomCards, 3);
    for (uint32_t u = MatchHarness::kFirstUser; u < MatchHarness::kFirstUser + 4; ++u)
        EXPECT_EQ(db->matchesOfUser(u, 10)->size(), 2u) << "user " << u;
}

// The players' passwords are readable by their owner only, whatever the umask.
TEST(MatchHarnessFiles, PasswordFilesAreOwnerOnlyFromTheirCreation) {
    const mode_t old = umask(0);
    MatchHarness harness;
    std::string error;
    const bool started = harness.startServer(&error, 7);
    umask(old);
    ASSERT_TRUE(started) << error;
    for (int i = 1; i <= 4; ++i) {
        struct stat st {};
        const std::string path = harness.dir() + "/pw" + std::to_string(i);
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
        // The login secret the store issued to that player.
        std::string secret = readWholeFile(path);
        ASSERT_FALSE(secret.empty());
        secret.pop_back();
        EXPECT_EQ(secret.size(), 32u);
        harness.server()->sync();
        auto db = store::Store::open(harness.storePath(), &error);
        ASSERT_TRUE(db) << error;
        EXPECT_TRUE(db->checkLoginSecret(MatchHarness::kFirstUser + i - 1, secret)) << path;
    }
    // Starting again over old files keeps them owner-only.
    harness.stopServer();
    ASSERT_TRUE(harness.startServer(&error, 7)) << error;
    struct stat st {};
    ASSERT_EQ(stat((harness.dir() + "/pw1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The stored records of the one match in a store, without what differs from run to run by
// nature (ids, room number, game number): rule, players, counters, every round's hands, replay
// and scores.
std::string storedMatch(MatchHarness& harness) {
    harness.server()->sync();
    std::string error;
    auto db = store::Store::open(harness.storePath(), &error);
    if (!db) return "no store: " + error;
    const auto found = db->matchesOfUser(MatchHarness::kFirstUser, 10);
    if (!found) return "matches: " + found.error();
    const std::vector<int64_t>& ids = *found;
    if (ids.size() != 1) return "matches: " + std::to_string(ids.size());
    const auto m = db->findMatch(ids[0]);
    if (!m) return "no match";
    std::ostringstream o;
    const auto& r = m->rule;
    o << "rule " << r.hands << ' ' << r.ciRule << ' ' << r.honourRule << ' ' << r.gangBase << ' ' << r.ciBase
      << ' ' << r.zimoMult << "; owner " << m->ownerId << "; hands " << m->handsPlayed << "; " << m->endReason
      << '\n';
    for (const auto& p : m->players) {
        o << "player " << p.userId << ' ' << p.nickname;
        for (size_t k = 1; k < p.counters.size(); ++k) o << ' ' << p.counters[k];
        o << '\n';
    }
    const auto rounds = db->roundsOfMatch(ids[0]);
    if (!rounds) return "rounds: " + rounds.error();
    for (const auto& round : *rounds) {
        o << "round " << round.roundNo << " banker " << round.banker << " winner " << round.winner << " kind "
          << round.winKind << " tile " << int(round.winTile) << " ci " << int(round.ciTile) << '\n'
          << "  hands " << round.handText << "\n  plays " << round.playRecord << '\n';
        for (const auto& p : round.players)
            o << "  " << p.userId << ' ' << p.score << ' ' << p.mingGang << ' ' << p.anGang << ' '
              << p.ciScore << '\n';
    }
    return o.str();
}

// One seed, one match: the same deals, the same choices of every player and the same records,
// whatever the speed the clients run at (two matches at once, at different speeds).
TEST(MatchDeterminism, OneSeedGivesTheSameStoredRecordsAtAnySpeed) {
    constexpr uint64_t kSeed = 1;
    std::array<MatchHarness, 2> harness;
    std::array<MatchSpec, 2> spec;
    spec[0].speed = 8;
    spec[1].speed = 20;
    spec[1].extraArgs[1] = {"--start-delay", "3"};  // the second player is slow to come
    std::array<std::array<ClientRun, 4>, 2> runs;
    for (int k = 0; k < 2; ++k) {
        std::string error;
        ASSERT_TRUE(harness[k].startServer(&error, kSeed)) << error;
        spec[k].seed = kSeed;
        spec[k].timeLimit = 240;
    }
    std::thread other([&] { runs[1] = harness[1].play(spec[1]); });
    runs[0] = harness[0].play(spec[0]);
    other.join();
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(runs[k][i].exitCode, 0)
                << "run " << k << " client " << i + 1 << ", see " << runs[k][i].eventsPath;
    const std::string first = storedMatch(harness[0]);
    EXPECT_NE(first.find("round 4"), std::string::npos) << first;
    EXPECT_EQ(storedMatch(harness[1]), first);
}

class RecoveryTest : public MatchTest {};

TEST_F(RecoveryTest, ServerSideDropMidHandReconnectsAndRestoresTheTable) {
    MatchSpec spec;
    spec.rule = "ci=0,hands=4,honour=1,gang=2,cibase=7,zimo=4";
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
