#pragma once
// The room server's log lines, through the servers' one logger (net/server/ServerLog.h). Game
// events go out at debug level. Never pass passwords or login secrets to it.

#include "net/server/ServerLog.h"

namespace server::room {
using LogLevel = ::net::server::ServerLogLevel;
}  // namespace server::room

#define ROOM_LOG(level, ...) MJ_SERVER_LOG("room", level, __VA_ARGS__)
#define ROOM_DEBUG(...) ROOM_LOG(::net::server::ServerLogLevel::Debug, __VA_ARGS__)
#define ROOM_INFO(...) ROOM_LOG(::net::server::ServerLogLevel::Info, __VA_ARGS__)
#define ROOM_WARN(...) ROOM_LOG(::net::server::ServerLogLevel::Warn, __VA_ARGS__)
#define ROOM_ERROR(...) ROOM_LOG(::net::server::ServerLogLevel::Error, __VA_ARGS__)
