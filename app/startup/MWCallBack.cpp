/*
 * Keeps the room number from the host and, after a short delay, looks for a layer in the running
 * scene that can act on it. The lobby is tried before the login layer, and with neither present
 * the start-pending flag is raised. JoinGameTable and SimulationClick take no arguments; the
 * number stays here for getRoomNumber.
 */
#include "app/startup/MWCallBack.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/Scene.h"

namespace {

MWCallBack* g_callback = nullptr;

int roomNumberOf(const char* text) {
    // strtol reports overflow through errno but does not reset it, so an old ERANGE would turn a
    // good number into 0.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Trailing characters are accepted: "12ab" gives 12, while "ab" gives 0.
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
    return static_cast<int>(v);
}

}  // namespace

MWCallBack* MWCallBack::getInstance() {
    if (!g_callback) g_callback = new MWCallBack;
    return g_callback;
}

void MWCallBack::destroyInstance() {
    if (g_callback) g_callback->release();
    g_callback = nullptr;
}

void MWCallBack::SetCallBack(const char* text) {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!text) {
        roomNumber_ = 0;
        startPending_ = false;
        scheduler->unschedule("MWCallBack", this);
        return;
    }
    roomNumber_ = roomNumberOf(text);
    // Not on the scene graph, so the timer runs on the scheduler directly.
    scheduler->scheduleOnce([this](float) { EnterLobyOrTable(); }, this, kDispatchDelay, "MWCallBack");
}

void MWCallBack::EnterLobyOrTable() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        startPending_ = true;
        return;
    }
    // The name alone is not enough: a node that has it but does not implement the interface falls
    // through to the next case.
    if (auto* lobby = dynamic_cast<MWLobbyTarget*>(scene->getChildByName(kLobbyName))) {
        lobby->JoinGameTable();
        return;
    }
    if (auto* login = dynamic_cast<MWLoginTarget*>(scene->getChildByName(kFirstLoginName))) {
        login->SimulationClick();
        return;
    }
    startPending_ = true;
}
