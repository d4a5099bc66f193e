#pragma once
// The room server's log: one line per call on stderr with a time stamp and level. Game events go
// out at debug level. Never pass passwords or login secrets to it.

#include <string_view>

namespace server::room {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

void setLogLevel(LogLevel level);
LogLevel logLevel();
bool logEnabled(LogLevel level);
// "debug", "info", "warn", "error", "off"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel* out);

void roomLog(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Routes the server loop's own log lines into this log.
void routeLoopLog();

}  // namespace server::room

#define ROOM_LOG(level, ...)                                                                \
    do {                                                                                    \
        if (::server::room::logEnabled(level)) ::server::room::roomLog(level, __VA_ARGS__); \
    } while (0)
#define ROOM_DEBUG(...) ROOM_LOG(::server::room::LogLevel::Debug, __VA_ARGS__)
#define ROOM_INFO(...) ROOM_LOG(::server::room::LogLevel::Info, __VA_ARGS__)
#define ROOM_WARN(...) ROOM_LOG(::server::room::LogLevel::Warn, __VA_ARGS__)
