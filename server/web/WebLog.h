#pragma once
// The web service's log: one line per call on stderr with a time stamp and level. Never pass it
// passwords, login secrets, authorisation codes or the header credentials.

#include <string_view>

namespace server::web {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

void setLogLevel(LogLevel level);
bool logEnabled(LogLevel level);
// "debug", "info", "warn", "error", "off"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel* out);

void webLog(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace server::web

#define WEB_LOG(level, ...)                                                              \
    do {                                                                                 \
        if (::server::web::logEnabled(level)) ::server::web::webLog(level, __VA_ARGS__); \
    } while (0)
#define WEB_DEBUG(...) WEB_LOG(::server::web::LogLevel::Debug, __VA_ARGS__)
#define WEB_INFO(...) WEB_LOG(::server::web::LogLevel::Info, __VA_ARGS__)
#define WEB_WARN(...) WEB_LOG(::server::web::LogLevel::Warn, __VA_ARGS__)
#define WEB_ERROR(...) WEB_LOG(::server::web::LogLevel::Error, __VA_ARGS__)
