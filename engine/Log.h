#pragma once
// The one logger: levels, printf-style formats, stderr and optionally a file.
// Never pass passwords, login secrets or other credentials to it.

#include <string>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

class Log {
public:
    static void setLevel(LogLevel level);
    static LogLevel level();
    // Also append every line to this file (empty path: stop writing to a file).
    static bool setFile(const std::string& path);
    // Silences stderr (the file, when set, still gets the lines).
    static void setConsole(bool on);
    // A short tag printed in front of every line (a process or client name).
    static void setTag(const std::string& tag);
    static void write(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace eng

#define ENG_LOGD(...) ::eng::Log::write(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_LOGI(...) ::eng::Log::write(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_LOGW(...) ::eng::Log::write(::eng::LogLevel::Warn, __VA_ARGS__)
#define ENG_LOGE(...) ::eng::Log::write(::eng::LogLevel::Error, __VA_ARGS__)
// The engine log of the client code ("log" lines of the client are informational).
#define ENG_LOG(...) ENG_LOGI(__VA_ARGS__)
