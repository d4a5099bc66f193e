// mj_plaza_server: the reference plaza (login) server.
//
//   mj_plaza_server --store FILE|postgresql://URL [--port 7601] [--host 127.0.0.1] [--no-guests]
//                   [--log-level debug|info|warn|error|off]
//
// It lists the room servers registered in the same store. SIGINT or SIGTERM stops it cleanly.

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "server/plaza/PlazaLog.h"
#include "server/plaza/PlazaServer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mj_plaza_server --store FILE|postgresql://URL [--port N] [--host ADDR] [--no-guests]\n"
                 "                       [--log-level debug|info|warn|error|off]\n");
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
        } else if (arg == "--log-level" && net::server::parseServerLogLevel(value, &level)) {
        } else {
            return usage();
        }
    }
    if (options.storePath.empty()) return usage();

    net::server::setServerLogLevel(level);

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
    PLAZA_INFO("signal %d: stopping", sig);
    server->stop();
    return 0;
}
