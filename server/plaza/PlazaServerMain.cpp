// mj_plaza_server: the reference plaza (login) server.
//
//   mj_plaza_server --store FILE|postgresql://URL [--port 7601] [--host 127.0.0.1] [--no-guests]
//                   [--log-level debug|info|warn|error]
//
// It lists the room servers registered in the same store. SIGINT or SIGTERM stops it cleanly.

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "net/server/ServerLog.h"
#include "server/plaza/PlazaServer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mj_plaza_server --store FILE|postgresql://URL [--port N] [--host ADDR] [--no-guests]\n"
                 "                       [--log-level debug|info|warn|error]\n");
    return 2;
}

bool parsePort(const char* text, std::uint16_t* out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v > 65535) return false;
    *out = static_cast<std::uint16_t>(v);
    return true;
}

bool parseLevel(const std::string& text, net::server::ServerLogLevel* out) {
    using L = net::server::ServerLogLevel;
    if (text == "debug")
        *out = L::Debug;
    else if (text == "info")
        *out = L::Info;
    else if (text == "warn")
        *out = L::Warn;
    else if (text == "error")
        *out = L::Error;
    else
        return false;
    return true;
}

const char* levelName(net::server::ServerLogLevel level) {
    static const char* kNames[] = {"debug", "info", "warn", "error"};
    return kNames[static_cast<int>(level) & 3];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace server::plaza;
    PlazaServerOptions options;
    net::server::ServerLogLevel level = net::server::ServerLogLevel::Info;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-guests") {
            options.guests = false;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--port" && parsePort(value, &options.port)) {
        } else if (arg == "--store") {
            options.storePath = value;
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--log-level" && parseLevel(value, &level)) {
        } else {
            return usage();
        }
    }
    if (options.storePath.empty()) return usage();

    static std::mutex writeMutex;
    net::server::setServerLogHandler([level](net::server::ServerLogLevel l, const char* line) {
        if (l < level) return;
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::lock_guard<std::mutex> lock(writeMutex);
        std::fprintf(stderr, "%s [%s] %s\n", stamp, levelName(l), line);
    });

    // The signals are taken by sigwait below, never by a handler on another thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto server = PlazaServer::start(options, &error);
    if (!server) {
        std::fprintf(stderr, "mj_plaza_server: %s\n", error.c_str());
        return 1;
    }
    int sig = 0;
    sigwait(&signals, &sig);
    net::server::serverLog(net::server::ServerLogLevel::Info, "plaza: signal %d: stopping", sig);
    server->stop();
    return 0;
}
