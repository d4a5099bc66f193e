#include "tools/matchrun/MatchHarness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/store/Store.h"

extern char** environ;

namespace {

pid_t spawnClient(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The client's journal has its room line: it sits at the table.
bool namesTheRoom(const std::string& eventsPath) {
    std::ifstream f(eventsPath);
    for (std::string line; std::getline(f, line);)
        if (line.rfind("room ", 0) == 0) return true;
    return false;
}

// Without reaping it: the main wait collects the exit status.
bool hasExited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

MatchHarness::MatchHarness(const std::string& dir) {
    if (!dir.empty()) {
        dir_ = dir;
        keep_ = true;
        std::filesystem::create_directories(dir_);
        return;
    }
    char tmpl[] = "/tmp/mj-e2e-XXXXXX";
    dir_ = mkdtemp(tmpl);
    keep_ = getenv("MJ_KEEP_E2E") != nullptr;
}

MatchHarness::~MatchHarness() {
    stopServer();
    if (!keep_) std::filesystem::remove_all(dir_);
}

void MatchHarness::stopServer() {
    if (server_) server_->stop();
    server_.reset();
}

bool MatchHarness::startServer(std::string* error, uint64_t seed) {
    {
        std::filesystem::remove(storePath());
        auto db = store::Store::open(storePath(), error);
        if (!db) return false;
        for (uint32_t i = 0; i < 4; ++i) {
            store::UserRecord u;
            u.userId = kFirstUser + i;
            u.gameId = 500001 + i;
            u.nickname = "玩家" + std::to_string(i + 1);
            u.gender = static_cast<uint8_t>(i % 2 ? 2 : 1);
            u.roomCards = i == 0 ? 5 : 0;
            if (db->createUser(u, "secret-" + std::to_string(u.userId), 100) != store::StoreResult::Ok) {
                *error = "cannot create users";
                return false;
            }
            std::ofstream(dir_ + "/pw" + std::to_string(i + 1)) << "secret-" << u.userId << "\n";
        }
    }
    server::room::RoomServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.serverId = 1;
    o.storePath = storePath();
    o.seed = seed;
    // The clients run faster than the wall clock: probe often enough for their watchdog.
    o.limits.probeInterval = std::chrono::milliseconds(1000);
    server_ = server::room::RoomServer::start(o, error);
    return server_ != nullptr;
}

std::array<ClientRun, 4> MatchHarness::play(const MatchSpec& spec, const std::function<void()>& progress) {
    std::array<ClientRun, 4> runs;
    std::array<pid_t, 4> pids{};
    const std::string servers = "1:127.0.0.1:" + std::to_string(server_->port());
    const std::string roomFile = dir_ + "/room.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(spec.timeLimit + 30);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        std::vector<std::string> args = {MJ_CLIENT_BINARY,
                                         "--name", "c" + n,
                                         "--user-id", std::to_string(kFirstUser + i),
                                         "--password-file", dir_ + "/pw" + n,
                                         "--servers", servers,
                                         "--writable", dir_ + "/w" + n,
                                         "--log", dir_ + "/c" + n + ".log",
                                         "--events", dir_ + "/c" + n + ".events",
                                         "--summary", dir_ + "/c" + n + ".json",
                                         "--speed", std::to_string(spec.speed),
                                         "--time-limit", std::to_string(spec.timeLimit),
                                         "--seed", std::to_string(spec.seed + i)};
        if (i == 0) {
            args.insert(args.end(), {"--create", spec.rule, "--room-file", roomFile});
        } else {
            args.insert(args.end(), {"--join-file", roomFile});
        }
        args.insert(args.end(), spec.extraArgs[i].begin(), spec.extraArgs[i].end());
        runs[i].eventsPath = dir_ + "/c" + n + ".events";
        runs[i].logPath = dir_ + "/c" + n + ".log";
        pids[i] = spawnClient(args, dir_ + "/c" + n + ".out");
        // Seated once its journal names the room; a client that ends before is reaped below.
        while (spec.seatInOrder && i < 3 && pids[i] > 0 && std::chrono::steady_clock::now() < deadline &&
               !namesTheRoom(runs[i].eventsPath) && !hasExited(pids[i]))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int left = 4;
    while (left > 0) {
        for (int i = 0; i < 4; ++i) {
            if (pids[i] <= 0) continue;
            int status = 0;
            if (waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                runs[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pids[i] = 0;
                --left;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            for (int i = 0; i < 4; ++i) {
                if (pids[i] <= 0) continue;
                kill(pids[i], SIGKILL);
                waitpid(pids[i], nullptr, 0);
                runs[i].timedOut = true;
                pids[i] = 0;
            }
            break;
        }
        if (progress) progress();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int i = 0; i < 4; ++i) runs[i].summaryJson = readWholeFile(dir_ + "/c" + std::to_string(i + 1) + ".json");
    return runs;
}
