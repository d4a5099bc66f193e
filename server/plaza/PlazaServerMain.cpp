// mj_plaza_server: the reference plaza (login) server.
//
//   mj_plaza_server --store FILE|postgresql://URL [--port 7601] [--host 127.0.0.1] [--no-guests]
//                   [--log-level debug|info|warn|error|off]
//
// It lists the room servers registered in the same store. SIGINT or SIGTERM stops it cleanly.


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/server/DecimalArgument.h"
#include "net/server/StopSignals.h"
#include "server/plaza/PlazaLog.h"
#include "server/plaza/PlazaServer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mj_plaza_server --store FILE|postgresql://URL [--port N] [--host ADDR] [--no-guests]\n"
                 "                       [--log-level debug|info|warn|error|off]\n");
    // Exit status 2 marks a wrong command line; a server that fails to start ends with 1 instead.
    return 2;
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
        // Every option but --no-guests takes a value, so a last argument without one ends here
        // whatever its name is.
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        // A value that does not parse makes its condition false, so the chain runs on to usage()
        // just as for an unknown option. The empty branches have nothing left to do, since the
        // parser was handed the variable to fill.
        if (arg == "--port" && net::server::parsePort(value, &options.port)) {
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

    // Set before the start, so that messages from starting up already obey the chosen level.
    net::server::setServerLogLevel(level);

    net::server::StopSignals stop;  // before any thread starts

    std::string error;
    auto server = PlazaServer::start(options, &error);
    if (!server) {
        PLAZA_ERROR("%s", error.c_str());
        return 1;
    }
    // The main thread only waits here; the loop and the store worker run on threads of their own
    // until stop().
    const int sig = stop.wait();
    PLAZA_INFO("signal %d: stopping", sig);
    server->stop();
    return 0;
}
