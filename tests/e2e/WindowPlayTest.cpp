// The game as a person plays it: the real window program (mj_play) on an X server of its own
// (Xvfb), driven with real X input (XTest) through the sign-in, the lobby, the create screen and
// a whole hand against the room server's bots; its window's pixels are read back from the X server
// and must show a drawn table. Where to click comes from the window's guide file (a player inside
// it decides, the test performs the clicks); the input itself is the X server's.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/plaza/PlazaServer.h"
#include "server/room/RoomServer.h"
#include "server/store/Store.h"
#include "server/web/WebServer.h"
#include "tests/e2e/XInput.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& args, const std::string& logPath, const std::vector<std::string>& env) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// Ends a child: politely first, then for sure; its exit code, or 128 + the signal.
int finish(pid_t pid, int sig, int graceMs) {
    if (pid <= 0) return -1;
    kill(pid, sig);
    int status = 0;
    for (int i = 0; i < graceMs / 10; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 128 + SIGKILL;
}

class WindowPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/mj-window-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        finish(play_, SIGTERM, 5000);
        x_.close();
        finish(xvfb_, SIGTERM, 3000);
        if (room_) room_->stop();
        if (plaza_) plaza_->stop();
        if (web_) web_->stop();
        if (!std::getenv("MJ_KEEP_E2E")) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        } else {
            printf("kept %s\n", dir_.c_str());
        }
    }

    // An X server on a display nobody uses; false (the reason in *why) when none can start.
    bool startX(std::string* why) {
        const char* xvfb = "/usr/bin/Xvfb";
        if (access(xvfb, X_OK) != 0) {
            *why = "Xvfb is not installed (Debian package xvfb)";
            return false;
        }
        for (int n = 90 + getpid() % 50, tries = 0; tries < 20; ++n, ++tries) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(lock.c_str(), F_OK) == 0 || access(sock.c_str(), F_OK) == 0) continue;
            const std::string name = ":" + std::to_string(n);
            xvfb_ = spawn({xvfb, name, "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset"},
                          dir_ + "/xvfb.log", {});
            if (xvfb_ <= 0) continue;
            // Up once a client can connect (bounded).
            for (int i = 0; i < 500 && !x_.open(); ++i) {
                int status = 0;
                if (waitpid(xvfb_, &status, WNOHANG) == xvfb_) {
                    xvfb_ = -1;
                    break;
                }
                if (x_.connect(name)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (x_.open()) {
                displayName_ = name;
                if (!x_.hasXTest()) {
                    *why = "the X server has no XTest extension";
                    return false;
                }
                return true;
            }
            finish(xvfb_, SIGKILL, 100);
            xvfb_ = -1;
        }
        *why = "Xvfb cannot start on any free display (see xvfb.log)";
        return false;
    }

    void startServers() {
        const std::string store = dir_ + "/store.db";
        std::string error;
        {
            auto db = store::Store::open(store, &error);
            ASSERT_TRUE(db) << error;
        }
        server::web::WebSettings ws;
        ws.port = 0;
        ws.storePath = store;
        ws.fileDir = dir_ + "/files";
        ws.threads = 8;
        ws.storeConnections = 2;
        web_ = server::web::WebServer::start(ws, &error);
        ASSERT_TRUE(web_) << error;
        server::plaza::PlazaServerOptions po;
        po.port = 0;
        po.storePath = store;
        plaza_ = server::plaza::PlazaServer::start(po, &error);
        ASSERT_TRUE(plaza_) << error;
        server::room::RoomServerOptions ro;
        ro.port = 0;
        ro.serverId = 1;
        ro.storePath = store;
        ro.seed = 11;
        ro.bots.enabled = true;
        ro.bots.fillAfter = std::chrono::seconds(2);
        ro.bots.think = std::chrono::milliseconds(150);
        room_ = server::room::RoomServer::start(ro, &error);
        ASSERT_TRUE(room_) << error;
    }


    std::string dir_;
    std::string displayName_;
    XInput x_;
    pid_t xvfb_ = -1;
    pid_t play_ = -1;
    std::unique_ptr<server::web::WebServer> web_;
    std::unique_ptr<server::plaza::PlazaServer> plaza_;
    std::unique_ptr<server::room::RoomServer> room_;
};

