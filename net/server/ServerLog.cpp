#include "net/server/ServerLog.h"

#include <cstdarg>
#include <cstdio>

namespace net::server {

namespace {
ServerLogHandler& handler() {
    static ServerLogHandler h;
    return h;
}
}  // namespace

void setServerLogHandler(ServerLogHandler h) {
    handler() = std::move(h);
}

void serverLog(ServerLogLevel level, const char* fmt, ...) {
    const ServerLogHandler& h = handler();
    if (!h && level < ServerLogLevel::Warn) return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (h)
        h(level, line);
    else
        fprintf(stderr, "[net] %s\n", line);
}

}  // namespace net::server
