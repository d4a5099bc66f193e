/*
 * Formats printf-style messages and writes each as one stamped line to stderr, a file, or both.
 * The threshold is an atomic checked before formatting, while the output targets and the tag are
 * shared state behind one mutex. Text is built on the caller's stack before the lock is taken, so
 * the lock covers just the output and lines from several threads do not mix.
 */
#include "engine/Log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace eng {
namespace {

std::mutex g_mutex;
FILE* g_file = nullptr;
bool g_console = true;
std::string g_tag;

// An unset or unrecognised value gives Info, and the match is case-sensitive. It runs once, when
// g_level is initialised.
LogLevel initialLevel() {
    const char* env = std::getenv("MJ_LOG_LEVEL");
    if (!env) return LogLevel::Info;
    if (!strcmp(env, "debug")) return LogLevel::Debug;
    if (!strcmp(env, "warn")) return LogLevel::Warn;
    if (!strcmp(env, "error")) return LogLevel::Error;
    if (!strcmp(env, "off")) return LogLevel::Off;
    return LogLevel::Info;
}

std::atomic<int> g_level{static_cast<int>(initialLevel())};

const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warn: return "W";
        case LogLevel::Error: return "E";
        default: return "?";
    }
}

}  // namespace

void Log::setLevel(LogLevel level) { g_level = static_cast<int>(level); }
LogLevel Log::level() { return static_cast<LogLevel>(g_level.load()); }

bool Log::setFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The old file is closed first, so a failed open returns false and leaves file output off.
    if (g_file) { fclose(g_file); g_file = nullptr; }
    if (path.empty()) return true;
    g_file = fopen(path.c_str(), "a");
    return g_file != nullptr;
}

void Log::setConsole(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_console = on;
}

void Log::setTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tag = tag;
}

void Log::write(LogLevel level, const char* fmt, ...) {
    if (static_cast<int>(level) < g_level.load()) return;
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    // Text beyond 2047 characters is cut off.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    size_t n = strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;

    using namespace std::chrono;
    // Monotonic time, not the time of day; the printed seconds wrap at 100000, so 123456789 ms
    // shows as 23456.789.
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> lock(g_mutex);
    const char* tag = g_tag.empty() ? "" : g_tag.c_str();
    if (g_console)
        fprintf(stderr, "%lld.%03lld %s %s%s%s\n", (long long)(ms / 1000) % 100000, (long long)(ms % 1000),
                levelName(level), tag, g_tag.empty() ? "" : " ", buf);
    if (g_file) {
        fprintf(g_file, "%lld.%03lld %s %s%s%s\n", (long long)(ms / 1000) % 100000, (long long)(ms % 1000),
                levelName(level), tag, g_tag.empty() ? "" : " ", buf);
        // Flushing per line keeps lines already written if the process dies.
        fflush(g_file);
    }
}

}  // namespace eng
