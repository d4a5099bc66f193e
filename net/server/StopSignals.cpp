#include "net/server/StopSignals.h"

#include <pthread.h>

namespace net::server {

StopSignals::StopSignals() {
    // A shell starts background jobs with SIGINT ignored, and an ignored signal never reaches
    // sigwait: the default disposition comes back first (blocked, it never acts).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int StopSignals::wait() {
    int sig = 0;
    while (sigwait(&set_, &sig) != 0) {
    }
    return sig;
}

}  // namespace net::server
