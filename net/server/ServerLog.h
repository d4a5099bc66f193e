#pragma once
// The one logger of the engine-free server side (the room, plaza and web servers and their
// loops): one line per call on stderr, "<date> <time>.<ms> [<source> <level>] <text>", at or above
// a process-wide level (warn unless set). Never pass passwords, digests, login secrets or
// credentials to it.

#include <string_view>

namespace net::server {

enum class ServerLogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

void setServerLogLevel(ServerLogLevel level);
ServerLogLevel serverLogLevel();
bool serverLogEnabled(ServerLogLevel level);
// "debug", "info", "warn", "error", "off"; false for anything else.
bool parseServerLogLevel(std::string_view text, ServerLogLevel* out);
const char* serverLogLevelName(ServerLogLevel level);

// source names who speaks: "room", "plaza", "web"; serverLog is the loops' own ("net").
void serverLogFrom(const char* source, ServerLogLevel level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void serverLog(ServerLogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace net::server

// The check comes first so that the arguments of a line nobody reads are not even formatted.
#define MJ_SERVER_LOG(source, level, ...)                                           \
    do {                                                                            \
        if (::net::server::serverLogEnabled(level))                                 \
            ::net::server::serverLogFrom(source, level, __VA_ARGS__);               \
    } while (0)