TEST_F(WindowPlay, APersonSignsInCreatesARoomAndPlaysAHandAgainstTheBots) {
    std::string why;
    if (!startX(&why)) GTEST_SKIP() << "no X server for the window: " << why;
    startServers();
    if (HasFatalFailure()) return;

    const std::string guidePath = dir_ + "/guide.txt";
    const std::string eventsPath = guidePath + ".events";
    const char* src = std::getenv("MJ_SOURCE_DIR");
    play_ = spawn({MJ_PLAY_BINARY, "--plaza", "127.0.0.1:" + std::to_string(plaza_->port()), "--web",
                   "http://127.0.0.1:" + std::to_string(web_->port()), "--writable", dir_ + "/client", "--res",
                   src ? src : std::filesystem::current_path().string(), "--log", dir_ + "/client.log", "--shots",
                   dir_ + "/shots", "--guide", guidePath, "--time-limit", "200"},
                  dir_ + "/play.out", {"DISPLAY=" + displayName_, "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(play_, 0);

    std::ifstream guide;
    std::ifstream events;
    std::string pending;
    int wx = -1, wy = -1, ww = 0, wh = 0;
    int clicks = 0, plays = 0;
    bool handStarted = false, handEnded = false, tableLooked = false, shotAsked = false;
    std::string shotPath;
    XInput::Look table;
    const auto deadline = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < deadline && !(handEnded && tableLooked && !shotPath.empty())) {
        int status = 0;
        ASSERT_NE(waitpid(play_, &status, WNOHANG), play_) << "the window program ended early; see " << dir_;
        if (!guide.is_open()) guide.open(guidePath);
        if (!events.is_open()) events.open(eventsPath);
        std::string line;
        // Every tap the player inside asks for, in order, as a real click.
        while (guide.is_open() && std::getline(guide, line)) {
            if (guide.eof()) {  // a line still being written: read it again next time
                guide.clear();
                guide.seekg(-static_cast<std::streamoff>(line.size()), std::ios::cur);
                break;
            }
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "window") {
                in >> wx >> wy >> ww >> wh;
            } else if (word == "tap") {
                int n = 0, x = 0, y = 0;
                in >> n >> x >> y;
                x_.click(x, y);
                ++clicks;
            } else if (word == "shot") {
                in >> shotPath;
            }
        }
        guide.clear();
        while (events.is_open() && std::getline(events, line)) {
            if (events.eof()) {
                events.clear();
                events.seekg(-static_cast<std::streamoff>(line.size()), std::ios::cur);
                break;
            }
            if (line.find("hand 1 starts") != std::string::npos) handStarted = true;
            if (line.find("I play ") != std::string::npos) ++plays;
            if (line.find("hand 1 ends") != std::string::npos) handEnded = true;
        }
        events.clear();
        // A few tiles into the hand: the table as the X server shows it, and the window's own
        // screenshot key.
        if (handStarted && plays >= 3 && !tableLooked && ww > 0) {
            table = x_.look(wx, wy, ww, wh, dir_ + "/table.ppm");
            tableLooked = true;
        }
        if (tableLooked && !shotAsked) {
            x_.pressF12();
            shotAsked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(clicks, 5);
    ASSERT_TRUE(handStarted) << "no hand started; see " << dir_;
    EXPECT_GE(plays, 3);
    ASSERT_TRUE(handEnded) << "the hand did not end in time; see " << dir_;
    ASSERT_TRUE(tableLooked);

    // The table is drawn: the window's size, bright and varied, with tile faces, hardly black.
    EXPECT_EQ(ww, 1280);
    EXPECT_EQ(wh, 720);
    EXPECT_GT(table.mean, 30) << "too dark";
    EXPECT_GT(table.stddev, 20) << "too even: nothing drawn";
    EXPECT_GT(table.tileFace, 0.02) << "no tiles to be seen";
    EXPECT_LT(table.black, 0.5);
    printf("table: mean %.1f, stddev %.1f, tile faces %.1f%%, black %.1f%%\n", table.mean, table.stddev,
           100 * table.tileFace, 100 * table.black);

    // F12 wrote the window's own screenshot.
    ASSERT_FALSE(shotPath.empty()) << "no screenshot written";
    struct stat st {};
    ASSERT_EQ(stat(shotPath.c_str(), &st), 0) << shotPath;
    EXPECT_GT(st.st_size, 10000);

    // Closing the window ends the program cleanly.
    EXPECT_EQ(finish(play_, SIGTERM, 10000), 0);
    play_ = -1;

    // The server stored the hand the person played with his three bots.
    room_->sync();
    std::string error;
    auto db = store::Store::open(dir_ + "/store.db", &error);
    ASSERT_TRUE(db) << error;
    auto match = db->findMatch(1);
    ASSERT_TRUE(match) << "no match stored";
    int bots = 0;
    for (const auto& p : match->players) bots += server::room::isBotUser(p.userId) ? 1 : 0;
    EXPECT_EQ(bots, 3);
    auto rounds = db->roundsOfMatch(match->matchId);
    ASSERT_TRUE(rounds);
    ASSERT_GE(rounds->size(), 1u);
    EXPECT_FALSE(rounds->front().aborted);
}

}  // namespace
