/*
 * Keeps the game tag in one instance made on first use and lets it gate the application events;
 * after destroyInstance the next getInstance starts at tag 0, which forwards nothing.
 */
#include "app/startup/LB_KeyManager.h"

#include "app/startup/BQT_BackGroundControl.h"

namespace {
LB_KeyManager* g_keys = nullptr;
}

LB_KeyManager* LB_KeyManager::getInstance() {
    if (!g_keys) g_keys = new LB_KeyManager;
    return g_keys;
}

void LB_KeyManager::destroyInstance() {
    delete g_keys;
    g_keys = nullptr;
}

void LB_KeyManager::applicationDidEnterBackground() {
    if (forwards()) BQT_BackGroundControl::getInstance()->applicationDidEnterBackground();
}

void LB_KeyManager::applicationWillEnterForeground() {
    if (forwards()) BQT_BackGroundControl::getInstance()->applicationWillEnterForeground();
}
