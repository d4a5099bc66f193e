// The whole journey as the demo runs it: the demo binary against its own servers on loopback,
// four client runners from the loading scene to the history and its replays. The demo must
// report every stage, capture every screen with an index page in the journey's order, and the
// replays from the round list and by the shared code must match what the tables showed. The
// reconnect soak's smallest run: two trials, one cut from each side, each ending alike.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

std::string tempDir(const char* what) {
    std::string tmpl = std::string("/tmp/mj-") + what + "-XXXXXX";
    return mkdtemp(tmpl.data());
}

class Journey : public ::testing::Test {
  protected:
    void TearDown() override {
        if (!dir_.empty() && !std::getenv("MJ_KEEP_E2E") && !HasFailure()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    int run(const std::string& cmd) {
        const int rc = std::system((cmd + " > " + dir_ + "/stdout.txt 2>&1").c_str());
        out_ = readWholeFile(dir_ + "/stdout.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string dir_;
    std::string out_;
};

TEST_F(Journey, FromTheLoadingSceneToAReplayByASharedCode) {
    dir_ = tempDir("journey");
    const std::string out = dir_ + "/demo";
    ASSERT_EQ(run(std::string(MJ_DEMO_BINARY) + " --seed 5 --speed 20 --out " + out), 0) << out_;
    // Every stage, in the journey's order.
    const std::vector<std::string> stages = {
        "servers up",
        "c1 signed in, in the lobby",
        "c1 created the room on the create screen",
        "all four signed in, in the lobby",
        "c2..c4 typed the room number on the keypad",
        "all four seated at the table",
        "the first hand dealt",
        "the chat reached every table",
        "the voice message played at every table",
        "the match result shown",
        "all four back in the lobby",
        "c1 opened the history",
        "c1 shared a playback code",
        "c1 replayed the round to its end",
        "c3 replayed the round by the code",
    };
    size_t at = 0;
    for (const std::string& s : stages) {
        const size_t p = out_.find("== stage: " + s, at);
        ASSERT_NE(p, std::string::npos) << "stage \"" << s << "\" missing or out of order:\n" << out_;
        at = p;
    }
    EXPECT_NE(out_.find("every client saw the same match: yes"), std::string::npos) << out_;
    EXPECT_NE(out_.find("as the tables showed it: yes"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\nbenchmark: whole journey "), std::string::npos) << out_;
    for (int h = 1; h <= 4; ++h)
        EXPECT_NE(out_.find("c1  hand " + std::to_string(h) + " ends"), std::string::npos) << "hand " << h;

    // Every screen captured, and the index shows them in the journey's order.
    const std::vector<std::string> screens = {
        "c1-loading", "c1-login", "c1-lobby", "c1-create", "c2-join", "c1-table", "c1-chat",
        "c1-round", "c1-match", "c1-history", "c1-rounds", "c1-replay", "c3-code", "c3-codereplay",
    };
    const std::string index = readWholeFile(out + "/index.html");
    ASSERT_FALSE(index.empty());
    size_t last = 0;
    for (const std::string& s : screens) {
        const std::string file = out + "/captures/" + s + ".png";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(readWholeFile(file).compare(1, 3, "PNG"), 0) << file;
        const size_t p = index.find("src=\"captures/" + s + ".png\"");
        ASSERT_NE(p, std::string::npos) << s << " is not in the index";
        EXPECT_GT(p, last) << s << " out of order in the index";
        last = p;
        EXPECT_NE(index.find("<figcaption>", p), std::string::npos);
    }

    // The replays: round 2 from c1's list and by c3's code, both to the end, both as the tables
    // showed it at the end of the hand, with the same steps.
    const MatchSummary c1 = MatchSummary::parse(readWholeFile(out + "/c1.json"));
    const MatchSummary c3 = MatchSummary::parse(readWholeFile(out + "/c3.json"));
    ASSERT_EQ(c1.replays.size(), 1u);
    ASSERT_EQ(c3.replays.size(), 1u);
    EXPECT_EQ(c1.replays[0].via, "list");
    EXPECT_EQ(c3.replays[0].via, "code");
    for (const SummaryReplay* r : {&c1.replays[0], &c3.replays[0]}) {
        EXPECT_EQ(r->round, 2);
        EXPECT_TRUE(r->matches) << r->detail;
        EXPECT_TRUE(r->endMarker);
        EXPECT_GT(r->steps, 10);
    }
    EXPECT_EQ(c1.replays[0].steps, c3.replays[0].steps);
    EXPECT_EQ(c1.handsFingerprint(), c3.handsFingerprint());
    const std::string code = readWholeFile(out + "/shared-code.txt");
    EXPECT_FALSE(code.empty());
    EXPECT_NE(readWholeFile(out + "/c3.events").find("records: I type the playback code " + code.substr(0, code.size() - 1)),
              std::string::npos);
}

TEST_F(Journey, TwoSoakTrialsCutFromBothSidesEndAlike) {
    dir_ = tempDir("soak");
    // Seed 3's first two trials: one cut by the server, one by the client (see the plan lines).
    ASSERT_EQ(run(std::string(MJ_SOAK_BINARY) + " 2 --seed 3 --jobs 2 --speed 20 --restart-share 0 --out " +
                  dir_ + "/soak"),
              0)
        << out_;
    EXPECT_NE(out_.find("soak: 2 trials, 2 passed, 0 failed"), std::string::npos) << out_;
    EXPECT_NE(out_.find("cut by the server"), std::string::npos) << out_;
    EXPECT_NE(out_.find("cut by the client"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\nbenchmark: 2 soak trials in "), std::string::npos) << out_;
}

}  // namespace
