// Load run of the room server over loopback: N tables of four bot connections play a match each
// as fast as the rules allow. Prints hands per second, the time from a play until all three
// other players have it (p50 / p99), the server's CPU use and its memory per connection.
//
//   bench_room_load [--tables 10,100,1000] [--threads 4] [--hands 4|8] [--limit 120] [--cores 2]
//                   [--pace-ms 0] [--store postgresql://...]
//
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> tableCounts{10, 100, 1000};
    int threads = 4, hands = 8, limit = 120, cores = 2, paceMs = 0;
    std::string postgres;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--tables") {
            tableCounts.clear();
            std::stringstream ss(argv[i + 1]);
            std::string item;
            while (std::getline(ss, item, ',')) tableCounts.push_back(std::atoi(item.c_str()));
        } else if (a == "--threads") {
            threads = std::atoi(argv[i + 1]);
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
        } else if (a == "--store") {
            postgres = argv[i + 1];
            if (store::backendOf(postgres) != store::Backend::Postgres) {
                std::fprintf(stderr, "bench_room_load: --store takes a postgresql:// address\n");
                return 2;
            }
        }
    }
    raiseFileLimit(4 * *std::max_element(tableCounts.begin(), tableCounts.end()) + 64);
    std::printf(
        "server on %d cores, %d bot threads, %d-hand matches, think time %d ms, runs stop after %d s, store %s\n",
        cores, threads, hands, paceMs, limit, postgres.empty() ? "SQLite" : "PostgreSQL");
    std::printf("%7s %6s %6s %7s %8s %8s %8s %8s %9s %9s %9s %8s\n", "tables", "conns", "hands", "seconds",
                "hands/s", "p50 ms", "p99 ms", "max ms", "cpu cores", "rss MiB", "peak MiB", "KiB/conn");
    for (int tables : tableCounts) {
        char templ[] = "/tmp/mj-room-bench-XXXXXX";
        if (!mkdtemp(templ)) return 1;
        const std::string dir = templ;
        std::unique_ptr<bench_room::ScratchDatabase> scratch;
        if (!postgres.empty()) {
            scratch = std::make_unique<bench_room::ScratchDatabase>(
                postgres, "mj_bench_" + std::to_string(getpid()) + "_" + std::to_string(tables));
            if (!scratch->ok()) {
                std::fprintf(stderr, "bench_room_load: %s\n", scratch->error().c_str());
                return 1;
            }
        }
        const std::string storePath = scratch ? scratch->address() : dir + "/store.sqlite";
        if (!makeUsers(storePath, 4 * tables)) return 1;

        bench_room::ServerProcess server(storePath, cores);
        if (!server.ok()) return 1;
        pinToOtherCores(cores);
        const long idleKb = server.rssKb();
        bench_room::BotSettings settings;
        settings.port = server.port();
        settings.firstUser = kFirstUser;
        settings.password = kPassword;
        settings.tables = tables;
        settings.threads = std::min(threads, tables);
        settings.handsPerMatch = hands;
        settings.limit = std::chrono::seconds(limit);
        settings.pace = std::chrono::milliseconds(paceMs);
        bench_room::LoadBots bots(settings);
        const bool seated = bots.seatAll();
        const long seatedKb = server.rssKb();
        const double cpuBefore = server.cpuSeconds();
        const bench_room::BotResults r = bots.play();
        const double cpu = server.cpuSeconds() - cpuBefore;
        const long peakKb = server.peakRssKb();
        server.stop();
        std::filesystem::remove_all(dir);
        scratch.reset();

        const int conns = 4 * tables;
        std::printf("%7d %6d %6ld %7.2f %8.1f %8.2f %8.2f %8.2f %9.2f %9.1f %9.1f %8.1f\n", tables, conns,
                    r.hands, r.playSeconds, static_cast<double>(r.hands) / r.playSeconds,
                    percentile(r.broadcastMicros, 0.5) / 1000.0, percentile(r.broadcastMicros, 0.99) / 1000.0,
                    percentile(r.broadcastMicros, 1.0) / 1000.0, cpu / r.playSeconds,
                    static_cast<double>(seatedKb) / 1024.0, static_cast<double>(peakKb) / 1024.0,
                    static_cast<double>(seatedKb - idleKb) / conns);
        if (!seated || r.tablesFinished < tables || r.refusedOrLost > 0)
            std::printf(
                "        (%d of %d tables seated, %d finished, %ld logons or seats refused or lost)\n",
                r.tablesSeated, tables, r.tablesFinished, r.refusedOrLost);
        std::fflush(stdout);
    }
    return 0;
}
