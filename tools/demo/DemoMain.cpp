// The demo: the whole life of four players. It starts the web service, the plaza and the room
// server on loopback with one fresh store and four users, and runs four headless client
// runners from the loading scene on: each signs in on the first-login screen and lands in the
// lobby, one creates the room on the create screen, three type its number on the join keypad;
// they chat (a phrase, a text, a voice message), play the match, see the round and match
// results and go back to the lobby; one opens the history and replays a round to its end and
// shares its playback code, another replays the round by that code. Progress is printed per
// stage and per hand, every screen is captured with an index page, and it exits 0 only if all
// four saw the same match and both replays matched what the tables showed.
//
//   mj_demo [--rule RULE] [--seed N] [--dissolve-in-hand K] [--refuse-vote] [--speed X] [--out DIR]
//           [--replay-round K]
//   RULE: ci=0|1,hands=4|8,honour=0|1,gang=1..3,cibase=5..10,zimo=gang+1..5

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/client/ClientOptions.h"
#include "tools/demo/CaptureIndex.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage: mj_demo [--rule RULE] [--seed N] [--dissolve-in-hand K] [--refuse-vote] [--speed X] [--out DIR]\n"
            "               [--replay-round K]\n"
            "  RULE: ci=0|1,hands=4|8,honour=0|1,gang=1..3,cibase=5..10,zimo=gang+1..5 (default %s)\n",
            MatchSpec{}.rule.c_str());
    return 2;
}

bool startsWith(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

// Follows one client's journal and prints what belongs to the journey's stages (the creator's
// also hand by hand) as it comes.
class Progress {
public:
    Progress(std::string name, std::string path, bool hands)
        : name_(std::move(name)), path_(std::move(path)), hands_(hands) {}
    void poll() {
        std::ifstream f(path_);
        if (!f) return;
        f.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        while (std::getline(f, line)) {
            if (f.eof()) break;  // a line still being written
            offset_ += line.size() + 1;
            if (shown(line)) printf("  %-3s %s\n", name_.c_str(), line.c_str());
        }
        fflush(stdout);
    }

private:
    bool shown(const std::string& l) const {
        if (startsWith(l, "signed in") || startsWith(l, "I typed room") || startsWith(l, "I create the room") ||
            startsWith(l, "records:") || startsWith(l, "alert") || startsWith(l, "voice played") ||
            startsWith(l, "back in the lobby") || startsWith(l, "outcome ") || startsWith(l, "giving up") ||
            startsWith(l, "now the history"))
            return true;
        if (startsWith(l, "bubble chair") || startsWith(l, "horn chair")) return hands_;
        if (!hands_) return false;
        return startsWith(l, "room ") || l.find("hand ") == 0 || startsWith(l, "match result shown") ||
               startsWith(l, "the lobby shows") || startsWith(l, "create screen") ||
               l.find("dissolve") != std::string::npos;
    }
    std::string name_, path_;
    bool hands_;
    size_t offset_ = 0;
};

// One line per stage of the journey, once every client that has to reach it did.
struct Stage {
    const char* title;
    std::vector<int> clients;  // 0-based
    const char* mark;          // a journal line starting with this
    bool done = false;
};

}  // namespace

