/*
 * Keeps the registered host in a non-owning pointer, null until set.
 */
#include "tiles/BQT_TileLayerHost.h"

namespace {
BQT_TileLayerHost* g_current = nullptr;
}

BQT_TileLayerHost* BQT_TileLayerHost::current() {
    return g_current;
}

void BQT_TileLayerHost::setCurrent(BQT_TileLayerHost* host) {
    g_current = host;
}
