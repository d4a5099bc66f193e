// Load run of the room server over loopback: N tables of four bot connections play a match each
// as fast as the rules allow. Prints hands per second, the time from a play until all three
// other players have it (p50 / p99), the server's CPU use (and the share of it spent in the
// kernel, mostly loopback TCP) and its memory per connection, for
// each number of server loop threads in turn (and how the hands per second compare with the
// first). Then it seats --idle connections that only answer keep-alives, holds them for
// --idle-seconds and prints the memory each costs the server.
//
//   bench_room_load [--tables 10,100,1000] [--threads 1,2] [--bot-threads 4] [--hands 4|8]
//                   [--limit 120] [--cores 2] [--pace-ms 0] [--idle 10000] [--idle-seconds 10]
//                   [--store postgresql://...]
//
// --threads lists the server's loop threads for the runs (mj_room_server --threads).
// --store runs the server on PostgreSQL: each run gets a new database on the server that the
// address names, dropped at its end (without it: an SQLite file in a temporary folder).
// --pace-ms gives every bot a think time before each game action: 0 plays as fast as the rules
// allow (the server saturates and the figures are its throughput); a few hundred milliseconds
// is still many times faster than people and shows the latency below saturation.
// The server runs in a child process pinned to the first --cores cores; the bots keep to the
// others.
// Every run is bounded by --limit seconds and stops by itself.

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_room/LoadBots.h"
#include "bench/server_room/ServerProcess.h"
#include "bench/server_room/ScratchDatabase.h"
#include "server/store/Store.h"

