/*
 * Waits with poll() against a fixed deadline, so interruptions do not lengthen the total wait.
 */
#include "net/SocketReadyWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

SocketReadiness waitForSocketReady(int fd, int timeoutMs) {
    if (fd < 0) return SocketReadiness::Error;
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (true) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        // Recomputed each round: a signal 500 ms into a 2,000 ms wait leaves about 1,500. A passed
        // deadline gives 0, which still polls once.
        const int left = static_cast<int>(
            std::max<long long>(0, duration_cast<milliseconds>(deadline - steady_clock::now()).count()));
        const int rc = poll(&p, 1, left);
        if (rc < 0) {
            if (errno == EINTR) continue;
            return SocketReadiness::Error;
        }
        if (rc == 0) return SocketReadiness::Timeout;
        if (p.revents & POLLNVAL) return SocketReadiness::Error;
        // Error and hang-up land here too, so Ready alone does not prove that the connect
        // succeeded.
        return SocketReadiness::Ready;
    }
}
