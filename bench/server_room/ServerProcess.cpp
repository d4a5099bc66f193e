/*
 * Forks a child that runs the room server and talks to it over two pipes: the child sends its port
 * back on one and waits on the other until the parent closes it. The constructor blocks until the
 * port arrives; stop() closes the stop pipe and reaps the child. The memory and CPU readers parse
 * the child's /proc files through pid_, so they have to be called before stop() resets it.
 */
#include "bench/server_room/ServerProcess.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/room/RoomLog.h"
#include "server/room/RoomServer.h"

namespace bench_room {

namespace {

[[noreturn]] void serve(const std::string& storePath, int cores, int portFd, int stopFd,
                        const std::function<void(server::room::RoomServerOptions&)>& tune) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
    // Pid 0 means the calling process. The mask is set before the server starts because new
    // threads inherit it.
    sched_setaffinity(0, sizeof set, &set);
    net::server::setServerLogLevel(net::server::ServerLogLevel::Warn);
    server::room::RoomServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.serverId = 1;
    o.storePath = storePath;
    o.seed = 12345;
    if (tune) tune(o);
    std::string error;
    auto server = server::room::RoomServer::start(o, &error);
    // Port 0 reports a failed start: the parent's ok() tests for a non-zero port.
    std::uint16_t port = server ? server->port() : 0;
    if (!server) std::fprintf(stderr, "server: %s\n", error.c_str());
    [[maybe_unused]] ssize_t w = ::write(portFd, &port, sizeof port);
    ::close(portFd);
    char byte;
    // EOF can arrive only because the child closed its own copy of the write end after the fork.
    [[maybe_unused]] ssize_t r = ::read(stopFd, &byte, 1);  // EOF or a byte: stop
    if (server) server->stop();
    _exit(0);
}

}  // namespace

void loadRunOptions(server::room::RoomServerOptions& o) {
    // Bots play as fast as the rules allow, far above what a person sends: no flood limit here.
    o.limits.floodRate = 1e9;
    o.limits.floodBurst = 1e9;
    o.loopLimits.maxConnections = 20000;
    o.loopLimits.maxPerAddress = 0;  // every bot comes from loopback
    o.limits.logon.checkingPerAddress = 1 << 30;
    o.passwordQueue = 1 << 20;  // every bot logs on at once
}

ServerProcess::ServerProcess(const std::string& storePath, int cores,
                             const std::function<void(server::room::RoomServerOptions&)>& tune) {
    int portPipe[2], stopPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(portPipe[0]);
        ::close(stopPipe[1]);
        serve(storePath, cores, portPipe[1], stopPipe[0], tune);
    }
    ::close(portPipe[1]);
    ::close(stopPipe[0]);
    stopFd_ = stopPipe[1];
    std::uint16_t port = 0;
    // If the child dies before reporting, read returns 0 at EOF and port_ stays 0.
    if (::read(portPipe[0], &port, sizeof port) == static_cast<ssize_t>(sizeof port)) port_ = port;
    ::close(portPipe[0]);
}

ServerProcess::~ServerProcess() {
    stop();
}

void ServerProcess::stop() {
    // Lets the destructor run after an explicit stop(), and covers a pipe or fork that failed.
    if (pid_ <= 0) return;
    ::close(stopFd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

long ServerProcess::statusField(const char* name) const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    const size_t len = std::strlen(name);
    while (std::getline(f, line)) {
        // The colon makes the whole name match: for "VmRSS:  5120 kB" strtol skips the blanks,
        // stops at the unit and gives 5120.
        if (line.compare(0, len, name) == 0 && line.size() > len && line[len] == ':')
            return std::strtol(line.c_str() + len + 1, nullptr, 10);
    }
    return -1;
}

long ServerProcess::rssKb() const {
    return statusField("VmRSS");
}
long ServerProcess::peakRssKb() const {
    return statusField("VmHWM");
}

ServerProcess::CpuTimes ServerProcess::cpuTimes() const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The process name may itself contain blanks or ')', so fields are counted from the last ')'.
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields after the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return {static_cast<double>(utime) / tick, static_cast<double>(stime) / tick};
}

}  // namespace bench_room
