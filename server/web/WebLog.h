#pragma once
// The web service's log lines, through the servers' one logger (net/server/ServerLog.h). Never
// pass it passwords, login secrets, authorisation codes or the header credentials.

#include "net/server/ServerLog.h"

namespace server::web {
using LogLevel = ::net::server::ServerLogLevel;
}  // namespace server::web

#define WEB_LOG(level, ...) MJ_SERVER_LOG("web", level, __VA_ARGS__)
#define WEB_DEBUG(...) WEB_LOG(::net::server::ServerLogLevel::Debug, __VA_ARGS__)
#define WEB_INFO(...) WEB_LOG(::net::server::ServerLogLevel::Info, __VA_ARGS__)
#define WEB_WARN(...) WEB_LOG(::net::server::ServerLogLevel::Warn, __VA_ARGS__)
#define WEB_ERROR(...) WEB_LOG(::net::server::ServerLogLevel::Error, __VA_ARGS__)
