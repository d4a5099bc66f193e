/*
 * Sets up a store with four users, starts the web service, the plaza and a room server on it, and
 * drives four client processes through whole matches. The store comes first because the servers
 * open it by path, and the web service must be up before the voice address can be given out. The
 * room server runs either in this process or as a child, whose port is learnt from a file it
 * writes. Clients and harness meet only through files in one folder: passwords, the room number,
 * journals and summaries. Every child that is started is reaped here, and its exit is folded into
 * one number.
 */
#include "tools/matchrun/MatchHarness.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/room/Deals.h"
#include "server/store/Store.h"

extern char** environ;

namespace {

// Starts one client and returns its pid at once, or -1 when it could not be spawned. The argv
// pointers borrow the strings in args, which therefore must stay unchanged until posix_spawn
// returns.
pid_t spawnClient(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The file actions run in the order they were added: stdout is opened on the file first, then
    // stderr is made a copy of it, so both share one file and one write position.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The given walls first, then a seeded shuffle.
class FirstThenSeeded final : public server::game::DealSource {
public:
    FirstThenSeeded(std::vector<server::game::Deal> first, std::unique_ptr<server::game::DealSource> then)
        : first_(std::move(first)), then_(std::move(then)) {}
    std::optional<server::game::Deal> nextDeal(bool honours) override {
        // The given walls are handed out as they are, whatever honours says; that flag only
        // reaches the source that takes over once they are used up.
        if (next_ < first_.size()) return first_[next_++];
        return then_->nextDeal(honours);
    }

private:
    std::vector<server::game::Deal> first_;
    size_t next_ = 0;
    std::unique_ptr<server::game::DealSource> then_;
};

// Long enough for any run of the harness.
constexpr std::int64_t kSecretSeconds = 24 * 3600;

}  // namespace

// Replaces the file at path and returns true only when the whole text was written and closed.
// Removing the old file matters: opening an existing one would keep its old mode, since 0600
// applies only on creation.
bool writeOwnerOnly(const std::string& path, const std::string& text) {
    // A fresh file made owner-only by open itself: never readable by others, not even briefly.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // O_EXCL makes open fail if something has taken the name since the unlink, so the text never
    // lands in a file made by someone else.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take only part of the text: if 4 of 10 bytes went out, done is 4 and the next
    // round offers the remaining 6.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The result of close counts too, because some file systems report a failed write only there.
    return close(fd) == 0;
}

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
    // mkdtemp writes the chosen name over the X's, so tmpl has to be a writable array and not a
    // pointer to a literal.
    dir_ = mkdtemp(tmpl);
    // Only the presence of the variable counts; even an empty value keeps the folder.
    keep_ = getenv("MJ_KEEP_E2E") != nullptr;
}

// The servers stop before the folder goes, because they work on files inside it.
MatchHarness::~MatchHarness() {
    stopServer();
    if (!keep_) std::filesystem::remove_all(dir_);
}

// Can be called again, or after a start that failed halfway: each part is checked before it is
// stopped and cleared afterwards. The child process is ended and reaped first. processPort_ is
// left alone.
void MatchHarness::stopServer() {
    if (serverPid_ > 0) signalServer(SIGTERM);
    if (plaza_) plaza_->stop();
    plaza_.reset();
    if (web_) web_->stop();
    web_.reset();
    if (server_) server_->stop();
    server_.reset();
}

std::string MatchHarness::voiceUrl() const {
    return web_ && withVoiceStore_ ? "http://127.0.0.1:" + std::to_string(web_->port()) + "/voice" : "";
}

// For a child server this is the last port it reported. It outlives the process, so a test can
// still ask for it between a kill and a restart.
uint16_t MatchHarness::port() const {
    return server_ ? server_->port() : processPort_;
}

