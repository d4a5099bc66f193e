// mj_web_server: the reference web service.
//
//   mj_web_server --port 7680 --store FILE|postgresql://URL [--host 127.0.0.1] [--config FILE] [--files DIR]
//                 [--log-level debug|info|warn|error|off]
//
// --config reads a settings file (WebSettings.h, README.md): the header credentials and the keys
// belong there, never on the command line. SIGINT or SIGTERM stops the server cleanly: the
// requests being answered finish, then the store is closed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/server/DecimalArgument.h"
#include "net/server/StopSignals.h"
#include "server/web/WebLog.h"
#include "server/web/WebServer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mj_web_server --port N --store FILE|postgresql://URL [--host ADDR] [--config FILE] [--files DIR]\n"
                 "                     [--log-level debug|info|warn|error|off]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace server::web;
    WebSettings settings;
    LogLevel level = LogLevel::Info;
    std::string configPath, host, files, storePath;
    bool havePort = false;
    std::uint16_t port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--port" && net::server::parsePort(value, &port))
            havePort = true;
        else if (arg == "--store")
            storePath = value;
        else if (arg == "--host")
            host = value;
        else if (arg == "--config")
            configPath = value;
        else if (arg == "--files")
            files = value;
        else if (arg == "--log-level" && net::server::parseServerLogLevel(value, &level)) {
        } else {
            return usage();
        }
    }
    net::server::setServerLogLevel(level);
    if (!configPath.empty()) {
        std::string error;
        if (!loadSettings(configPath, &settings, &error)) {
            WEB_ERROR("%s", error.c_str());
            return 2;
        }
    }
    // The command line wins over the file.
    if (havePort) settings.port = port;
    if (!storePath.empty()) settings.storePath = storePath;
    if (!host.empty()) settings.host = host;
    if (!files.empty()) settings.fileDir = files;
    if (settings.storePath.empty()) return usage();

    net::server::StopSignals stop;  // before any thread starts

    std::string error;
    auto server = WebServer::start(settings, &error);
    if (!server) {
        WEB_ERROR("%s", error.c_str());
        return 1;
    }
    const int sig = stop.wait();
    WEB_INFO("signal %d: stopping", sig);
    server->stop();
    return 0;
}
