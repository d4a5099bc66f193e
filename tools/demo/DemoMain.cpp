// The demo: starts the web service, the plaza and the room server on loopback with one fresh
// store, creates four users with room cards, and runs four headless client runners through a
// whole private-room match, from the first-login screen on: each signs in, one creates the room
// on the lobby's create screen with the rule, three type its number on the join keypad. Shows
// the match as it goes, prints the match result and exits 0 only if every client saw the same
// match.
//
//   mj_demo [--rule RULE] [--seed N] [--dissolve-in-hand K] [--refuse-vote] [--speed X] [--out DIR]
//   RULE: ci=0|1,hands=4|8,honour=0|1,gang=1..3,cibase=5..10,zimo=gang+1..5

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/client/ClientOptions.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage: mj_demo [--rule RULE] [--seed N] [--dissolve-in-hand K] [--refuse-vote] [--speed X] [--out DIR]\n"
            "  RULE: ci=0|1,hands=4|8,honour=0|1,gang=1..3,cibase=5..10,zimo=gang+1..5 (default %s)\n",
            MatchSpec{}.rule.c_str());
    return 2;
}

// Follows the creator's journal and prints its hand results as they come.
class Progress {
public:
    explicit Progress(std::string path) : path_(std::move(path)) {}
    void poll() {
        std::ifstream f(path_);
        if (!f) return;
        f.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        while (std::getline(f, line)) {
            if (f.eof()) break;  // a line still being written
            offset_ += line.size() + 1;
            if (line.rfind("room ", 0) == 0 || line.find("hand ") == 0 || line.rfind("match over", 0) == 0 ||
                line.rfind("signed in", 0) == 0 || line.rfind("the lobby shows", 0) == 0 ||
                line.rfind("create screen", 0) == 0 ||
                line.rfind("alert", 0) == 0 || line.find("dissolve") != std::string::npos)
                printf("  %s\n", line.c_str());
        }
        fflush(stdout);
    }

private:
    std::string path_;
    size_t offset_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    MatchSpec spec;
    spec.seed = static_cast<uint64_t>(time(nullptr));
    std::string out;
    int dissolveInHand = 0;
    bool refuse = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--refuse-vote") {
            refuse = true;
        } else if (a == "--rule" && (v = value())) {
            ClientRule rule;
            std::string why;
            if (!parseClientRule(v, &rule, &why)) {
                fprintf(stderr, "mj_demo: bad rule %s: %s\n", v, why.c_str());
                return usage();
            }
            spec.rule = v;
        } else if (a == "--seed" && (v = value())) {
            spec.seed = strtoull(v, nullptr, 10);
        } else if (a == "--dissolve-in-hand" && (v = value())) {
            dissolveInHand = atoi(v);
        } else if (a == "--speed" && (v = value())) {
            spec.speed = strtod(v, nullptr);
        } else if (a == "--out" && (v = value())) {
            out = v;
        } else {
            return usage();
        }
    }
    if (out.empty()) {
        char buf[64];
        snprintf(buf, sizeof buf, "out/demo-%llu", static_cast<unsigned long long>(spec.seed));
        out = buf;
    }
    out = std::filesystem::absolute(out).string();
    std::filesystem::remove_all(out);
    const std::string captures = out + "/captures";
    std::filesystem::create_directories(captures);

    // The creator shows the sign-in, the lobby and the create screen, the first joiner the keypad.
    spec.extraArgs[0] = {"--capture-dir", captures, "--capture-screens", "login,lobby,create,table,round,match"};
    spec.extraArgs[1] = {"--capture-dir", captures, "--capture-screens", "join"};
    if (dissolveInHand > 0) {
        spec.extraArgs[1].insert(spec.extraArgs[1].end(), {"--dissolve-in-hand", std::to_string(dissolveInHand)});
        if (refuse) spec.extraArgs[2].push_back("--refuse-votes");
    }

    printf("mahjong demo: rule %s, seed %llu, speed x%.0f\n", spec.rule.c_str(),
           static_cast<unsigned long long>(spec.seed), spec.speed);
    printf("  output folder %s\n", out.c_str());
    MatchHarness harness(out);
    std::string error;
    if (!harness.startServer(&error, spec.seed)) {
        fprintf(stderr, "mj_demo: cannot start the servers: %s\n", error.c_str());
        return 1;
    }
    printf("  web service on 127.0.0.1:%u, plaza on 127.0.0.1:%u, room server on 127.0.0.1:%u\n",
           harness.web()->port(), harness.plaza()->port(), harness.server()->port());
    printf("  store %s, four users with room cards\n", harness.storePath().c_str());
    printf("  four clients sign in on the first-login screen; c1 creates the room on the create screen,\n"
           "  c2..c4 type its number on the join keypad\n");

    Progress progress(out + "/c1.events");
    const auto t0 = std::chrono::steady_clock::now();
    auto runs = harness.play(spec, [&] { progress.poll(); });
    progress.poll();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    harness.stopServer();

    std::array<MatchSummary, 4> s;
    bool ok = true;
    long maxRss = 0;
    for (int i = 0; i < 4; ++i) {
        s[i] = MatchSummary::parse(runs[i].summaryJson);
        maxRss = std::max(maxRss, s[i].maxRssKb);
        if (!s[i].ok || runs[i].exitCode != 0) {
            fprintf(stderr, "client c%d failed (exit %d, outcome %s); see %s\n", i + 1, runs[i].exitCode,
                    s[i].outcome.c_str(), runs[i].eventsPath.c_str());
            ok = false;
        }
    }
    for (int i = 1; i < 4 && ok; ++i) {
        if (s[i].handsFingerprint() != s[0].handsFingerprint() ||
            s[i].countersFingerprint() != s[0].countersFingerprint()) {
            fprintf(stderr, "client c%d saw a different match than c1\n", i + 1);
            ok = false;
        }
    }

    const MatchSummary& m = s[0];
    printf("\nmatch result, room %u: %s after %zu of %d hands\n", m.room, m.outcome.c_str(), m.hands.size(),
           m.handsPerMatch);
    for (const auto& h : m.hands) {
        if (h.winner == 0xFFFF) {
            printf("  hand %d: drawn hand, no scores\n", h.number);
        } else {
            printf("  hand %d: %s wins by %s; scores %+d %+d %+d %+d\n", h.number,
                   m.players[h.winner].name.c_str(), describeWinKind(h.winKind[h.winner]).c_str(), h.scores[0],
                   h.scores[1], h.scores[2], h.scores[3]);
        }
    }
    printf("\n  %-10s %8s %8s %7s %7s %7s %9s %7s\n", "player", "user", "total", "ming ci", "an ci", "pi ci",
           "self-draw", "bao ci");
    for (const auto& p : m.players)
        printf("  %-10s %8u %+8d %7d %7d %7d %9d %7d\n", p.name.c_str(), p.userId, p.counters[0], p.counters[1],
               p.counters[2], p.counters[3], p.counters[4], p.counters[5]);
    printf("\n  every client saw the same match: %s\n", ok ? "yes" : "NO");
    printf("  screen captures in %s\n", captures.c_str());
    for (const auto& e : std::filesystem::directory_iterator(captures))
        printf("    %s\n", e.path().filename().c_str());
    printf("\nbenchmark: whole match %.1f s wall time at speed x%.0f (%d plays, %d claims); largest client "
           "resident memory %.1f MB\n",
           seconds, spec.speed, m.plays, m.claims, maxRss / 1024.0);
    return ok ? 0 : 1;
}
