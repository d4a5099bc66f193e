// The reconnect soak: N trials, each a whole match of four client runners in which a random
// client's connection is cut at a random point of a random hand (by the room server or by the
// client), and one trial in four also has the room server killed or stopped and started again
// on its store. Every trial runs in a process and a folder of its own, several at a time; it
// checks that the cut client's table was restored, that the match ended alike for all four and
// that the store holds it complete. A failing trial keeps its folder and prints its seed; one
// trial runs again alone with --trial SEED.
//
//   mj_soak N [--seed S] [--jobs J] [--speed X] [--restart-share K] [--out DIR] [--keep]
//   mj_soak --trial SEED [--speed X] [--restart-share K] [--out DIR]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/matchrun/MatchHarness.h"
#include "tools/soak/SoakPlan.h"
#include "tools/soak/SoakTrial.h"

// One executable plays two roles. Without --trial it is the parent: it derives a seed for each
// trial, starts itself again with --trial, keeps at most --jobs children alive and collects them
// as they end. With --trial, runOne draws the plan from the seed, plays it and leaves a result
// line in its folder. That line carries the verdict back to the parent, which uses the exit status
// only when the line cannot be parsed. The exit code is 0 only when the requested trials all
// passed.
extern char** environ;

namespace {

int usage() {
    fprintf(stderr,
            "usage: mj_soak N [--seed S] [--jobs J] [--speed X] [--restart-share K] [--out DIR] [--keep]\n"
            "       mj_soak --trial SEED [--speed X] [--restart-share K] [--out DIR]\n"
            "  N trials (default 4 at a time, speed x20, one trial in 4 restarts the room server)\n");
    return 2;
}

// `seed` belongs to the whole soak and the trial seeds are derived from it; `trialSeed` is used
// directly and counts only with `oneTrial`.
struct Options {
    int trials = 0;
    uint64_t seed = 0;
    uint64_t trialSeed = 0;
    bool oneTrial = false;
    int jobs = 4;
    double speed = 20;
    int restartShare = 4;
    std::string out;
    bool keep = false;
};

// Gives the shortest usual form, 20 as "20" and 2.5 as "2.5". The text also goes to the child as
// its --speed argument, so it must stay readable by strtod.
std::string fmt(double v) {
    char b[32];
    snprintf(b, sizeof b, "%g", v);
    return b;
}

// One trial in this process: its result line goes to <dir>/result and to stdout.
int runOne(const Options& o) {
    const SoakPlan plan = SoakPlan::draw(o.trialSeed, o.restartShare);
    // Clears what an earlier run left here. The parent therefore keeps a child's log beside this
    // folder, not in it.
    std::filesystem::remove_all(o.out);
    std::filesystem::create_directories(o.out);
    // The temporary stream closes at the end of the statement, so the plan is on disk before the
    // trial starts and survives a crash.
    std::ofstream(o.out + "/plan") << plan.seed << "\n" << plan.describe() << "\n";
    const SoakResult r = runSoakTrial(plan, o.out, o.speed);
    const std::string line = formatSoakResult(r);
    std::ofstream(o.out + "/result") << line << "\n";
    printf("%s\n", line.c_str());
    return r.passed ? 0 : 1;
}

struct Running {
    pid_t pid;
    int index;
    uint64_t seed;
    std::string dir;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Without --seed each start gets a new seed from the clock; it is printed below, so the same
    // set of trials can be repeated.
    o.seed = static_cast<uint64_t>(time(nullptr));
    int i = 1;
    if (argc > 1 && argv[1][0] != '-') {
        o.trials = atoi(argv[1]);
        i = 2;
    }
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--keep") {
            o.keep = true;
            continue;
        }
        // Every option except --keep takes a value, so a last argument without one ends in the
        // usage text.
        if (!v) return usage();
        ++i;
        if (a == "--seed")
            o.seed = strtoull(v, nullptr, 10);
        else if (a == "--trial") {
            o.trialSeed = strtoull(v, nullptr, 10);
            o.oneTrial = true;
        } else if (a == "--jobs")
            o.jobs = atoi(v);
        else if (a == "--speed")
            o.speed = strtod(v, nullptr);
        else if (a == "--restart-share")
            o.restartShare = atoi(v);
        else if (a == "--out")
            o.out = v;
        else
            return usage();
    }
    // Text that is not a number reads as 0, so a bad --jobs or --speed is refused here too.
    if (o.jobs < 1 || o.jobs > 8 || o.speed <= 0 || o.restartShare < 0) return usage();
    // This comes before the check of the trial count, which stays 0 when only --trial is given.
    if (o.oneTrial) {
        if (o.out.empty()) o.out = "out/soak-trial-" + std::to_string(o.trialSeed);
        o.out = std::filesystem::absolute(o.out).string();
        return runOne(o);
    }
    if (o.trials < 1 || o.trials > 10000) return usage();
    if (o.out.empty()) o.out = "out/soak-" + std::to_string(o.seed);
    o.out = std::filesystem::absolute(o.out).string();
    std::filesystem::create_directories(o.out);

    printf("reconnect soak: %d trials, seed %llu, %d at a time, speed x%s, one in %d restarts the room server\n",
           o.trials, static_cast<unsigned long long>(o.seed), o.jobs, fmt(o.speed).c_str(), o.restartShare);
    printf("  folder %s (a failing trial keeps its own)\n", o.out.c_str());
    fflush(stdout);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<Running> running;
    int next = 0, finished = 0, passed = 0, cuts = 0, restarts = 0;
    std::map<std::string, int> failedByKind;
    std::vector<std::string> failures;
    // posix_spawn does not search PATH, so the children are started by the real path of this
    // executable, whatever argv[0] says.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    // Fills the free places, then waits for one child to end. With 10 trials and 4 jobs, four
    // start at once, each one that ends lets the next start, and after the tenth start the loop
    // only drains.
    while (next < o.trials || !running.empty()) {
        while (next < o.trials && static_cast<int>(running.size()) < o.jobs) {
            Running r;
            r.index = next++;
            // The seed depends only on the soak's seed and the index, not on the order in which
            // trials end. Indexes count from 0, folder names and printed numbers from 1.
            r.seed = soakTrialSeed(o.seed, r.index);
            r.dir = o.out + "/trial-" + std::to_string(r.index + 1);
            // The restart share must go along, because the plan is drawn from it together with the
            // seed. `argv2` points into these strings, so they have to live until the spawn call
            // returns.
            std::vector<std::string> args = {self,
                                             "--trial", std::to_string(r.seed),
                                             "--speed", fmt(o.speed),
                                             "--restart-share", std::to_string(o.restartShare),
                                             "--out", r.dir};
            std::vector<char*> argv2;
            for (auto& s : args) argv2.push_back(s.data());
            argv2.push_back(nullptr);
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            const std::string log = r.dir + ".out";
            posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The order matters: descriptor 1 is the log by now, so errors land in the same file
            // as normal output.
            posix_spawn_file_actions_adddup2(&fa, 1, 2);
            // After a failed spawn the pid has no defined value, so it is set to -1 for the check
            // below.
            if (posix_spawn(&r.pid, self.c_str(), &fa, nullptr, argv2.data(), environ) != 0) r.pid = -1;
            posix_spawn_file_actions_destroy(&fa);
            if (r.pid <= 0) {
                fprintf(stderr, "mj_soak: cannot start trial %d\n", r.index + 1);
                return 1;
            }
            running.push_back(r);
        }
        int status = 0;
        // Waits for whichever child ends first, so a long trial does not hold up the places of
        // shorter ones.
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            // A signal merely interrupted the wait. Other errors leave the loop, and the trials
            // not collected then make the final exit code 1.
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < running.size(); ++k) {
            if (running[k].pid != done) continue;
            // A copy, since the erase below invalidates references into the vector. Pids of
            // running children are unique, so at most one entry matches.
            const Running r = running[k];
            running.erase(running.begin() + static_cast<long>(k));
            ++finished;
            SoakResult res;
            std::string line = readWholeFile(r.dir + "/result");
            while (!line.empty() && line.back() == '\n') line.pop_back();
            // A child that died before writing its result has no line to parse and counts as a
            // failure. Its status follows the shell's custom: the exit code, or 128 plus the
            // signal, so signal 9 shows as 137.
            if (!parseSoakResult(line, &res)) {
                res.passed = false;
                res.kind = "crashed";
                res.detail = "the trial ended with status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            // Drawing again from the same seed and share gives the plan for the printed line
            // without reading the child's files.
            const SoakPlan plan = SoakPlan::draw(r.seed, o.restartShare);
            cuts += res.cut ? 1 : 0;
            restarts += res.restarted ? 1 : 0;
            printf("trial %3d/%d seed %llu: %s in %.0f s; %s%s\n", r.index + 1, o.trials,
                   static_cast<unsigned long long>(r.seed), res.passed ? "pass" : "FAIL", res.seconds,
                   plan.describe().c_str(), res.cut ? "" : " (the hand ended before the cut)");
            if (res.passed) {
                ++passed;
                if (!o.keep) {
                    // With an error code the removal does not throw, so a folder that cannot be
                    // deleted does not end the soak.
                    std::error_code ec;
                    std::filesystem::remove_all(r.dir, ec);
                    std::filesystem::remove(r.dir + ".out", ec);
                }
            } else {
                ++failedByKind[res.kind];
                printf("    %s: %s; kept in %s (again: mj_soak --trial %llu)\n", res.kind.c_str(),
                       res.detail.c_str(), r.dir.c_str(), static_cast<unsigned long long>(r.seed));
                failures.push_back(std::to_string(r.seed));
            }
            fflush(stdout);
        }
    }
    // Taken from the steady clock, so setting the system time during a long soak does not distort
    // it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("\nsoak: %d trials, %d passed, %d failed", finished, passed, finished - passed);
    for (const auto& [kind, n] : failedByKind) printf("; %s %d", kind.c_str(), n);
    printf("\n  %d connections cut (in %d trials the hand ended before its cut), %d room server restarts\n", cuts,
           finished - cuts, restarts);
    if (!failures.empty()) {
        printf("  failed seeds:");
        for (const auto& f : failures) printf(" %s", f.c_str());
        printf("\n");
    }
    printf("benchmark: %d soak trials in %.1f s wall time, %d at a time at speed x%s\n", finished, seconds,
           o.jobs, fmt(o.speed).c_str());
    // Compared with the number requested, not the number finished, so a soak that stopped early
    // does not count as passed.
    return passed == o.trials ? 0 : 1;
}