// Creates the users and their password files, then starts the web service and the plaza. It runs
// once per harness start; a restarted server process skips it and finds the store as it was left.
bool MatchHarness::prepareStore(std::string* error) {
    {
        // Only the harness's own file is deleted. A store given through useStore may be shared
        // with other harnesses, so it is kept, and the users must then have ids not yet taken.
        if (storeAddress_.empty()) std::filesystem::remove(storePath());
        auto db = store::Store::open(storePath(), error);
        if (!db) return false;
        for (uint32_t i = 0; i < 4; ++i) {
            store::UserRecord u;
            u.userId = firstUser_ + i;
            // Game ids move along with the user ids, so harnesses on one store do not clash:
            // firstUser_ 1001 gives 500001 to 500004, and 1005 gives 500005 to 500008.
            u.gameId = 500001 + (firstUser_ - kFirstUser) + i;
            u.nickname = "玩家" + std::to_string(i + 1);
            u.gender = static_cast<uint8_t>(i % 2 ? 2 : 1);
            u.roomCards = i == 0 ? kCreatorCards : 0;
            if (db->createUser(u, "secret-" + std::to_string(u.userId), 100) != store::StoreResult::Ok) {
                *error = "cannot create users";
                return false;
            }
            // Each player has signed in with WeChat before: the login secret he keeps is what his
            // client logs on with (to the plaza, the room server and the web service).
            auto secret = db->issueLoginSecret(u.userId, kSecretSeconds);
            if (!secret) {
                *error = "cannot issue the login secrets: " + secret.error();
                return false;
            }
            const std::string pwFile = dir_ + "/pw" + std::to_string(i + 1);
            if (!writeOwnerOnly(pwFile, *secret + "\n")) {
                *error = "cannot write the password files";
                return false;
            }
        }
    }
    server::web::WebSettings w;
    // Port 0 lets the system pick a free port, so harnesses can run side by side; the real number
    // is read back through port().
    w.port = 0;
    w.storePath = storePath();
    w.fileDir = dir_ + "/files";
    // A kept-alive connection holds its thread: enough for the four clients' connections.
    w.threads = 32;
    w.storeConnections = 4;
    web_ = server::web::WebServer::start(w, error);
    if (!web_) return false;
    server::plaza::PlazaServerOptions p;
    p.port = 0;
    p.storePath = storePath();
    // Voice chat at the tables is the plaza's switch.
    p.switches.voiceChat = withVoiceStore_;
    plaza_ = server::plaza::PlazaServer::start(p, error);
    return plaza_ != nullptr;
}

bool MatchHarness::startServer(std::string* error, uint64_t seed,
                               std::vector<server::game::Deal> firstDeals) {
    if (!prepareStore(error)) return false;
    server::room::RoomServerOptions o;
    o.host = "127.0.0.1";
    // voiceUrl needs the running web service for its port, which is why prepareStore has to come
    // before this.
    if (withVoiceStore_) o.voiceAddressPrefix = voiceUrl() + "/";
    o.port = 0;
    o.serverId = 1;
    o.storePath = storePath();
    o.seed = seed;
    if (!firstDeals.empty()) {
        auto seeded = server::room::seededDeals(seed);
        // The walls sit behind a shared pointer so that every copy of the function sees the same
        // list; once the first call has emptied it, later calls get seeded walls alone.
        auto first = std::make_shared<std::vector<server::game::Deal>>(std::move(firstDeals));
        o.deals = [seeded, first]() -> std::unique_ptr<server::game::DealSource> {
            auto source = std::make_unique<FirstThenSeeded>(std::move(*first), seeded());
            first->clear();  // the first room only
            return source;
        };
    }
    // The clients run faster than the wall clock: probe often enough for their watchdog.
    o.limits.probeInterval = std::chrono::milliseconds(1000);
    // Runs last, so the test's changes win over the settings made above.
    if (configure_) configure_(o);
    server_ = server::room::RoomServer::start(o, error);
    return server_ != nullptr;
}

bool MatchHarness::startServerProcess(std::string* error, uint64_t seed) {
    return prepareStore(error) && spawnServer(error, seed, 0);
}

// Reuses processPort_, so clients that knew the old address can reach the new process, and leaves
// the store untouched.
bool MatchHarness::restartServerProcess(std::string* error, uint64_t seed) {
    if (serverPid_ > 0) {
        *error = "the server process still runs";
        return false;
    }
    return spawnServer(error, seed, processPort_);
}

