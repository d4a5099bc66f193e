#pragma once
// The room view: an off-stage node that follows the users of the room for the room
// connection (it is the room request's delegate), sends the create-room or join-room
// request once the local user is known, and takes seated users to the table.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "room/BQT_RoomClientRequestDelegate.h"

class BQT_GameLogonInfo;
class BQT_TableViewLayer;
class GameServerInfo;
class GlobalUserData;

class BQT_RoomViewLayer : public eng::Node, public BQT_RoomClientRequestDelegate {
  public:
    // The room view, or null before the first connection made one.
    static BQT_RoomViewLayer* GetInstance();
    // Makes the instance (the caller owns one reference); the previous one is replaced.
    static BQT_RoomViewLayer* createWithNoAutoRelease();
    static void destroyInstance();
    ~BQT_RoomViewLayer() override;

    void setGameServer(GameServerInfo* server);
    GameServerInfo* getGameServer() const { return server_; }
    BQT_TableViewLayer* getTableView() const { return tableView_; }
    // The user record kept for a user id, or null.
    GlobalUserData* findUser(uint32_t userId) const;
    size_t userCount() const { return users_.size(); }

    // Closes the room connection quietly.
    void disConnectionSocket();
    void changeTable();
    void RoomGetNewTable();
    void AutoChangeTable();
    // Opens the table scene for the local player, or tells an existing table he is back.
    void changeToGameScene();
    void openWeb();

    // --- The room request's delegate ---
    void roomServerConnectionSuccess() override {}
    void roomServerDisconnection() override {}
    void clientDisconnectWithError() override {}
    void logonRoomError(const std::string&) override {}
    void getTableListInfo(const BQT_TableStatusList&) override {}
    void updateTableLock(uint8_t, uint8_t, uint16_t) override {}
    void userComeToRoom(const eng::RefPtr<GlobalUserData>& user) override;
    void updateUserStatusByID(uint32_t userId, uint16_t tableId, uint16_t chairId, uint8_t status) override;
    void userSitFailed(const eng::RefPtr<BQT_GameSitFailed>& record) override;
    void updateUserScore(const eng::RefPtr<GlobalUserData>& user) override;

    // --- Event handlers ---
    void onEnterForeground(eng::EventCustom* event);            // "EVENT_APPLICATION_ENTERFOREGROUND"
    void WeChatGameRoomSystemMessage(eng::EventCustom* event);  // "EVENT_ROOM_SYSTEM_MESSAGE"
    void onLogonInfo(eng::EventCustom* event);                  // "EVENT_LOGON_INFO"
    void onGameLogonInfo(eng::EventCustom* event);              // "GAME_LOGON_INFO"
    void onGameRelogon(eng::EventCustom* event);                // "GAME_RELOGON"

  private:
    BQT_RoomViewLayer();
    void WeChatShareGameUserComeToRoom(GlobalUserData* user);
    void connectTo(GameServerInfo* server);
    void registerListeners();

    GameServerInfo* server_ = nullptr;           // retained
    BQT_TableViewLayer* tableView_ = nullptr;    // owned
    std::map<uint32_t, GlobalUserData*> users_;  // retained, by user id
    BQT_GameLogonInfo* logonInfo_ = nullptr;     // retained
    std::vector<eng::EventListenerCustom*> listeners_;
};
