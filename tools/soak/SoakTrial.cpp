/*
 * Plays one match of four clients under a SoakPlan and judges whether it survived the cut and the
 * restart. While the match runs, a callback reads the clients' event journals to find the moment
 * to act. Afterwards the checks go from the outside in: clients finished, all four saw the same
 * match, the cut client got his table back, the store agrees with what was shown. The first check
 * that fails ends the trial and names its kind. The result also travels as one line of text, which
 * can be parsed back.
 */
#include "tools/soak/SoakTrial.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "server/store/Store.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The plays of the player in the running hand numbered at least `hand` (-1 before it).
int playsInHand(const std::string& journal, int hand) {
    size_t at = std::string::npos;
    // Searching from hand 8 down finds the newest hand that has started, and the count begins
    // there. If hand 2 was asked for but ended early, hand 3 is used and its plays count from 0
    // again.
    for (int h = 8; h >= hand && at == std::string::npos; --h) at = journal.find("hand " + std::to_string(h) + " starts");
    if (at == std::string::npos) return -1;
    return countOf(journal.substr(at), "I play");
}

// Returns the first disagreement between the store and the summaries, or an empty string when
// there is none.
std::string storeCheck(const std::string& path, const std::array<MatchSummary, 4>& s) {
    std::string error;
    auto db = store::Store::open(path, &error);
    if (!db) return "cannot open the store: " + error;
    const auto ids = db->matchesOfUser(MatchHarness::kFirstUser, 10);
    if (!ids) return "no matches: " + ids.error();
    if (ids->size() != 1) return std::to_string(ids->size()) + " matches stored";
    const auto m = db->findMatch(ids->front());
    if (!m) return "the match cannot be read: " + m.error();
    if (m->endReason != store::kAllHandsPlayed) return "the match ended with \"" + m->endReason + "\"";
    if (m->endedAt == 0) return "the match has no end time";
    const auto rounds = db->roundsOfMatch(ids->front());
    if (!rounds) return "no rounds: " + rounds.error();
    // Aborted rounds count here but not in `whole` below: four full hands and one aborted make
    // handsPlayed 5, five rows numbered 1 to 5, and four whole rounds.
    if (m->handsPlayed != static_cast<int>(rounds->size()))
        return std::to_string(m->handsPlayed) + " hands played but " + std::to_string(rounds->size()) + " rounds";
    int whole = 0;
    for (size_t i = 0; i < rounds->size(); ++i) {
        if ((*rounds)[i].roundNo != static_cast<int>(i) + 1) return "round " + std::to_string(i + 1) + " missing";
        whole += (*rounds)[i].aborted ? 0 : 1;
    }
    if (whole != s[0].handsPerMatch)
        return std::to_string(whole) + " whole rounds stored of " + std::to_string(s[0].handsPerMatch);
    for (const auto& p : s[0].players) {
        bool found = false;
        for (const auto& mp : m->players) {
            if (mp.userId != p.userId) continue;
            found = true;
            // The total sits at index 1 in the stored counters but at index 0 in the summary's.
            if (mp.counters[1] != p.counters[0])
                return "user " + std::to_string(p.userId) + " stored total " + std::to_string(mp.counters[1]) +
                       ", shown " + std::to_string(p.counters[0]);
        }
        if (!found) return "user " + std::to_string(p.userId) + " not in the stored match";
    }
    if (!db->openRoomOfUser(MatchHarness::kFirstUser).isNotFound()) return "the room is still open";
    return "";
}

}  // namespace

