/*
 * Creates the record of host reports on first use; after destroyInstance the next one starts all
 * false.
 */
#include "app/host/LB_AndroidManager.h"

namespace {
LB_AndroidManager* g_manager = nullptr;
}

LB_AndroidManager* LB_AndroidManager::getInstance() {
    if (!g_manager) g_manager = new LB_AndroidManager;
    return g_manager;
}

void LB_AndroidManager::destroyInstance() {
    delete g_manager;
    g_manager = nullptr;
}
