/*
 * Defines the one process-wide counter, atomic because both threads write it.
 */
#include "net/BQT_SocketTimer.h"

std::atomic<float> g_fSocketTimer{0.0f};
