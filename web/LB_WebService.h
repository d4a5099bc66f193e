#pragma once
// The web-service client: one singleton that frames every operation as a SOAP 1.1 request,
// posts it through the engine's HTTP client, cuts the result text out of the answer and hands
// it to the handler of the request's tag. Handlers read the JSON result, store what the
// operation stores and post the operation's notification; transport failures post the
// operation's failure notification or show an alert. Screens never see HTTP. Main thread only.
//
// The SOAP header credentials are kit settings ("WebServiceUser", "WebServicePassword"); the
// service address and namespace come from LB_GameCfg. Neither the envelope nor the
// credentials are ever logged. Alerts go through the session's dialog presenter (the screens
// install it); the waiting overlay is the application's (CommonMethod).

#include <string>

#include "engine/HttpClient.h"
#include "engine/Ref.h"
#include "web/LB_WebServiceHelp.h"
#include "web/wire/SoapOperations.h"

class LB_WebService : public eng::Ref {
  public:
    using ParamDic = LB_WebServiceHelp::ParamDic;
    using ParamList = LB_WebServiceHelp::ParamList;

    static LB_WebService* getInstance();
    // Releases the singleton; completions still on their way find the next one, or are dropped
    // when there is none.
    static void destroyInstance();
    static LB_WebService* peekInstance();

    // The application's version text from the host ("" when the host lacks the method).
    const std::string& getAppVersion() const { return appVersion_; }

    static ParamDic generateParamDic(const std::string& key, const std::string& value);
    std::string getSoapHead() const;
    // Sends the envelope as a POST to the configured address; returns at once.
    void httpRequestPost(const std::string& method, const std::string& envelope, const std::string& tag,
                         bool showWaiting, bool waitingStyle);
    // A plain GET (the notice picture); the callback gets the client and the response.
    void doHttpRequestLineImage(const char* url, const char* data, const char* tag,
                                eng::HttpRequest::Callback callback);
    void messageResponseDistribution(const std::string& text, const std::string& tag);
    void onHttpRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    // --- Sign-in and account ---
    void requestWechatLogin(const std::string& code, bool flag = false);
    void requestUserInfo();
    void requestLoginNotice(bool flag = false);
    void requestSendUserPhoneInfo(const std::string& phone, const std::string& phoneversion,
                                  const std::string& machine);
    void responseWechatLogin(const std::string& text);
    void responseUserInfo(const std::string& text);
    void responseLoginNotice(const std::string& text);

    // --- Share texts, records and replays ---
    void WeChatBQTrequestShareMessage(bool second);
    void requestGetRecordBqtRoomGameList();
    void requestGetRecordBqtRoomGameInfo(const std::string& gameNum, const std::string& roomNum);
    void requestReplay(const std::string& gameNum, const std::string& roomNum, const std::string& playNum);
    void requestOthersReplay(const std::string& shareCode);
    void requestGetRecordBqtRoomOutDateShareInfo(const std::string& gameNum, const std::string& roomNum,
                                                 const std::string& playNum);
    void responseWeChatBqtShareInfo(const std::string& text, bool second);
    void responseGetRecordBqtRoomGameList(const std::string& text);
    void responseGetRecordBqtRoomGameInfo(const std::string& text);
    void responseReplay(const std::string& text);
    void responseOthersReplay(const std::string& text);
    void responseGetRecordBqtRoomOutDateShareInfo(const std::string& text);

    // --- Invitations ---
    void requestGetBindMode();
    void requestGetBindInfo();
    void requestGetBindReward1(const std::string& inviterCode);
    void requestGetBindReward2();
    void requestBindShareMessage();
    void responseGetBindMode(const std::string& text);
    void responseGetBindInfo(const std::string& text);
    void responseGetBindReward1(const std::string& text);
    void responseGetBindReward2(const std::string& text);
    void responseBindShareInfo(const std::string& text);

    // --- Products and payments ---
    void requestRechargeInfo();
    void requestRechatgeText();
    void requestWeChatRecharge(const std::string& price, const std::string& cardnum);
    void responseRechargeInfo(const std::string& text);
    void responseRechargeText(const std::string& text);
    void responseWeChatRecharge(const std::string& text);

    // Lets the host's device information reach requestSendUserPhoneInfo.
    static void installHostHook();

  private:
    LB_WebService();
    ~LB_WebService() override = default;

    // Builds the envelope of `op` from `values` (one per parameter, in the operation's order) and
    // posts it under `tag`.
    void send(const webwire::Operation& op, std::initializer_list<std::string> values, const std::string& tag,
              bool showWaiting, bool waitingStyle = false);
    void applyFailureRules(const std::string& tag, const std::string& error);
    // The decoded replay answer of both replay operations.
    void postReplay(const std::string& text, const char* notification);

    std::string appVersion_;
};