namespace {

constexpr const char* kPassword = "bench-password";
constexpr std::uint32_t kFirstUser = 100000;

bool makeUsers(const std::string& path, int count) {
    std::string error;
    auto db = store::Store::open(path, &error);
    if (!db) {
        std::fprintf(stderr, "store: %s\n", error.c_str());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        store::UserRecord u;
        u.userId = kFirstUser + static_cast<std::uint32_t>(i);
        u.gameId = u.userId + 1000000;
        u.nickname = "机器人" + std::to_string(i);
        u.roomCards = 10;
        // Few hashing rounds: the run measures play, not password hashing.
        if (db->createUser(u, kPassword, 10) != store::StoreResult::Ok) return false;
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The bots keep off the server's cores.
void pinToOtherCores(int serverCores) {
    const long all = sysconf(_SC_NPROCESSORS_ONLN);
    if (all <= serverCores) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (long c = serverCores; c < all; ++c) CPU_SET(static_cast<int>(c), &set);
    sched_setaffinity(0, sizeof set, &set);
}

void raiseFileLimit(int needed) {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
    getrlimit(RLIMIT_NOFILE, &r);
    std::printf("open files: soft limit %llu (hard %llu), a run needs about %d per process\n",
                static_cast<unsigned long long>(r.rlim_cur), static_cast<unsigned long long>(r.rlim_max),
                needed);
}

std::vector<int> numberList(const char* text) {
    std::vector<int> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(std::atoi(item.c_str()));
    return out;
}

struct RunFigures {
    double handsPerSecond = 0;
    double p99Ms = 0;
};

// The store of one run, filled with the users of `tables` tables: an SQLite file in a temporary
// folder, or (with a postgresql:// address) a scratch database dropped at the end of the run.
class RunStore {
  public:
    RunStore(int tables, int serverThreads, const std::string& postgres) {
        char templ[] = "/tmp/mj-room-bench-XXXXXX";
        if (!mkdtemp(templ)) return;
        dir_ = templ;
        if (!postgres.empty()) {
            scratch_ = std::make_unique<bench_room::ScratchDatabase>(
                postgres, "mj_bench_" + std::to_string(getpid()) + "_" + std::to_string(tables) + "_" +
                              std::to_string(serverThreads));
            if (!scratch_->ok()) {
                std::fprintf(stderr, "bench_room_load: %s\n", scratch_->error().c_str());
                return;
            }
        }
        path_ = scratch_ ? scratch_->address() : dir_ + "/store.sqlite";
        ok_ = makeUsers(path_, 4 * tables);
    }
    ~RunStore() {
        scratch_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    RunStore(const RunStore&) = delete;
    RunStore& operator=(const RunStore&) = delete;
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

  private:
    std::string dir_;
    std::unique_ptr<bench_room::ScratchDatabase> scratch_;
    std::string path_;
    bool ok_ = false;
};

// The server child on `cores` cores and `serverThreads` loop threads (this process keeps to the
// other cores from then on), or null if it did not start.
std::unique_ptr<bench_room::ServerProcess> startServer(const RunStore& store, int cores, int serverThreads) {
    auto server = std::make_unique<bench_room::ServerProcess>(
        store.path(), cores, [serverThreads](server::room::RoomServerOptions& o) {
            bench_room::loadRunOptions(o);
            o.threads = serverThreads;
        });
    if (!server->ok()) return nullptr;
    pinToOtherCores(cores);
    return server;
}

bench_room::BotSettings botSettings(const bench_room::ServerProcess& server, int tables, int botThreads,
                                    int limit) {
    bench_room::BotSettings settings;
    settings.port = server.port();
    settings.firstUser = kFirstUser;
    settings.password = kPassword;
    settings.tables = tables;
    settings.threads = std::min(botThreads, tables);
    settings.limit = std::chrono::seconds(limit);
    return settings;
}

// One load run: a fresh store, the server on `serverThreads` loop threads, the tables played.
bool runTables(int tables, int serverThreads, int botThreads, int hands, int limit, int cores, int paceMs,
               const std::string& postgres, RunFigures* figures) {
    RunStore store(tables, serverThreads, postgres);
    if (!store.ok()) return false;
    auto started = startServer(store, cores, serverThreads);
    if (!started) return false;
    bench_room::ServerProcess& server = *started;
    const long idleKb = server.rssKb();
    bench_room::BotSettings settings = botSettings(server, tables, botThreads, limit);
    settings.handsPerMatch = hands;
    settings.pace = std::chrono::milliseconds(paceMs);
    bench_room::LoadBots bots(settings);
    const bool seated = bots.seatAll();
    const long seatedKb = server.rssKb();
    const auto cpuBefore = server.cpuTimes();
    const bench_room::BotResults r = bots.play();
    const auto cpuAfter = server.cpuTimes();
    const double cpu = cpuAfter.total() - cpuBefore.total();
    const double kernelShare = cpu > 0 ? (cpuAfter.system - cpuBefore.system) / cpu : 0;
    const long peakKb = server.peakRssKb();
    server.stop();

    const int conns = 4 * tables;
    figures->handsPerSecond = static_cast<double>(r.hands) / r.playSeconds;
    figures->p99Ms = percentile(r.broadcastMicros, 0.99) / 1000.0;
    std::printf("%7d %7d %6d %6ld %7.2f %8.1f %8.2f %8.2f %8.2f %9.2f %6.0f%% %9.1f %9.1f %8.1f\n", serverThreads, tables,
                conns, r.hands, r.playSeconds, figures->handsPerSecond, percentile(r.broadcastMicros, 0.5) / 1000.0,
                figures->p99Ms, percentile(r.broadcastMicros, 1.0) / 1000.0, cpu / r.playSeconds, 100 * kernelShare,
                static_cast<double>(seatedKb) / 1024.0, static_cast<double>(peakKb) / 1024.0,
                static_cast<double>(seatedKb - idleKb) / conns);
    if (!seated || r.tablesFinished < tables || r.refusedOrLost > 0)
        std::printf("        (%d of %d tables seated, %d finished, %ld logons or seats refused or lost)\n",
                    r.tablesSeated, tables, r.tablesFinished, r.refusedOrLost);
    std::fflush(stdout);
    return true;
}

// Seated connections that only answer keep-alives: what each costs the server, and whether they
// are all still there after a while.
bool runIdle(int connections, int serverThreads, int botThreads, int holdSeconds, int limit, int cores) {
    const int tables = (connections + 3) / 4;
    RunStore store(tables, serverThreads, "");
    if (!store.ok()) return false;
    auto started = startServer(store, cores, serverThreads);
    if (!started) return false;
    bench_room::ServerProcess& server = *started;
    const long idleKb = server.rssKb();
    bench_room::LoadBots bots(botSettings(server, tables, botThreads, limit));
    const bool seated = bots.seatAll();
    const long seatedKb = server.rssKb();
    const double cpuBefore = server.cpuTimes().total();
    std::this_thread::sleep_for(std::chrono::seconds(holdSeconds));
    const double cpu = server.cpuTimes().total() - cpuBefore;
    const long heldKb = server.rssKb();
    const bench_room::BotResults r = bots.stopIdle();
    server.stop();
    const int conns = 4 * tables;
    std::printf(
        "idle: %d connections seated (%s) on %d loop threads, held %d s with %ld lost; server rss %.1f MiB "
        "before, %.1f MiB seated, %.1f MiB after the hold: %.1f KiB per connection; %.3f cores while idle\n",
        4 * r.tablesSeated, seated ? "all" : "not all", serverThreads, holdSeconds, r.refusedOrLost,
        static_cast<double>(idleKb) / 1024.0, static_cast<double>(seatedKb) / 1024.0,
        static_cast<double>(heldKb) / 1024.0, static_cast<double>(heldKb - idleKb) / conns,
        cpu / holdSeconds);
    std::fflush(stdout);
    return seated && r.refusedOrLost == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> tableCounts{10, 100, 1000};
    std::vector<int> serverThreads{1, 2};
    int botThreads = 4, hands = 8, limit = 120, cores = 2, paceMs = 0, idle = 10000, idleSeconds = 10;
    std::string postgres;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "bench_room_load: %s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--tables") {
            tableCounts = numberList(argv[i + 1]);
        } else if (a == "--threads") {
            serverThreads = numberList(argv[i + 1]);
        } else if (a == "--bot-threads") {
            botThreads = std::atoi(argv[i + 1]);
        } else if (a == "--hands") {
            // The server refuses any other match length; the bots would wait until --limit.
            const std::string v = argv[i + 1];
            if (v != "4" && v != "8") {
                std::fprintf(stderr, "bench_room_load: --hands must be 4 or 8, not %s\n", v.c_str());
                return 2;
            }
            hands = std::atoi(v.c_str());
        } else if (a == "--limit") {
            limit = std::atoi(argv[i + 1]);
        } else if (a == "--cores") {
            cores = std::atoi(argv[i + 1]);
        } else if (a == "--pace-ms") {
            paceMs = std::atoi(argv[i + 1]);
        } else if (a == "--idle") {
            idle = std::atoi(argv[i + 1]);
        } else if (a == "--idle-seconds") {
            idleSeconds = std::atoi(argv[i + 1]);
        } else if (a == "--store") {
            postgres = argv[i + 1];
            if (store::backendOf(postgres) != store::Backend::Postgres) {
                std::fprintf(stderr, "bench_room_load: --store takes a postgresql:// address\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "bench_room_load: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const auto positive = [](const std::vector<int>& v) {
        return !v.empty() && std::all_of(v.begin(), v.end(), [](int n) { return n > 0; });
    };
    if (!positive(tableCounts) || !positive(serverThreads) || botThreads < 1 || limit < 1 || cores < 1 ||
        idle < 0 || idleSeconds < 0) {
        std::fprintf(stderr, "bench_room_load: --tables, --threads, --bot-threads, --limit and --cores must be "
                             "positive, --idle and --idle-seconds not negative\n");
        return 2;
    }
    const int most = std::max(4 * *std::max_element(tableCounts.begin(), tableCounts.end()), idle);
    raiseFileLimit(most + 64);
    std::printf("server on %d cores, %d bot threads, %d-hand matches, think time %d ms, runs stop after %d s, "
                "store %s\n",
                cores, botThreads, hands, paceMs, limit, postgres.empty() ? "SQLite" : "PostgreSQL");
    std::printf("%7s %7s %6s %6s %7s %8s %8s %8s %8s %9s %7s %9s %9s %8s\n", "threads", "tables", "conns", "hands",
                "seconds", "hands/s", "p50 ms", "p99 ms", "max ms", "cpu cores", "kernel", "rss MiB", "peak MiB",
                "KiB/conn");
    for (int tables : tableCounts) {
        std::vector<RunFigures> runs;
        for (int n : serverThreads) {
            RunFigures f;
            if (!runTables(tables, n, botThreads, hands, limit, cores, paceMs, postgres, &f)) return 1;
            runs.push_back(f);
        }
        for (size_t k = 1; k < runs.size(); ++k)
            std::printf("        %d tables: %d threads play %.2fx the hands/s of %d (p99 %.2f ms vs %.2f ms)\n",
                        tables, serverThreads[k], runs[k].handsPerSecond / runs[0].handsPerSecond,
                        serverThreads[0], runs[k].p99Ms, runs[0].p99Ms);
        std::fflush(stdout);
    }
    if (idle > 0 && !runIdle(idle, serverThreads.back(), botThreads, idleSeconds, limit, cores)) return 1;
    return 0;
}
