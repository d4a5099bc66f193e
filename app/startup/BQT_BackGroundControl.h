#pragma once
// What happens to a private-room table when the application goes to the background and comes
// back: before the first hand the player goes back to the lobby; during a match the room
// connection is closed and reconnected on return; after the match the table is left.

// The table side, built with the table controller and the room connection. Until one is
// installed there is no table.
class BQT_BackGroundTable {
  public:
    virtual ~BQT_BackGroundTable() = default;
    virtual bool hasTableController() const = 0;
    // A hand was dealt in this room.
    virtual bool isMatchStarted() const = 0;
    // Every round was played.
    virtual bool isMatchOver() const = 0;
    virtual bool hasRoomView() const = 0;
    virtual void closeRoomConnection() = 0;
    // The application data's connection-lost flag (blocks touches on the hand).
    virtual void setConnectionLost(bool lost) = 0;
    // The lobby's return reason, then back to the lobby.
    virtual void returnToLobby(int reason) = 0;
    // Stand up and back to the lobby, as the back button does after a match.
    virtual void leaveFinishedMatch() = 0;
    // socketReconnet of the room client.
    virtual void reconnectRoom() = 0;
};

class BQT_BackGroundControl {
  public:
    // The lobby's return reason when the background came before the first hand.
    static constexpr int kReturnBeforeFirstHand = 11;

    static BQT_BackGroundControl* getInstance();
    static void destroyInstance();
    static void installTable(BQT_BackGroundTable* table);

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    bool isLeftFromTable() const { return leftFromTable_; }
    bool isDroppedOnLeave() const { return droppedOnLeave_; }
    bool isMatchNotStarted() const { return matchNotStarted_; }

  private:
    BQT_BackGroundControl() = default;
    bool leftFromTable_ = false;
    bool droppedOnLeave_ = false;
    bool matchNotStarted_ = false;
};
