#pragma once
// Where the runner stands instead of the private-room lobby: entering it the first time
// starts the way to the room (create or join); the table pops back to it when it is left.

#include <functional>

#include "engine/Node.h"
#include "engine/Scene.h"

class ClientLobby : public eng::Node {
public:
    static constexpr const char* kName = "WeChatBQT_LobbyScene";

    // `start` runs on the first enter (it may return false to try again a second later).
    static eng::Scene* createScene(std::function<bool()> start);
    // Back from a table: runs `start` again (every second until it returns true), as a player
    // who taps create or join once more.
    void restart(std::function<bool()> start);
    ~ClientLobby() override;
    void onEnter() override;
    int timesEntered() const { return entered_; }
    static ClientLobby* current();

private:
    void scheduleStart();
    std::function<bool()> start_;
    int entered_ = 0;
    bool started_ = false;
};
