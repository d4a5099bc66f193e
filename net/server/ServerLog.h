#pragma once
// The minimal logger of the engine-free server side. A server routes the lines to its own log
// with setServerLogHandler; without a handler, warnings and errors go to stderr.

#include <functional>

namespace net::server {

enum class ServerLogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

using ServerLogHandler = std::function<void(ServerLogLevel level, const char* line)>;

// Replaces the handler (an empty function restores the stderr default). Not for use while a
// loop is running on another thread.
void setServerLogHandler(ServerLogHandler handler);

void serverLog(ServerLogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace net::server
