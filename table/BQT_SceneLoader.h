#pragma once
// The scene between the lobby and the table: it shows the table background, connects to
// the chosen room server and, when asked, opens the table scene, asks for another table
// or goes back to the lobby. Connection failures end in a one-button alert.

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Scene.h"

class GameServerInfo;

// What the loader does on its first frame.
enum _SceneName {
    SCENE_CONNECT = 1,          // connect to the chosen server
    SCENE_TABLE = 2,            // fade to the table scene
    SCENE_CHANGE_TABLE = 4,     // ask for a new table
    SCENE_WECHAT_CREATE = 5,    // private room: connect (creating)
    SCENE_WECHAT_JOIN = 6,      // private room: connect (joining or rejoining)
    SCENE_POP_TO_LOBBY = 7,     // back to the lobby
};

class BQT_SceneLoader : public eng::Scene {
public:
    static constexpr int kTag = 2015;
    static constexpr int kConnectTimeOutSeconds = 20;

    static BQT_SceneLoader* create(int action);
    ~BQT_SceneLoader() override;

    // Opens loaders for the private-room game control and for the alert's lobby action.
    static void installOpeners();
    // Makes a loader for `server`, starts its time-out and pushes it over the running scene.
    static void pushForServer(GameServerInfo* server, int action);

    void setRoomServer(GameServerInfo* server);
    GameServerInfo* getRoomServer() const { return server_; }
    void requestTable();
    void OpenTimeOutSchedule();
    void setSceneName(int action) { action_ = action; }
    int getSceneName() const { return action_; }
    void setSelectSiteID(uint8_t site) { site_ = site; }
    void RoomChangTable();
    void WeChatPopToLobby();
    int getTimeOutCounter() const { return timeOut_; }

    // --- Event handlers ---
    void onConnectError(eng::EventCustom* e);       // "EVENT_SERVER_CONNECT_ERROR"
    void onServerDropped(eng::EventCustom* e);      // "EVENT_SERVER_DROPPED"
    void onUpdateRoomInfo(eng::EventCustom* e);     // "EVENT_UPDATE_ROOM_INFO"
    void onReconnect(eng::EventCustom* e);          // "EVENT_RECONNECT"
    void onWeChatUpdateRoomInfo(eng::EventCustom* e);  // "EVENT_WECHAT_UPDATE_ROOM_INFO"
    void onWeChatReconnect(eng::EventCustom* e);    // "EVENT_WECHAT_RECONNECT"
    void onWeChatConnectNewRoom(eng::EventCustom* e);  // "EVENT_WECHAT_CONNECT_NEW_ROOM"

    // The host text for a server: its domain, or its address written as a dotted quad.
    static std::string hostOf(const GameServerInfo* server);

private:
    BQT_SceneLoader() = default;
    bool initWithAction(int action);
    void runSceneAction();

    int action_ = 0;
    GameServerInfo* server_ = nullptr;  // not owned: the game control's list keeps it
    std::string alertText_;
    int timeOut_ = 0;
    uint8_t site_ = 0;
    std::vector<eng::EventListenerCustom*> listeners_;
};