int main(int argc, char** argv) {
    MatchSpec spec;
    spec.seed = static_cast<uint64_t>(time(nullptr));
    std::string out;
    int dissolveInHand = 0;
    int replayRound = 2;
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
        } else if (a == "--replay-round" && (v = value())) {
            replayRound = atoi(v);
            if (replayRound < 1 || replayRound > 8) return usage();
        } else if (a == "--speed" && (v = value())) {
            spec.speed = strtod(v, nullptr);
        } else if (a == "--out" && (v = value())) {
            out = v;
        } else {
            return usage();
        }
    }
    // A match dissolved early may not reach the round asked for: the first is replayed then.
    if (dissolveInHand > 0) replayRound = 1;
    if (out.empty()) {
        char buf[64];
        snprintf(buf, sizeof buf, "out/demo-%llu", static_cast<unsigned long long>(spec.seed));
        out = buf;
    }
    out = std::filesystem::absolute(out).string();
    std::filesystem::remove_all(out);
    const std::string captures = out + "/captures";
    std::filesystem::create_directories(captures);
    // The voice kit records and plays without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const std::string codeFile = out + "/shared-code.txt";
    const std::string round = std::to_string(replayRound);
    // c1 shows the screens of the journey and shares the round it replays; c2 the keypad; c3
    // replays by the code. c1 says a phrase and a text, c2 sends a voice message.
    spec.extraArgs[0] = {"--capture-dir", captures, "--capture-screens",
                         "loading,login,lobby,create,table,chat,round,match,history,rounds,replay",
                         "--chat", "wait:3;phrase:3;text:你好，来一局", "--replay-round", round,
                         "--share-code-file", codeFile};
    spec.extraArgs[1] = {"--capture-dir", captures, "--capture-screens", "join", "--chat", "wait:6;voice:1.5"};
    spec.extraArgs[2] = {"--capture-dir", captures, "--capture-screens", "code,codereplay", "--replay-round", round,
                         "--replay-code-file", codeFile};
    if (dissolveInHand > 0) {
        spec.extraArgs[1].insert(spec.extraArgs[1].end(), {"--dissolve-in-hand", std::to_string(dissolveInHand)});
        if (refuse) spec.extraArgs[2].push_back("--refuse-votes");
    }

    printf("mahjong demo: the journey of four players; rule %s, seed %llu, speed x%.0f\n", spec.rule.c_str(),
           static_cast<unsigned long long>(spec.seed), spec.speed);
    printf("  output folder %s\n", out.c_str());
    MatchHarness harness(out);
    harness.withVoiceStore();
    std::string error;
    if (!harness.startServer(&error, spec.seed)) {
        fprintf(stderr, "mj_demo: cannot start the servers: %s\n", error.c_str());
        return 1;
    }
    printf("== stage: servers up: web service on 127.0.0.1:%u, plaza on 127.0.0.1:%u, room server on "
           "127.0.0.1:%u\n",
           harness.web()->port(), harness.plaza()->port(), harness.server()->port());
    printf("  store %s, four users with room cards\n", harness.storePath().c_str());
    printf("  four clients start at the loading scene and sign in on the first-login screen; c1 creates the\n"
           "  room on the create screen, c2..c4 type its number on the join keypad; c1 says a phrase and a text,\n"
           "  c2 sends a voice message; after the match c1 replays round %d from the history and shares its\n"
           "  playback code, c3 replays it by that code\n",
           replayRound);

    std::array<Progress, 4> progress = {Progress("c1", out + "/c1.events", true),
                                        Progress("c2", out + "/c2.events", false),
                                        Progress("c3", out + "/c3.events", false),
                                        Progress("c4", out + "/c4.events", false)};
    std::vector<Stage> stages = {
        {"c1 signed in, in the lobby", {0}, "signed in"},
        {"c1 created the room on the create screen", {0}, "I create the room"},
        {"all four signed in, in the lobby", {0, 1, 2, 3}, "signed in"},
        {"c2..c4 typed the room number on the keypad", {1, 2, 3}, "I typed room"},
        {"all four seated at the table", {0, 1, 2, 3}, "room "},
        {"the first hand dealt", {0, 1, 2, 3}, "hand 1 starts"},
        {"the chat reached every table", {0, 1, 2, 3}, "bubble chair"},
        {"the voice message played at every table", {0, 1, 2, 3}, "voice played"},
        {"the match result shown", {0, 1, 2, 3}, "match result shown"},
        {"all four back in the lobby", {0, 1, 2, 3}, "back in the lobby after match"},
        {"c1 opened the history", {0}, "records: the history lists"},
        {"c1 shared a playback code", {0}, "records: I shared round"},
        {"c1 replayed the round to its end", {0}, "records: replay of round"},
        {"c3 replayed the round by the code", {2}, "records: replay of round"},
    };
    std::array<size_t, 4> stageOffset{};
    std::array<std::string, 4> seen;
    auto pollStages = [&] {
        for (int i = 0; i < 4; ++i) {
            std::ifstream f(out + "/c" + std::to_string(i + 1) + ".events");
            if (!f) continue;
            f.seekg(static_cast<std::streamoff>(stageOffset[size_t(i)]));
            std::string line;
            while (std::getline(f, line)) {
                if (f.eof()) break;
                stageOffset[size_t(i)] += line.size() + 1;
                seen[size_t(i)] += "\n" + line;
            }
        }
        for (Stage& s : stages) {
            if (s.done) continue;
            bool all = true;
            for (int c : s.clients) all = all && seen[size_t(c)].find(std::string("\n") + s.mark) != std::string::npos;
            if (!all) continue;
            s.done = true;
            printf("== stage: %s\n", s.title);
        }
    };

    const auto t0 = std::chrono::steady_clock::now();
    auto runs = harness.play(spec, [&] {
        for (auto& p : progress) p.poll();
        pollStages();
    });
    for (auto& p : progress) p.poll();
    pollStages();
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
    bool same = true;
    for (int i = 1; i < 4; ++i) {
        if (!s[0].ok || !s[i].ok || s[0].hands.empty() || s[i].handsFingerprint() != s[0].handsFingerprint() ||
            s[i].countersFingerprint() != s[0].countersFingerprint()) {
            fprintf(stderr, "client c%d saw a different match than c1\n", i + 1);
            same = false;
        }
    }
    ok = ok && same;
    // Both replays ran to the end of the round and showed the table as the players saw it.
    bool replaysOk = true;
    int steps = -1;
    for (int i : {0, 2}) {
        const char* via = i == 0 ? "list" : "code";
        const SummaryReplay* r = nullptr;
        for (const auto& x : s[i].replays)
            if (x.via == via) r = &x;
        if (!r || !r->matches || r->round != replayRound) {
            fprintf(stderr, "c%d: the replay of round %d by the %s %s\n", i + 1, replayRound, via,
                    !r ? "did not run" : ("did not match: " + r->detail).c_str());
            replaysOk = false;
            continue;
        }
        if (steps >= 0 && r->steps != steps) {
            fprintf(stderr, "the replay by the code has %d steps, the one from the list %d\n", r->steps, steps);
            replaysOk = false;
        }
        steps = r->steps;
    }
    ok = ok && replaysOk;
    bool chatOk = true;
    for (int i = 0; i < 4; ++i) {
        if (s[i].bubbles < 2) {
            fprintf(stderr, "c%d saw %d chat bubbles\n", i + 1, s[i].bubbles);
            chatOk = false;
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
    printf("\n  every client saw the same match: %s\n", same ? "yes" : "NO");
    printf("  round %d replayed from the history and by the shared code, %d steps, as the tables showed it: %s\n",
           replayRound, steps, replaysOk ? "yes" : "NO");
    printf("  chat seen at every table (bubbles c1..c4: %d %d %d %d): %s\n", s[0].bubbles, s[1].bubbles,
           s[2].bubbles, s[3].bubbles, chatOk ? "yes" : "no");

    const auto entries = orderCaptures(captures, replayRound);
    const std::string index = out + "/index.html";
    char title[128];
    snprintf(title, sizeof title, "The journey of four players, seed %llu",
             static_cast<unsigned long long>(spec.seed));
    if (!writeCaptureIndex(index, title, "captures/", entries)) {
        fprintf(stderr, "mj_demo: cannot write %s\n", index.c_str());
        ok = false;
    }
    printf("  %zu screen captures in %s, in order in %s\n", entries.size(), captures.c_str(), index.c_str());
    for (size_t i = 0; i < entries.size(); ++i)
        printf("    %2zu. %-20s %s\n", i + 1, entries[i].file.c_str(), entries[i].caption.c_str());
    printf("\nbenchmark: whole journey %.1f s wall time at speed x%.0f (%d plays, %d claims); largest client "
           "resident memory %.1f MB\n",
           seconds, spec.speed, m.plays, m.claims, maxRss / 1024.0);
    return ok ? 0 : 1;
}
