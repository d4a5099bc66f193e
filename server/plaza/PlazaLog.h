#pragma once
// The plaza server's log lines, through the servers' one logger (net/server/ServerLog.h). Never
// pass passwords, digests or login secrets.

#include "net/server/ServerLog.h"

#define PLAZA_LOG(level, ...) MJ_SERVER_LOG("plaza", level, __VA_ARGS__)
#define PLAZA_DEBUG(...) PLAZA_LOG(::net::server::ServerLogLevel::Debug, __VA_ARGS__)
#define PLAZA_INFO(...) PLAZA_LOG(::net::server::ServerLogLevel::Info, __VA_ARGS__)
#define PLAZA_WARN(...) PLAZA_LOG(::net::server::ServerLogLevel::Warn, __VA_ARGS__)
#define PLAZA_ERROR(...) PLAZA_LOG(::net::server::ServerLogLevel::Error, __VA_ARGS__)