bool MatchHarness::spawnServer(std::string* error, uint64_t seed, uint16_t port) {
    const std::string portFile = dir_ + "/server.port";
    // A port file left by the previous process would be read at once and taken as a sign that the
    // new one is up.
    std::filesystem::remove(portFile);
    // The clients run faster than the wall clock: probes often enough for their watchdog.
    std::vector<std::string> args = {MJ_ROOM_SERVER_BINARY, "--port", std::to_string(port), "--server-id", "1",
                                     "--store", storePath(), "--seed", std::to_string(seed),
                                     "--port-file", portFile, "--probe-interval-ms", "1000"};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Appends, so the log of a killed server survives the restart and both runs can be read in one
    // file.
    posix_spawn_file_actions_addopen(&fa, 1, serverLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        *error = std::string("cannot start the room server: ") + strerror(rc);
        return false;
    }
    // Set before the wait, because signalServer works on serverPid_ and is needed below if the
    // server never comes up.
    serverPid_ = pid;
    // Up once it writes the port it listens on (bounded: a server that does not come up ends).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        unsigned long n = 0;
        std::ifstream f(portFile);
        // A file that is missing or still empty fails the read, and the loop tries again 2 ms
        // later.
        if (f >> n && n > 0 && n <= 65535) {
            processPort_ = static_cast<uint16_t>(n);
            return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has already reaped the child, so its pid must be forgotten: the system may
            // give the number to another process.
            serverPid_ = -1;
            *error = "the room server ended at start; see " + serverLogPath();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Kills, reaps and clears serverPid_, so a later start is not refused because of this one.
    signalServer(SIGKILL);
    *error = "the room server did not come up; see " + serverLogPath();
    return false;
}

int MatchHarness::signalServer(int sig) {
    if (serverPid_ <= 0) return -1;
    kill(serverPid_, sig);
    int status = 0;
    // A signal caught by this process can interrupt the wait; without the retry, status would be
    // read before it was filled.
    while (waitpid(serverPid_, &status, 0) < 0 && errno == EINTR) {
    }
    serverPid_ = -1;
    // A normal exit gives its own code and a death by signal 128 plus its number: SIGKILL, 9,
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Needs the plaza and the web service running, as it reads their ports. One loop starts the
// clients in turn, collects those that ended and watches the deadline; the summaries are read only
// after it. A client that never started or was killed at the deadline keeps exit code -1.
std::array<ClientRun, 4> MatchHarness::play(const MatchSpec& spec, const std::function<void()>& progress) {
    std::array<ClientRun, 4> runs;
    std::array<pid_t, 4> pids{};
    const std::string plaza = "127.0.0.1:" + std::to_string(plaza_->port());
    const std::string web = "http://127.0.0.1:" + std::to_string(web_->port());
    const std::string roomFile = dir_ + "/room.txt";
    auto start = [&](int i) {
        const std::string n = std::to_string(i + 1);
        std::vector<std::string> args = {MJ_CLIENT_BINARY,
                                         "--name", "c" + n,
                                         "--user-id", std::to_string(firstUser_ + i),
                                         "--password-file", dir_ + "/pw" + n,
                                         "--plaza", plaza,
                                         "--web", web,
                                         "--writable", dir_ + "/w" + n,
                                         "--log", dir_ + "/c" + n + ".log",
                                         "--events", dir_ + "/c" + n + ".events",
                                         "--summary", dir_ + "/c" + n + ".json",
                                         "--speed", std::to_string(spec.speed),
                                         "--time-limit", std::to_string(spec.timeLimit),
                                         "--seed", std::to_string(spec.seed + i),
                                         "--matches", std::to_string(spec.matches)};
        if (i == 0) {
            args.insert(args.end(), {"--create", spec.rule, "--room-file", roomFile});
        } else if (i == spec.deepLinkJoiner) {
            // Started once the room exists (the joiners come one after another).
            args.insert(args.end(), {"--room", readWholeFile(roomFile).substr(0, 6)});
        } else {
            args.insert(args.end(), {"--join-file", roomFile});
        }
        if (!spec.servers[i].empty()) args.insert(args.end(), {"--servers", spec.servers[i]});
        if (withVoiceStore_) args.insert(args.end(), {"--voice", "--voice-url", voiceUrl()});
        args.insert(args.end(), spec.extraArgs[i].begin(), spec.extraArgs[i].end());
        runs[i].eventsPath = dir_ + "/c" + n + ".events";
        runs[i].logPath = dir_ + "/c" + n + ".log";
        pids[i] = spawnClient(args, dir_ + "/c" + n + ".out");
    };
    // Seated at the table: its journal names the room (the table record comes after the seat).
    auto seated = [&](int i) {
        // The newline put in front lets a "room " line match even as the first line of the
        // journal, while the same word inside a line does not.
        return ("\n" + readWholeFile(runs[i].eventsPath)).find("\nroom ") != std::string::npos;
    };
    // The joiners come one after another, so client k always sits at chair k and plays with seed
    // + k: the chairs, and with them the whole match, do not depend on who connects first.
    std::filesystem::remove(roomFile);
    for (int k = 2; k <= spec.matches; ++k) std::filesystem::remove(roomFile + "." + std::to_string(k));
    // The clients get timeLimit themselves; the extra 30 seconds let them end on their own first.
    // The default of 300 gives 330.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(spec.timeLimit + 30);
    int started = 0;
    int left = 0;
    while (started < 4 || left > 0) {
        if (started < 4 && (started == 0 || seated(started - 1))) {
            start(started);
            ++started;
            ++left;
        }
        for (int i = 0; i < 4; ++i) {
            if (pids[i] <= 0) continue;
            int status = 0;
            if (waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                runs[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pids[i] = 0;
                --left;
                // Counts the rest as started so that no more are launched; those already running
                // are still waited for through left.
                if (started < 4) started = 4;  // a client that gave up before the others came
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
    for (int i = 0; i < 4; ++i) {
        const std::string base = dir_ + "/c" + std::to_string(i + 1) + ".json";
        // The first match has the plain name and later ones a number: c1.json, then c1.json.2. A
        // missing file adds "", so entry k - 1 is match k whatever was written.
        for (int k = 1; k <= spec.matches; ++k)
            runs[i].summaries.push_back(readWholeFile(k == 1 ? base : base + "." + std::to_string(k)));
        runs[i].summaryJson = runs[i].summaries.front();
    }
    return runs;
}
