/*
 * Writes levelled log lines to stderr behind a process-wide threshold. webLog drops a message
 * below g_level before formatting it, formats into buffers of its own, and takes the mutex only
 * for the write, so lines from several threads do not mix.
 */
#include "server/web/WebLog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server::web {

namespace {

std::atomic<int> g_level{static_cast<int>(LogLevel::Warn)};
std::mutex g_writeMutex;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
        // Off serves as a threshold and not as a level for messages, so it has no name here.
        default:
            return "?";
    }
}

}  // namespace

void setLogLevel(LogLevel level) {
    g_level = static_cast<int>(level);
}

bool logEnabled(LogLevel level) {
    return static_cast<int>(level) >= g_level.load();
}

// Matches the exact lower-case names; on failure *out keeps its value, so a caller's default
// stands.
bool parseLogLevel(std::string_view text, LogLevel* out) {
    static const struct {
        const char* name;
        LogLevel level;
    } kNames[] = {{"debug", LogLevel::Debug},
                  {"info", LogLevel::Info},
                  {"warn", LogLevel::Warn},
                  {"error", LogLevel::Error},
                  {"off", LogLevel::Off}};
    for (const auto& n : kNames) {
        if (text == n.name) {
            *out = n.level;
            return true;
        }
    }
    return false;
}

void webLog(LogLevel level, const char* fmt, ...) {
    if (!logEnabled(level)) return;
    // Longer messages are cut to 1023 bytes, as vsnprintf keeps one byte for the terminator.
    char line[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    // localtime_r fills this call's own tm, where localtime would share one between threads.
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::lock_guard<std::mutex> lock(g_writeMutex);
    std::fprintf(stderr, "%s.%03d [web %s] %s\n", stamp, ms, levelName(level), line);
}

}  // namespace server::web
