/*
 * Keeps the earliest deadline on top of a heap, so takeDue can stop at the first entry not yet
 * due.
 */
#include "net/server/CloseDeadlines.h"

namespace net::server {

std::vector<ConnId> CloseDeadlines::takeDue(uint64_t nowMs) {
    std::vector<ConnId> due;
    while (!heap_.empty() && heap_.top().due <= nowMs) {
        due.push_back(heap_.top().id);
        heap_.pop();
    }
    return due;
}

int64_t CloseDeadlines::msUntilNext(uint64_t nowMs) const {
    if (heap_.empty()) return -1;
    const uint64_t due = heap_.top().due;
    // Compared before subtracting, because the unsigned difference would wrap for a past deadline.
    return due <= nowMs ? 0 : static_cast<int64_t>(due - nowMs);
}

}  // namespace net::server
