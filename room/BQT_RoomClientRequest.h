#pragma once
// The client's side of the room-server conversation: it owns the room connection, decides when to
// connect, reconnect and give up, sends the logon once a connection is up, builds every request body
// of the table, and forwards the room server's user and table notices to its delegate (the room view).
//
// A node kept off the stage but entered, so that its timers run without a scene; a process-wide
// singleton. Requests made while no connection exists are dropped without a message.
//
// Connection management, on the engine clock:
//   setRoomIP      no connection: open one at once; otherwise close the current one quietly and open
//                  the new one 0.2 s later
//   connect        start the 10 s time-out, then the connection; when no connection came up by then,
//                  the alert "连接服务器超时，请在稳定的网络环境下进行游戏" ("closeGame") shows 0.1 s later
//   socketReconnet close the current connection quietly and open a new one to the same room 1 s later
// Every new connection starts with fresh scrambler keys.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "room/BQT_RoomClientRequestDelegate.h"

class BQT_SocketDataWrapper;

class BQT_RoomClientRequest : public eng::Node {
  public:
    static constexpr size_t kMaxHostLength = 64;
    static constexpr float kConnectTimeOut = 10.0f;
    static constexpr float kTimeOutAlertDelay = 0.1f;
    static constexpr float kReplaceDelay = 0.2f;
    static constexpr float kReconnectDelay = 1.0f;
    static constexpr const char* kTimeOutText = "连接服务器超时，请在稳定的网络环境下进行游戏";

    // How a connection is built before it is started; tests wrap it to control the connect.
    using ConnectionFactory = std::function<BQT_SocketDataWrapper*(const char* host, int port)>;

    static BQT_RoomClientRequest* GetInstance();
    // Closes the connection, unlinks the dispatcher and removes the listeners (tests, shutdown).
    static void destroyInstance();
    // Null restores the plain BQT_SocketDataWrapper::createWithNoAutoRelease.
    static void setConnectionFactory(ConnectionFactory factory);

    void setRoomClientRequestDelegate(BQT_RoomClientRequestDelegate* delegate) { delegate_ = delegate; }
    BQT_RoomClientRequestDelegate* getRoomClientRequestDelegate() const { return delegate_; }

    // --- Connection management ---
    // The host is kept to at most 64 bytes.
    void setRoomIP(const std::string& host, int port);
    void connect();
    void socketReconnet();
    void doReconnect();
    void stopTimeOutClock();
    // The 10-second mark: does nothing unless the clock runs; the table also calls it directly.
    void socketReconnetTimeOut();
    bool isTimeOutClockRunning() const { return timeOutClock_ != 0; }
    // Closes the current connection quietly; it is kept until the next one replaces it.
    void disConnection();
    // Diagnostic close that is reported as a drop.
    void testClose();
    BQT_SocketDataWrapper* getConnection() const { return connection_; }
    const std::string& getRoomHost() const { return host_; }
    int getRoomPort() const { return port_; }

    // Forwards to the connection; false when there is none or it refused the body.
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* body = nullptr, size_t length = 0);

    // --- Requests ---
    void SendLogonPacket();
    void WeChatSendGetRoomMessage(uint32_t roomId);  // 0 when creating a room
    void SendSitDownPacketTable(uint16_t tableId, uint16_t chairId, const std::string& password);
    void sendStandupPacket();
    void OnOutCard(uint8_t tile);
    // Codes: 0 pass, 8 peng, 16 gang, 64 win.
    void OnCardOperate(uint8_t tile, uint16_t code, bool fromWin);
    void OnSendVoiceChat(const std::string& address);
    void sendChatMessage(uint8_t phraseId);
    void sendChat(const std::string& text);
    void WeChatDissolveTable();
    void WeChatUserLeaveGame();
    void WeChatReqDismissGame();
    void WeChatUserDismissComfirm(bool agree);
    void WeChatSingleBureauReady();
    void SendEnterTableOk();
    void SendUserReady();
    // The create rule in the control's order; the body puts the hands per match first.
    void WeChatCreateRoom(uint16_t ciRule, uint16_t handsPerMatch, uint16_t honourRule, uint16_t gangBase,
                          uint16_t ciBase, uint16_t selfDrawMultiplier);
    void WeChatJoinGame(uint32_t roomNumber);

    // --- Notices from the dispatcher, forwarded to the delegate ---
    void tableListInfo(const BQT_TableStatusList& tables);
    // "EVENT_USER_COME" with a GlobalUserData, handed on to the delegate.
    void userComeToRoom(eng::EventCustom* event);
    // "EVENT_USER_STATUS" with a BQT_GameUserStatus, released after forwarding.
    void updateUserStatus(eng::EventCustom* event);
    // "EVENT_USER_SCORE" with a GlobalUserData, handed on to the delegate.
    void updateUserScore(eng::EventCustom* event);

    // --- Event listeners (registered at set-up) ---
    void updateTableStatus(eng::EventCustom* event);     // "EVENT_TABLE_STATUS"
    void willDislogonError(eng::EventCustom* event);     // "EVENT_LOGON_ERROR"
    void userSitFailed(eng::EventCustom* event);         // "EVENT_SIT_FAILED"
    void serverConnectSuccess(eng::EventCustom* event);  // "EVENT_SERVER_DidConnection"
    void serverConnectError(eng::EventCustom* event);    // "EVENT_Disconnection"
    void removeEventListener();

  private:
    BQT_RoomClientRequest() = default;
    ~BQT_RoomClientRequest() override;
    // Enters the node and registers the listeners.
    void initRoomRequest();
    void addListener(const char* name, void (BQT_RoomClientRequest::*handler)(eng::EventCustom*));
    // Drops the current connection (unlinked and released) and builds one to the stored room.
    void openConnection();
    void releaseConnection();
    void showOneButtonAlert(const std::string& text, const std::string& action);

    BQT_SocketDataWrapper* connection_ = nullptr;
    std::string host_;
    int port_ = 0;
    BQT_RoomClientRequestDelegate* delegate_ = nullptr;
    int timeOutClock_ = 0;
    std::vector<eng::RefPtr<eng::EventListenerCustom>> listeners_;
};
