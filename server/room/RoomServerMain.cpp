// mj_room_server: the reference room (game) server.
//
//   mj_room_server --port 7610 --server-id 1 --store FILE|postgresql://URL [--host 127.0.0.1] [--seed N]
//                  [--log-level debug|info|warn|error|off] [--voice-prefix URL]
//                  [--name TEXT] [--public-host HOST] [--max-per-address N]
//                  [--port-file PATH] [--probe-interval-ms N] [--threads N] [--bots]
//                  [--bot-delay-ms N]
//
// --threads runs N loop threads, each owning its rooms and their connections (default: one per
// core).
// --bots fills the empty chairs of a room waiting for players with bots after --bot-delay-ms
// (default 3000): for development servers (./mj play), never for real play.
// --max-per-address caps the connections one address may hold (default 32, 0: no cap).
// --port-file writes the port listened on (useful with --port 0) once the server accepts.
// --probe-interval-ms sets how often keep-alive probes go out (tests whose clients run on a
// faster clock); the default is 8000.
// --name and --public-host are what the plaza lists for this server (its registry entry in the
// store): the name players see and the host they connect to (default: --host).
// --voice-prefix relays only voice messages whose address starts with URL (the web service's
// file store, say http://127.0.0.1:7680/voice/); without it every address is relayed.
// --seed makes the walls reproducible (tests and demos only). SIGINT or SIGTERM stops the server
// for maintenance: it stops accepting, cuts the running hands short (stored as aborted), tells
// the players their rooms are kept, writes every record still queued and exits 0; started again
// with the same server id and store, it takes the rooms back.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/server/DecimalArgument.h"
#include "net/server/StopSignals.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomServer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mj_room_server --port N --server-id N --store FILE|postgresql://URL [--host ADDR] [--seed N]\n"
                 "                      [--log-level debug|info|warn|error|off] [--voice-prefix URL]\n"
                 "                      [--name TEXT] [--public-host HOST] [--max-per-address N]\n"
                 "                      [--port-file PATH] [--probe-interval-ms N] [--threads N]\n"
                 "                      [--bots] [--bot-delay-ms N]\n");
    return 2;
}

// Written whole under another name, then renamed: a reader never sees half a number.
bool writePortFile(const std::string& path, std::uint16_t port) {
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "w");
    if (!f) return false;
    const bool written = std::fprintf(f, "%u\n", port) > 0;
    if (std::fclose(f) != 0 || !written) return false;
    return std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace server::room;
    RoomServerOptions options;
    options.threads = 0;  // one per core
    bool havePort = false, haveId = false;
    std::string portFile;
    LogLevel level = LogLevel::Info;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bots") {
            options.bots.enabled = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        unsigned long long n = 0;
        if (arg == "--port" && net::server::parseDecimal(value, 65535, &n)) {
            options.port = static_cast<std::uint16_t>(n);
            havePort = true;
        } else if (arg == "--server-id" && net::server::parseDecimal(value, 65535, &n) && n > 0) {
            options.serverId = static_cast<std::uint16_t>(n);
            haveId = true;
        } else if (arg == "--store") {
            options.storePath = value;
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--seed" && net::server::parseDecimal(value, ~0ULL, &n)) {
            options.seed = n;
        } else if (arg == "--voice-prefix") {
            options.voiceAddressPrefix = value;
        } else if (arg == "--name") {
            options.serverName = value;
        } else if (arg == "--public-host") {
            options.publicHost = value;
        } else if (arg == "--max-per-address" && net::server::parseDecimal(value, 1000000, &n)) {
            options.loopLimits.maxPerAddress = static_cast<std::size_t>(n);
        } else if (arg == "--port-file") {
            portFile = value;
        } else if (arg == "--bot-delay-ms" && net::server::parseDecimal(value, 600000, &n)) {
            options.bots.fillAfter = std::chrono::milliseconds(n);
        } else if (arg == "--probe-interval-ms" && net::server::parseDecimal(value, 600000, &n) && n >= 100) {
            options.limits.probeInterval = std::chrono::milliseconds(n);
        } else if (arg == "--threads" && net::server::parseDecimal(value, 64, &n) && n >= 1) {
            options.threads = static_cast<int>(n);
        } else if (arg == "--log-level" && net::server::parseServerLogLevel(value, &level)) {
        } else {
            return usage();
        }
    }
    if (!havePort || !haveId || options.storePath.empty()) return usage();
    net::server::setServerLogLevel(level);
    if (options.bots.enabled) ROOM_WARN("empty chairs get bots (--bots): for development only");
    if (options.seed) ROOM_WARN("walls are reproducible (--seed): for tests and demos only");

    net::server::StopSignals stop;  // before any thread starts

    std::string error;
    auto server = RoomServer::start(options, &error);
    if (!server) {
        ROOM_ERROR("%s", error.c_str());
        return 1;
    }
    if (!portFile.empty() && !writePortFile(portFile, server->port())) {
        ROOM_ERROR("cannot write the port file %s", portFile.c_str());
        server->stop();
        return 1;
    }
    const int sig = stop.wait();
    ROOM_INFO("signal %d: stopping", sig);
    server->stop();
    return 0;
}
