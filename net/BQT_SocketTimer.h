#pragma once
// Seconds since a connection last received bytes: reset to 0 by the network thread on every read,
// advanced and read by the table's silence watchdog on the main thread.

#include <atomic>

extern std::atomic<float> g_fSocketTimer;
