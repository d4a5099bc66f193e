#pragma once
// The plaza server's log lines go through the servers' shared logger (net/server/ServerLog.h),
// whose handler the executable installs. Never pass passwords, digests or login secrets.

#include "net/server/ServerLog.h"

#define PLAZA_LOG(level, fmt, ...) ::net::server::serverLog(level, "plaza: " fmt __VA_OPT__(, ) __VA_ARGS__)
#define PLAZA_DEBUG(fmt, ...) PLAZA_LOG(::net::server::ServerLogLevel::Debug, fmt __VA_OPT__(, ) __VA_ARGS__)
#define PLAZA_INFO(fmt, ...) PLAZA_LOG(::net::server::ServerLogLevel::Info, fmt __VA_OPT__(, ) __VA_ARGS__)
#define PLAZA_WARN(fmt, ...) PLAZA_LOG(::net::server::ServerLogLevel::Warn, fmt __VA_OPT__(, ) __VA_ARGS__)
