#pragma once
// The room connection's dispatcher: every verified packet from the room server arrives here as
// (main, sub, body). Each body's length is checked against the message table before its record is
// built; a body that breaks its rule is ignored and nothing is delivered. Records then go to the table
// controller (BQT_TableMessageRoutes::current(); dropped while there is none), to the room request
// object (and from there to its delegate), or out as named events.
//
// Posted events and their user data:
//   "EVENT_LOGON_ERROR"               BQT_LogonErrorInfo (code and UTF-8 text)
//   "EVENT_LOGON_INFO"                BQT_GameLogonInfo
//   "EVENT_WECHAT_CONNECT_NEW_ROOM"   none
//   "EVENT_SIT_FAILED"                BQT_GameSitFailed
//   "EVENT_TABLE_STATUS"              Sundry::TableStatusInfo
//   "EVENT_ROOM_SYSTEM_MESSAGE"       BQT_GameMessage (main 10)
//   "EVENT_TABLE_SYSTEM_MESSAGE"      BQT_GameMessage (main 101, sub 300)
//   "EVENT_SERVER_ONLINECOUNT"        BQT_OnlineCountList (11/100)
//   "EVENT_WECHAT_UPDATE_ROOM_INFO"   BQT_OnlineCountList (11/101)
//   "EVENT_USER_CHAT"                 BQT_GameUserChat
// Events are posted synchronously, so a posted record belongs to the dispatcher for the length of the
// post: a listener that keeps one retains it. Main thread only.

#include <cstdint>

#include "net/ClientReponseDelegate.h"

class BQT_RoomClientRequest;

class BQT_RoomClientResponse : public ClientReponseDelegate {
  public:
    static BQT_RoomClientResponse* GetInstance();
    // Tests and shutdown: no connection may still name the dispatcher.
    static void destroyInstance();

    // The room request object that receives the request routes (not owned).
    void setRequest(BQT_RoomClientRequest* request) { request_ = request; }
    BQT_RoomClientRequest* getRequest() const { return request_; }

    // True when the message was accepted, false when its length broke the rule (or it is unknown).
    bool OnEventTCPSocketReadWithCommand(_CMD_Command command, void* body, uint16_t length) override;

    bool OnSocketMainLogonWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);       // 1
    bool OnSocketMainUserWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);        // 2
    bool OnSocketMainInfoWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);        // 3
    bool OnSocketMainStatusWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);      // 4
    bool OnSocketMainSystemWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);      // 10
    bool OnSocketMainServerInfoWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);  // 11
    bool OnGameMessageWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);           // 100
    bool OnGameSceneMessageWithCommand(uint16_t sub, const uint8_t* body, uint16_t length);      // 101

    // The scene configuration (101/100): the game status that decides how the next scene message is
    // read, and whether watchers are allowed.
    uint8_t getGameStatus() const { return gameStatus_; }
    bool getAllowLookon() const { return allowLookon_; }
    // The room configuration (3/100): body offsets 8 and 12, kept and not used further.
    uint32_t getRoomConfigValue() const { return roomConfigValue_; }
    uint16_t getRoomConfigKind() const { return roomConfigKind_; }

  private:
    BQT_RoomClientResponse() = default;

    // Main 1.
    bool OnSocketSubLogonError(const uint8_t* body, uint16_t length);
    bool OnSocketSubLogonInfo(const uint8_t* body, uint16_t length);
    bool OnSocketSubRoomLogonSuccess(const uint8_t* body, uint16_t length);
    // Main 2.
    bool OnSocketSubUserComeWithCommand(const uint8_t* body, uint16_t length);
    bool OnSocketSubStatusWithCommand(const uint8_t* body, uint16_t length);
    bool OnSocketSubScoreWithCommand(const uint8_t* body, uint16_t length);
    bool OnSocketSubSitFailedWithCommand(const uint8_t* body, uint16_t length);
    bool OnWeChatUpDataUserRoomCard(const uint8_t* body, uint16_t length);
    // Main 100.
    bool OnSubGameStartWithData(const uint8_t* body, uint16_t length);
    bool OnSubOutCardWithData(const uint8_t* body, uint16_t length);
    bool OnSubSendCardWithData(const uint8_t* body, uint16_t length);
    bool OnSubOperateNotifyWithData(const uint8_t* body, uint16_t length);
    bool OnSubOperateResultWithData(const uint8_t* body, uint16_t length);
    bool OnSubGameEndWithData(const uint8_t* body, uint16_t length);
    bool OnSubDiceWithData(const uint8_t* body, uint16_t length);
    bool OnSubQuYuWithData(const uint8_t* body, uint16_t length);
    bool OnWeChatSingleBureauReady(const uint8_t* body, uint16_t length);
    bool OnWeChatGameTableInfo(const uint8_t* body, uint16_t length);
    bool OnWeChatGameTimeUpdate(const uint8_t* body, uint16_t length);
    bool OnSubGameEndInfo(const uint8_t* body, uint16_t length);
    bool OnWeChatGameUserReqDismiss(const uint8_t* body, uint16_t length);
    bool OnWeChatGameBegin(const uint8_t* body, uint16_t length);
    bool OnWeChatBaoCiStart(const uint8_t* body, uint16_t length);
    bool OnSubVoiceChat(const uint8_t* body, uint16_t length);
    bool OnSubUserOfflineInfo(const uint8_t* body, uint16_t length);
    // Main 101.
    bool OnSubSceneConfig(const uint8_t* body, uint16_t length);
    bool OnSubGameScene(const uint8_t* body, uint16_t length);

    BQT_RoomClientRequest* request_ = nullptr;
    uint8_t gameStatus_ = 0;
    bool allowLookon_ = false;
    uint32_t roomConfigValue_ = 0;
    uint16_t roomConfigKind_ = 0;
};
