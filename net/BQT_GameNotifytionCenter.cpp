/*
 * Owns the lazily created notification singleton and sends its events. getInstance() and
 * destroyInstance() share one global pointer, whose single reference is dropped on destroy.
 */
#include "net/BQT_GameNotifytionCenter.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"

namespace {
BQT_GameNotifytionCenter* g_center = nullptr;
}

BQT_GameNotifytionCenter* BQT_GameNotifytionCenter::getInstance() {
    if (!g_center) g_center = createWithNoAutoRelease();
    return g_center;
}

void BQT_GameNotifytionCenter::destroyInstance() {
    if (g_center) g_center->release();
    g_center = nullptr;
}

void BQT_GameNotifytionCenter::postNotify(const std::string& name, void* userData) {
    // The event lives on the stack, so a listener must not keep its address after returning.
    eng::EventCustom event(name);
    event.setUserData(userData);
    eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}
