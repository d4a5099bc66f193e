/*
 * Keeps one process-wide flag in an atomic; relaxed order is enough because no other data is
 * published through it.
 */
#include "net/BQT_MessageHold.h"

#include <atomic>

namespace BQT_MessageHold {

namespace {
std::atomic<bool> g_hold{false};
}

bool isSet() {
    return g_hold.load(std::memory_order_relaxed);
}
void set(bool hold) {
    g_hold.store(hold, std::memory_order_relaxed);
}

}  // namespace BQT_MessageHold
