#pragma once
// Runs a private-room match for real: a fresh store with four users, the web service, the plaza
// and the room server on free loopback ports inside this process, and four client runners as
// child processes. Each signs in on its first-login screen, one creates the room on the lobby's
// create screen, three join on the keypad with the number it got (or by a deep link). Collects
// their summaries.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "server/game/Deal.h"
#include "server/plaza/PlazaServer.h"
#include "server/room/RoomServer.h"
#include "server/web/WebServer.h"

struct ClientRun {
    int exitCode = -1;
    std::string summaryJson;               // the first match
    std::vector<std::string> summaries;    // every match, in order
    std::string eventsPath;
    std::string logPath;
    bool timedOut = false;
};

struct MatchSpec {
    std::string rule = "ci=0,hands=4,honour=1,gang=1,cibase=10,zimo=3";  // the create screen's first choice
    uint64_t seed = 7;
    double speed = 6;
    double timeLimit = 300;
    // Per client: the room servers it knows ("id:host:port,...", in the order it tries
    // them, instead of the plaza's list; empty: the plaza's list).
    std::array<std::string, 4> servers;
    // Per client (index 0 creates): extra command-line arguments.
    std::array<std::vector<std::string>, 4> extraArgs;
    // Matches each client plays in one process, a new room each time (back to the lobby between).
    int matches = 1;
    // The joiner (1 to 3) that starts from a deep link to the room instead of typing its number;
    // 0: all type it.
    int deepLinkJoiner = 0;
};

class MatchHarness {
public:
    static constexpr uint32_t kFirstUser = 1001;

    // A fresh temporary folder, removed at the end unless MJ_KEEP_E2E is set; or `dir`, kept.
    explicit MatchHarness(const std::string& dir = "");
    ~MatchHarness();

    // The room cards the harness gives each user: the creator (user 1001) 5, the others none.
    static constexpr int kCreatorCards = 5;

    // Before startServer: the room server relays only voice addresses of the web service's file
    // store, the plaza switches voice chat on, and every client gets the store's address.
    void withVoiceStore() { withVoiceStore_ = true; }
    // Before startServer: the store at this address (an SQLite file or a PostgreSQL database
    // several harnesses share) instead of a fresh file in the folder; the four users get ids
    // from `firstUser` (game ids follow); `configure` adjusts the in-process server's options.
    void useStore(const std::string& address, uint32_t firstUser) {
        storeAddress_ = address;
        firstUser_ = firstUser;
    }
    void configureServer(std::function<void(server::room::RoomServerOptions&)> configure) {
        configure_ = std::move(configure);
    }
    uint32_t firstUser() const { return firstUser_; }
    // The servers on one fresh store: the room server's walls come from `seed`; tests may give
    // the first room's first walls.
    bool startServer(std::string* error, uint64_t seed, std::vector<server::game::Deal> firstDeals = {});
    // The server as a child process of its own (mj_room_server) on a free loopback port, its log
    // in the folder, so that a test can kill it and start it again on the same store and port.
    bool startServerProcess(std::string* error, uint64_t seed);
    // Sends `sig` to the server process and waits for it to end: its exit code, or 128 + the
    // signal that ended it; -1 when no server process runs.
    int signalServer(int sig);
    // Starts the server process again on the port and store it had (its new rooms' walls and the
    // deals of the rooms it takes back come from `seed`).
    bool restartServerProcess(std::string* error, uint64_t seed);
    uint16_t port() const;
    std::string serverLogPath() const { return dir_ + "/server.log"; }
    // Starts the four runners and waits for all of them (bounded by the match's time limit);
    // `progress` runs about every 50 ms while they play.
    std::array<ClientRun, 4> play(const MatchSpec& spec, const std::function<void()>& progress = {});

    const std::string& dir() const { return dir_; }
    std::string storePath() const { return storeAddress_.empty() ? dir_ + "/store.db" : storeAddress_; }
    server::room::RoomServer* server() { return server_.get(); }
    server::plaza::PlazaServer* plaza() { return plaza_.get(); }
    server::web::WebServer* web() { return web_.get(); }
    // "http://127.0.0.1:<port>/voice", the base the voice kit uploads to ("" without the store).
    std::string voiceUrl() const;
    void stopServer();

private:
    // A fresh store with the four users and their password files.
    bool prepareStore(std::string* error);
    bool spawnServer(std::string* error, uint64_t seed, uint16_t port);

    std::string dir_;
    std::string storeAddress_;
    uint32_t firstUser_ = kFirstUser;
    std::function<void(server::room::RoomServerOptions&)> configure_;
    bool keep_ = false;
    std::unique_ptr<server::room::RoomServer> server_;
    std::unique_ptr<server::plaza::PlazaServer> plaza_;
    std::unique_ptr<server::web::WebServer> web_;
    bool withVoiceStore_ = false;
    pid_t serverPid_ = -1;
    uint16_t processPort_ = 0;
};

// Writes a new file that only its owner may read or write (mode 0600 from its creation).
bool writeOwnerOnly(const std::string& path, const std::string& text);
// A file's whole text ("" when missing).
std::string readWholeFile(const std::string& path);