SoakResult runSoakTrial(const SoakPlan& plan, const std::string& dir, double speed) {
    SoakResult r;
    const auto t0 = std::chrono::steady_clock::now();
    // An empty kind means the trial passed. The lambda returns a copy of `r`, so `cut` and
    // `restarted` must be set before it is called.
    auto finish = [&](const std::string& kind, const std::string& detail) {
        r.passed = kind.empty();
        r.kind = kind;
        r.detail = detail;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return r;
    };
    MatchHarness harness(dir);
    std::string error;
    // A restart needs a server process that can be signalled. Otherwise the server is started so
    // that harness.server() can drop a user directly.
    const bool started = plan.restartSignal ? harness.startServerProcess(&error, plan.seed)
                                            : harness.startServer(&error, plan.seed);
    if (!started) return finish("servers", "cannot start the servers: " + error);

    MatchSpec spec;
    spec.seed = plan.seed;
    spec.speed = speed;
    spec.timeLimit = 400;
    // A player the server's absence sent back to the lobby enters his room again.
    for (auto& extra : spec.extraArgs) extra = {"--reenter", "3"};
    // A client-side cut is left to the client through its arguments, added after the --reenter
    // pair; a server-side cut is made in the callback below.
    if (!plan.serverSide)
        spec.extraArgs[size_t(plan.victim)].insert(spec.extraArgs[size_t(plan.victim)].end(),
                                                    {"--drop-at-hand", std::to_string(plan.cutHand),
                                                     "--drop-after-plays", std::to_string(plan.cutAfterPlays)});
    // Reads the file anew at each call, so the callback sees what the clients have written since.
    auto journal = [&](int i) { return readWholeFile(dir + "/c" + std::to_string(i + 1) + ".events"); };
    bool cutDone = false;
    int restartStatus = -1;
    bool restartOk = true;
    const int victimUser = static_cast<int>(MatchHarness::kFirstUser) + plan.victim;
    auto runs = harness.play(spec, [&] {
        // Before the hand starts playsInHand gives -1, which is below even a plan of 0 plays.
        // cutDone takes dropUser's answer, so a refused drop is tried again at the next call.
        if (plan.serverSide && !cutDone && playsInHand(journal(plan.victim), plan.cutHand) >= plan.cutAfterPlays)
            cutDone = harness.server()->dropUser(static_cast<uint32_t>(victimUser));
        if (plan.restartSignal && restartStatus < 0) {
            bool now = true;
            if (plan.restartBetweenHands) {
                const std::string ends = "hand " + std::to_string(plan.restartHand) + " ends";
                const std::string next = "hand " + std::to_string(plan.restartHand + 1) + " starts";
                // All four journals must show the end of the hand and none the start of the next;
                // one client still behind postpones the restart.
                for (int i = 0; i < 4 && now; ++i) {
                    const std::string all = journal(i);
                    now = all.find(ends) != std::string::npos && all.find(next) == std::string::npos;
                }
            } else {
                now = playsInHand(journal(1), plan.restartHand) >= plan.restartAfterPlays;
            }
            if (now) {
                // A status of 0 or more also marks the restart as done, so the server is not
                // signalled a second time.
                restartStatus = harness.signalServer(plan.restartSignal);
                restartOk = harness.restartServerProcess(&error, plan.seed + 1);
            }
        }
    });
    harness.stopServer();
    r.restarted = restartStatus >= 0;
    // Only the client knows whether it cut its own connection, so its journal decides. A cut that
    // never came about is reported in `cut` and does not fail the trial.
    if (!plan.serverSide) cutDone = countOf(journal(plan.victim), "dropping my connection (test)") > 0;
    r.cut = cutDone;
    if (!restartOk) return finish("servers", "the room server did not start again: " + error);

    std::array<MatchSummary, 4> s;
    for (int i = 0; i < 4; ++i) {
        s[i] = MatchSummary::parse(runs[i].summaryJson);
        const std::string who = "c" + std::to_string(i + 1);
        if (runs[i].timedOut) return finish("clients", who + " ran out of time");
        if (runs[i].exitCode != 0)
            return finish("clients", who + " exited " + std::to_string(runs[i].exitCode) + " (" + s[i].outcome + ")");
        if (s[i].outcome != "finished") return finish("clients", who + ": " + s[i].outcome);
        if (static_cast<int>(s[i].hands.size()) != s[i].handsPerMatch)
            return finish("clients", who + " saw " + std::to_string(s[i].hands.size()) + " hands");
    }
    // Comparing each client with c1 is enough to show that all four agree. This comes before the
    // store check, which then needs only c1's summary.
    for (int i = 1; i < 4; ++i) {
        if (s[i].handsFingerprint() != s[0].handsFingerprint())
            return finish("different match", "c" + std::to_string(i + 1) + " saw other hand results than c1");
        if (s[i].countersFingerprint() != s[0].countersFingerprint())
            return finish("different match", "c" + std::to_string(i + 1) + " saw other totals than c1");
    }
    // The cut client came back to his running table: reconnected, the hand restored; or, sent
    // to the lobby, he entered his room again.
    if (cutDone) {
        const std::string log = readWholeFile(runs[size_t(plan.victim)].logPath);
        const bool reconnected = countOf(log, "BQT_RoomClientRequest::socketReconnet") > 0 &&
                                 countOf(log, "断线回来显示剩余牌数") > 0;
        const bool reentered = countOf(journal(plan.victim), "entering room") > 0;
        if (!reconnected && !reentered)
            return finish("not restored", "c" + std::to_string(plan.victim + 1) + " never had his table restored");
    }
    // Runs after stopServer, on the store the match left behind.
    const std::string stored = storeCheck(harness.storePath(), s);
    if (!stored.empty()) return finish("store", stored);
    return finish("", "");
}

// Gives "pass 31.4 1 0", or for a failure "fail 31.4 1 0 store: no rounds: ...". Seconds keep one
// decimal.
std::string formatSoakResult(const SoakResult& r) {
    char head[96];
    snprintf(head, sizeof head, "%s %.1f %d %d", r.passed ? "pass" : "fail", r.seconds, r.cut ? 1 : 0,
             r.restarted ? 1 : 0);
    std::string s = head;
    if (!r.passed) s += " " + r.kind + ": " + r.detail;
    return s;
}

// Reads a line made by formatSoakResult; `out` is left untouched when the line does not fit.
bool parseSoakResult(const std::string& line, SoakResult* out) {
    std::istringstream in(line);
    std::string verdict;
    int cut = 0, restarted = 0;
    SoakResult r;
    if (!(in >> verdict >> r.seconds >> cut >> restarted) || (verdict != "pass" && verdict != "fail")) return false;
    r.passed = verdict == "pass";
    r.cut = cut != 0;
    r.restarted = restarted != 0;
    if (!r.passed) {
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        // Only the first ": " separates, since a detail may hold more: "clients: c2: lost" gives
        // kind "clients" and detail "c2: lost".
        const size_t colon = rest.find(": ");
        r.kind = colon == std::string::npos ? rest : rest.substr(0, colon);
        r.detail = colon == std::string::npos ? "" : rest.substr(colon + 2);
    }
    *out = r;
    return true;
}
