/*
 * Picks the maker of a table's tile object: the factory kept in a function-local static, or, while
 * that is empty, the tile layer's adapter.
 */
#include "table/BQT_NetwrokProcessCenterTiles.h"

#include <utility>

namespace {
BQT_TableTiles::Factory& factory() {
    static BQT_TableTiles::Factory f;
    return f;
}
}  // namespace

// The tile layer's own adapter (BQT_NetwrokProcessCenterTileLayer.cpp).
std::unique_ptr<BQT_TableTiles> makeSparrowCardLayerTiles();

std::unique_ptr<BQT_TableTiles> BQT_TableTiles::create() {
    return factory() ? factory()() : makeSparrowCardLayerTiles();
}

void BQT_TableTiles::setFactory(Factory f) {
    factory() = std::move(f);
}
