// The wait after connecting: ready when readable or writable, a timeout when neither.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/SocketReadyWait.h"

namespace {

// A connected pair of local stream sockets, both ends closed by the destructor. A test that closes
// an end itself must set its slot to -1, or the same descriptor number would be closed a second
// time.
struct Pair {
    Pair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~Pair() {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
    // Fills fd[0]'s send buffer so that it is no longer writable.
    void fill() {
        fcntl(fd[0], F_SETFL, fcntl(fd[0], F_GETFL) | O_NONBLOCK);
        char buf[4096] = {};
        // Nobody reads fd[1], so the buffer fills up and send returns -1, which ends the loop;
        // fd[0] then stays unwritable.
        while (::send(fd[0], buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
    }
    int fd[2] = {-1, -1};
};

}  // namespace

TEST(SocketReadyWait, ReadyTimeoutOrError) {
    {
        Pair p;
        EXPECT_EQ(waitForSocketReady(p.fd[0], 1000), SocketReadiness::Ready) << "writable";
    }
    {
        Pair p;
        p.fill();
        EXPECT_EQ(waitForSocketReady(p.fd[0], 50), SocketReadiness::Timeout)
            << "neither readable nor writable";
        ASSERT_EQ(::write(p.fd[1], "x", 1), 1);
        EXPECT_EQ(waitForSocketReady(p.fd[0], 1000), SocketReadiness::Ready) << "readable";
    }
    {
        Pair p;
        p.fill();
        ::close(p.fd[1]);
        // The send buffer was full, so the peer's close is what ends this wait.
        p.fd[1] = -1;
        EXPECT_EQ(waitForSocketReady(p.fd[0], 1000), SocketReadiness::Ready) << "a hang-up counts as ready";
    }
    EXPECT_EQ(waitForSocketReady(-1, 10), SocketReadiness::Error);
    Pair p;
    const int stale = p.fd[0];
    ::close(stale);
    // The variable stale keeps the number of a descriptor that is no longer open.
    p.fd[0] = -1;
    EXPECT_EQ(waitForSocketReady(stale, 10), SocketReadiness::Error) << "closed descriptor";
}
