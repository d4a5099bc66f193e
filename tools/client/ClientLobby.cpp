/*
 * Holds the runner's lobby node, which calls a start function about once a second until it returns
 * true. Entering schedules these calls as long as no start has succeeded, and restart() swaps the
 * function and begins again.
 */
#include "tools/client/ClientLobby.h"

namespace {
ClientLobby* g_lobby = nullptr;
}

eng::Scene* ClientLobby::createScene(std::function<bool()> start) {
    eng::Scene* scene = eng::Scene::create();
    auto* lobby = new ClientLobby;
    lobby->init();
    lobby->autorelease();
    lobby->setName(kName);
    lobby->start_ = std::move(start);
    scene->addChild(lobby);
    g_lobby = lobby;
    return scene;
}

ClientLobby* ClientLobby::current() { return g_lobby; }

ClientLobby::~ClientLobby() {
    // A newer lobby may already have taken the pointer, and the older one must not clear it.
    if (g_lobby == this) g_lobby = nullptr;
}

void ClientLobby::onEnter() {
    Node::onEnter();
    ++entered_;
    if (!started_) scheduleStart();
}

void ClientLobby::restart(std::function<bool()> start) {
    start_ = std::move(start);
    started_ = false;
    unschedule("start");
    scheduleStart();
}

void ClientLobby::scheduleStart() {
    schedule(
        [this](float) {
            if (started_ || !start_) return;
            if (start_()) {
                started_ = true;
                unschedule("start");
            }
        },
        1.0f, "start");
}
