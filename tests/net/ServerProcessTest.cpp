// What every server's main relies on: the stop signals reach it even when the shell that started
// it in the background ignored SIGINT, a vanished peer does not kill it, and numbers on its
// command line are digits within bounds.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "net/server/DecimalArgument.h"
#include "net/server/StopSignals.h"

namespace net::server {
namespace {

// Waits for the child for at most ten seconds; kills it if it is still there.
int exitCodeOf(pid_t child) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        poll(nullptr, 0, 10);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -2;
}

// The child ignores SIGINT as a shell's background job does, sets up the stop signals, writes
// into a pipe nobody reads, says it is ready and waits; its exit code is the signal it took
// (100 more if the write into the dead pipe failed as it should).
pid_t startWaiter(int readyFd) {
    const pid_t child = fork();
    if (child != 0) return child;
    std::signal(SIGINT, SIG_IGN);
    StopSignals stop;
    int dead[2];
    if (pipe(dead) != 0) _exit(90);
    close(dead[0]);
    const char byte = 1;
    const bool pipeErrorReturned = write(dead[1], &byte, 1) < 0 && errno == EPIPE;
    if (write(readyFd, &byte, 1) != 1) _exit(91);
    const int sig = stop.wait();
    _exit(sig + (pipeErrorReturned ? 100 : 0));
}

TEST(StopSignals, AStopSignalReachesAProcessStartedWithSigintIgnored) {
    for (const int sig : {SIGINT, SIGTERM}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = startWaiter(ready[1]);
        ASSERT_GT(child, 0);
        close(ready[1]);
        char byte = 0;
        pollfd p{ready[0], POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1);
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        ASSERT_EQ(kill(child, sig), 0);
        EXPECT_EQ(exitCodeOf(child), sig + 100) << "signal " << sig;
    }
}

TEST(DecimalArgument, DigitsWithinTheBoundOnly) {
    const struct {
        const char* text;
        unsigned long long max;
        bool ok;
        unsigned long long value;
    } kCases[] = {
        {"0", 10, true, 0},
        {"65535", 65535, true, 65535},
        {"65536", 65535, false, 0},
        {"18446744073709551615", ~0ULL, true, ~0ULL},
        {"18446744073709551616", ~0ULL, false, 0},  // out of range
        {"-1", ~0ULL, false, 0},                    // strtoull would wrap it round
        {"+5", 10, false, 0},
        {" 5", 10, false, 0},
        {"5 ", 10, false, 0},
        {"5x", 10, false, 0},
        {"", 10, false, 0},
        {"0x10", 100, false, 0},
    };
    for (const auto& c : kCases) {
        unsigned long long v = 12345;
        EXPECT_EQ(parseDecimal(c.text, c.max, &v), c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
    }
    std::uint16_t port = 0;
    EXPECT_TRUE(parsePort("7601", &port));
    EXPECT_EQ(port, 7601);
    EXPECT_FALSE(parsePort("70000", &port));
    EXPECT_FALSE(parseDecimal(nullptr, 10, nullptr));
}

}  // namespace
}  // namespace net::server
