#pragma once
// The deep link: a room number handed over by the host. 0.2 seconds after it arrives it joins
// that room from the lobby, starts the login from the first-login screen, or waits (the
// start-pending flag) until the plaza login is done.

#include <string>

#include "engine/Node.h"

// Implemented by the private-room lobby layer (node name "WeChatBQT_LobbyScene").
class MWLobbyTarget {
  public:
    virtual ~MWLobbyTarget() = default;
    virtual void JoinGameTable() = 0;
};

// Implemented by the first-login layer (node name "LB_FirstLoginScene").
class MWLoginTarget {
  public:
    virtual ~MWLoginTarget() = default;
    virtual void SimulationClick() = 0;
};

class MWCallBack : public eng::Node {
  public:
    static constexpr const char* kLobbyName = "WeChatBQT_LobbyScene";
    static constexpr const char* kFirstLoginName = "LB_FirstLoginScene";
    static constexpr float kDispatchDelay = 0.2f;

    static MWCallBack* getInstance();
    static void destroyInstance();

    // A text sets the pending room number (0 when it is not a number) and dispatches it 0.2 s
    // later; null clears the number and the start-pending flag.
    void SetCallBack(const char* text);
    void EnterLobyOrTable();

    int getRoomNumber() const { return roomNumber_; }
    bool isStartPending() const { return startPending_; }
    void setStartPending(bool on) { startPending_ = on; }
    // The player is at a table now: nothing is pending any more.
    void clear() { SetCallBack(nullptr); }

  private:
    MWCallBack() = default;
    int roomNumber_ = 0;
    bool startPending_ = false;
};
