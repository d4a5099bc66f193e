#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "server/store/Store.h"
#include "tests/e2e/MatchHarness.h"

namespace {

struct Summary {
    rapidjson::Document doc;
    bool ok = false;
};

Summary parse(const std::string& text) {
    Summary s;
    s.doc.Parse(text.c_str());
    s.ok = !s.doc.HasParseError() && s.doc.IsObject();
    return s;
}

std::string outcome(const Summary& s) { return s.ok ? s.doc["outcome"].GetString() : "no summary"; }

// Everything the four players must have seen alike, hand by hand.
std::string handsFingerprint(const Summary& s) {
    if (!s.ok) return "";
    std::string out;
    for (const auto& h : s.doc["hands"].GetArray()) {
        out += "#" + std::to_string(h["number"].GetInt()) + " w" + std::to_string(h["winner"].GetInt()) + " left" +
               std::to_string(h["tilesLeft"].GetInt()) + " ci" + std::to_string(h["ciTile"].GetInt()) + " s";
        for (const auto& v : h["scores"].GetArray()) out += std::to_string(v.GetInt()) + ",";
        for (const char* key : {"melds", "discards"}) {
            out += std::string(" ") + key + ":";
            for (const auto& seat : h[key].GetArray()) {
                out += "[";
                for (const auto& t : seat.GetArray()) out += std::to_string(t.GetInt()) + ",";
                out += "]";
            }
        }
        out += "\n";
    }
    return out;
}

std::string countersFingerprint(const Summary& s) {
    if (!s.ok) return "";
    std::string out;
    for (const auto& p : s.doc["players"].GetArray()) {
        out += std::to_string(p["userId"].GetUint()) + ":";
        for (const auto& c : p["counters"].GetArray()) out += std::to_string(c.GetInt()) + ",";
        out += " ";
    }
    return out;
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(harness.startServer(&error, 7)) << error;
    }
    std::array<Summary, 4> run(const MatchSpec& spec) {
        runs = harness.play(spec);
        std::array<Summary, 4> s;
        for (int i = 0; i < 4; ++i) {
            s[i] = parse(runs[i].summaryJson);
            EXPECT_FALSE(runs[i].timedOut) << "client " << i + 1 << " did not finish; see " << runs[i].eventsPath;
        }
        return s;
    }
    void expectSameMatch(const std::array<Summary, 4>& s) {
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(handsFingerprint(s[i]), handsFingerprint(s[0])) << "client " << i + 1 << " saw other hands";
            EXPECT_EQ(countersFingerprint(s[i]), countersFingerprint(s[0])) << "client " << i + 1;
        }
    }

    MatchHarness harness;
    std::array<ClientRun, 4> runs;
};

TEST_F(MatchTest, FourHandMatchSeenAlikeByAllAndRecorded) {
    auto s = run(MatchSpec{});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << "client " << i + 1;
        EXPECT_EQ(outcome(s[i]), "finished") << "client " << i + 1;
        ASSERT_TRUE(s[i].ok);
        EXPECT_EQ(s[i].doc["hands"].Size(), 4u);
        EXPECT_TRUE(s[i].doc["roomEnded"].GetBool());
    }
    expectSameMatch(s);

    harness.server()->sync();
    std::string error;
    auto db = store::Store::open(harness.storePath(), &error);
    ASSERT_TRUE(db) << error;
    auto matches = db->matchesOfUser(MatchHarness::kFirstUser, 10);
    ASSERT_EQ(matches.size(), 1u);
    auto m = db->findMatch(matches[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->handsPlayed, 4);
    EXPECT_EQ(db->roundsOfMatch(matches[0]).size(), 4u);
    // The totals the clients show are the stored ones.
    int sum = 0;
    for (const auto& p : s[0].doc["players"].GetArray()) {
        const uint32_t id = p["userId"].GetUint();
        for (const auto& mp : m->players)
            if (mp.userId == id) EXPECT_EQ(mp.counters[1], p["counters"][0].GetInt()) << "user " << id;
        sum += p["counters"][0].GetInt();
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(db->findUser(MatchHarness::kFirstUser)->roomCards, 4);  // one card for four hands
}

}  // namespace
