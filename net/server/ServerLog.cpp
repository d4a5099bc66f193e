/*
 * Writes levelled log lines to stderr. serverLog and serverLogFrom hand their arguments to emit,
 * which drops lines below the current level, formats the rest and passes them to writeLine for the
 * time stamp and output. The level is atomic and a mutex guards the output, so threads may log
 * while another changes the level.
 */
#include "net/server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace net::server {

namespace {

std::atomic<int> g_level{static_cast<int>(ServerLogLevel::Warn)};
std::mutex g_writeMutex;

void writeLine(ServerLogLevel level, const char* source, const char* line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    // Threads get here without holding the lock, so the result goes into a local tm; localtime
    // would share one static result.
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // Taken only now, so threads wait for each other's output but not for formatting.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    std::fprintf(stderr, "%s.%03d [%s %s] %s\n", stamp, ms, source, serverLogLevelName(level), line);
}

void emit(const char* source, ServerLogLevel level, const char* fmt, va_list ap) {
    if (!serverLogEnabled(level)) return;
    char line[1024];
    // Longer messages are cut to 1,023 characters plus the terminator.
    std::vsnprintf(line, sizeof line, fmt, ap);
    writeLine(level, source, line);
}

}  // namespace

void setServerLogLevel(ServerLogLevel level) {
    g_level = static_cast<int>(level);
}

ServerLogLevel serverLogLevel() {
    return static_cast<ServerLogLevel>(g_level.load());
}

bool serverLogEnabled(ServerLogLevel level) {
    // Compares enumerator values, so their order must be the order of severity. Off is ruled out
    // first because it is a setting, not the level of a message.
    return level != ServerLogLevel::Off && static_cast<int>(level) >= g_level.load();
}

bool parseServerLogLevel(std::string_view text, ServerLogLevel* out) {
    static const struct {
        const char* name;
        ServerLogLevel level;
    } kNames[] = {{"debug", ServerLogLevel::Debug},
                  {"info", ServerLogLevel::Info},
                  {"warn", ServerLogLevel::Warn},
                  {"error", ServerLogLevel::Error},
                  {"off", ServerLogLevel::Off}};
    for (const auto& n : kNames) {
        // An exact, case-sensitive match; an unknown word leaves *out as it was.
        if (text == n.name) {
            *out = n.level;
            return true;
        }
    }
    return false;
}

const char* serverLogLevelName(ServerLogLevel level) {
    switch (level) {
        case ServerLogLevel::Debug:
            return "debug";
        case ServerLogLevel::Info:
            return "info";
        case ServerLogLevel::Warn:
            return "warn";
        case ServerLogLevel::Error:
            return "error";
        case ServerLogLevel::Off:
            return "off";
    }
    return "?";
}

void serverLogFrom(const char* source, ServerLogLevel level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emit(source, level, fmt, ap);
    va_end(ap);
}

void serverLog(ServerLogLevel level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emit("net", level, fmt, ap);
    va_end(ap);
}

}  // namespace net::server
