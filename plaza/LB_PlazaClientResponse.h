#pragma once
// The plaza conversation's dispatcher and the holder of what the plaza sent: a dictionary with
// "GAME_SERVER_INFO" (GameServerInfo records, one per server id, in arrival order) and
// "GAME_SERVER_KIND" (GameServerKind records, replaced by each kinds message).
//
// Named notifications it posts (eng::NotificationCenter):
//   "EVENT_SERVER_SUCCESS"        LB_User            logon success (guest 1/100, WeChat 1/110)
//   "EVENT_SERVER_ERROR"          eng::ValueRef text the plaza's refusal text (1/101)
//   "request_login_fail"          eng::ValueRef text "wechat" or "auto" (1/101)
//   "WECHAT_LOGIN_FAIL"           none               the login secret was refused (1/111)
//   "LB_EVENT_GET_PHONE_NUM"      eng::ValueRef text the bound phone (1/107)
//   "LB_DISPLAY_ANTI_ADDICTION"   none               (1/109, 4/109)
//   "LB_EVENT_LIST_FINISH"        none               list end (2/104): the dictionary goes to LB_User
//                                 eng::ValueRef true verification passed (4/118)
//   "LB_EVENT_VERIFICATION_FAIL"  eng::ValueRef text (4/117)
// The switches land in the session: the in-app payment setting "LOBBY_IS_HIDE_Pay" (1/106), the
// game control's second server switch (1/116) and voice permission (1/117). A return to the room
// (1/112) sends a player who still holds a seat back to it through the game control.

#include <cstdint>

#include "engine/Ref.h"
#include "engine/Value.h"
#include "net/ClientReponseDelegate.h"

class LB_PlazaClientRequest;

class LB_PlazaClientResponse : public eng::Ref, public ClientReponseDelegate {
  public:
    static constexpr const char* kServerInfoKey = "GAME_SERVER_INFO";
    static constexpr const char* kServerKindKey = "GAME_SERVER_KIND";
    static constexpr const char* kPayKey = "LOBBY_IS_HIDE_Pay";
    static constexpr const char* kRoomNotOpenText = "房间暂未开启，请稍后再试";

    static LB_PlazaClientResponse* createWithNoAutoRelease();
    ~LB_PlazaClientResponse() override;

    // True for main commands 1 to 4, whatever the sub handler made of the packet; false for any
    // other main command (the connection then drops).
    bool OnEventTCPSocketReadWithCommand(_CMD_Command command, void* body, uint16_t length) override;

    void setRequest(LB_PlazaClientRequest* request) { request_ = request; }
    LB_PlazaClientRequest* getRequest() const { return request_; }
    eng::RefDictionary* getDictionary() const { return dictionary_; }
    eng::RefArray* getServerInfo() const;
    eng::RefArray* getServerKinds() const;

  private:
    LB_PlazaClientResponse();
    void onLogon(uint16_t sub, const uint8_t* body, uint16_t length);
    void onServerList(uint16_t sub, const uint8_t* body, uint16_t length);
    void onUserInfo(uint16_t sub, const uint8_t* body, uint16_t length);
    void logonSuccess(const uint8_t* body, uint16_t length);
    void wechatLogonSuccess(const uint8_t* body, uint16_t length);
    void logonFailure(const uint8_t* body, uint16_t length);
    void returnToRoom();
    void disconnect();

    LB_PlazaClientRequest* request_ = nullptr;  // not owned
    eng::RefDictionary* dictionary_ = nullptr;  // owned
};
