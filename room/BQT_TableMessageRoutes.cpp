/*
 * Holds the one process-wide pointer through which the dispatcher finds the table controller.
 */
#include "room/BQT_TableMessageRoutes.h"

namespace {
BQT_TableMessageRoutes* g_current = nullptr;
}

BQT_TableMessageRoutes* BQT_TableMessageRoutes::current() {
    return g_current;
}

void BQT_TableMessageRoutes::setCurrent(BQT_TableMessageRoutes* routes) {
    g_current = routes;
}

BQT_TableMessageRoutes::~BQT_TableMessageRoutes() {
    // The comparison protects a successor: if a new controller registered first, destroying the
    // old one leaves it current.
    if (g_current == this) g_current = nullptr;
}
