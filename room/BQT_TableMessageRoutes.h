#pragma once
// What the room-server dispatcher asks of the table controller (BQT_NetwrokProcessCenter), and the
// process-wide "current table controller" it checks first: null while no table exists, and messages
// for the table are then dropped.
//
// Ownership: a record is the dispatcher's for the length of the call (a RefPtr holds it); a receiver
// that keeps it (the table record) holds its own RefPtr. Routes that take a custom event get an event
// built on the stack with the name the message table gives; its user data is the record as an
// eng::Ref* (BQT_recordOf reads it back).

#include <cstdint>
#include <string>

#include "engine/Event.h"
#include "engine/Ref.h"

class BQT_GameStatusFree;
class BQT_GameStatusPlay;
class WeChatBQT_GameStatusEnd;
class WeChatBQT_GameTableUserInfo;
class WeChatBQT_DismissGameInfo;
class WeChatBQT_GameUserProps;

// The record carried by a route's event, or null when there is none or it is of another class.
template <class R>
R* BQT_recordOf(eng::EventCustom* event) {
    return event ? dynamic_cast<R*>(static_cast<eng::Ref*>(event->getUserData())) : nullptr;
}

class BQT_TableMessageRoutes {
  public:
    // The table controller of the table on screen, or null.
    static BQT_TableMessageRoutes* current();
    // The controller registers itself when built and clears the accessor when destroyed.
    static void setCurrent(BQT_TableMessageRoutes* routes);

    // Clears the accessor if it still names this object.
    virtual ~BQT_TableMessageRoutes();

    // --- Scene message (101/101), chosen by the game status of the scene configuration ---
    // "EVENT_GAME_SCENE" with a BQT_GameStatusFree: the idle table.
    virtual void gameSceneOfStatusFree(eng::EventCustom* event) = 0;
    // "EVENT_GAME_PLAY" with a BQT_GameStatusPlay: restore a running hand.
    virtual void gamePlayUnderUserOffLine(eng::EventCustom* event) = 0;
    // Restore the table between two hands.
    virtual void WeChatGameEndScene(const eng::RefPtr<WeChatBQT_GameStatusEnd>& record) = 0;

    // --- The hand (main 100) ---
    virtual void gameStartEvent(eng::EventCustom* event) = 0;  // "EVENT_GAME_START", BQT_GameStartInfo
    virtual void outCardEvent(eng::EventCustom* event) = 0;    // "EVENT_OUT_CARD", BQT_GameOutCard
    virtual void sendCardEvent(eng::EventCustom* event) = 0;   // "EVENT_SEND_CARD", BQT_GameSendCard
    virtual void operateNofifyEvent(
        eng::EventCustom* event) = 0;  // "EVENT_OPERATE_NOTIFY", BQT_GameOperateNotify
    virtual void operateResultEvent(
        eng::EventCustom* event) = 0;  // "EVENT_OPERATE_RESULT", BQT_GameOperateResult
    // "EVENT_GAME_END" with a BQT_GameEndInfo, or with no record unless the game kind is 106.
    virtual void gameEndEvent(eng::EventCustom* event) = 0;

    // --- The private room ---
    // The room's state; the controller keeps it as its table record until the next one.
    virtual void WeChatGameTagUserInfo(const eng::RefPtr<WeChatBQT_GameTableUserInfo>& record) = 0;
    virtual void WeChatGameTimeUpdate() = 0;
    virtual void WeChatOnUserReqDismiss(const eng::RefPtr<WeChatBQT_DismissGameInfo>& record) = 0;
    virtual void WeChatGameUpDataUserRoomCard(const eng::RefPtr<WeChatBQT_GameUserProps>& record) = 0;
    // One call per seat 0-3 for the ready flags (100/110) and the offline flags (100/134).
    virtual void displayUserReady(int chair, bool ready) = 0;
    virtual void displayUserOffline(bool offline, int chair) = 0;
    virtual void displayBaoCiStart() = 0;
    // Set by the game-begun notice (100/116); the controller clears it at game start.
    virtual void setGameBegun(bool begun) = 0;
    // A voice message: the sender's chair and the uploaded file's address.
    virtual void onUserVoiceChat(uint16_t chair, const std::string& address) = 0;

    // --- Game end info (100/113), applied in place by the dispatcher ---
    // The kept table record (no new reference), or null when none has arrived yet.
    virtual WeChatBQT_GameTableUserInfo* getTableUserInfo() = 0;
    // Whether the controller holds a player record for the chair.
    virtual bool hasPlayerRecord(uint16_t chair) const = 0;
    // Writes user id, game id and UTF-8 nickname into the chair's player record.
    virtual void setPlayerIdentity(uint16_t chair, uint32_t userId, uint32_t gameId,
                                   const std::string& nickname) = 0;

    // --- Connection ---
    // The room connection is up again: clear the reconnect-in-progress flag.
    virtual void serverReConnectSuccese() = 0;
};
