// The framing, sending and completion of every web-service request, and the dispatch of a
// result to the handler of its tag. The operations and their handlers live in the
// LB_WebService*.cpp files beside this one.
//
// Replies are matched to operations by tag only; nothing serialises the requests. The waiting
// overlay is one shared layer, so the first completion takes it off even if other requests are
// still out (except the device registration, a background request that never touches it).

#include "web/LB_WebService.h"

#include <cstring>

#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "app/ui/CommonMethod.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "platform/HostCalls.h"
#include "platform/SettingsFile.h"
#include "session/DialogPresenter.h"
#include "web/WebNames.h"

namespace {

// Created by getInstance, cleared by destroyInstance; replies go through peekInstance so that they
// never create a service.
LB_WebService* g_service = nullptr;

// Answers that carry a login secret: neither the raw answer nor its result text is logged.
bool carriesSecret(const std::string& tag) {
    // Both logging steps in onHttpRequestCompleted ask here, so an operation whose answer gains a
    // secret must have its tag added.
    return tag == webnames::kWechatLogin;
}

// Searched by applyFailureRules, where the first match wins. Tags may share a notification:
// kRechargeInfo and kWeChatRecharge both post kRechargeFail.
struct FailureRoute {
    const char* tag;
    const char* notification;
};

// Transport failures other than a time-out; tags not listed fail silently.
constexpr FailureRoute kFailureRoutes[] = {
    {webnames::kRechargeInfo, webnames::kRechargeFail},
    {webnames::kWeChatRecharge, webnames::kRechargeFail},
    {webnames::kBindInfo, webnames::kBindInfoFail},
    {webnames::kBindReward1, webnames::kBindReward1Fail},
    {webnames::kBindReward2, webnames::kBindReward2Fail},
    {webnames::kShareInfo, webnames::kShareInfoFail},
    {webnames::kBindShare, webnames::kBindShareFail},
    {webnames::kRoomGameList, webnames::kRoomGameListFail},
    {webnames::kReplay, webnames::kReplayFail},
    {webnames::kOthersReplay, webnames::kOthersReplayFail},
    {webnames::kRoomGameInfo, webnames::kRoomGameInfoFail},
    {webnames::kReplayShareInfo, webnames::kReplayShareInfoFail},
};

// handle is a plain function pointer, so the lambdas in the table cannot capture; fixed arguments
// are written into them, as with the flag that lets kShareInfo and kShareInfo2 share one handler.
struct ResponseRoute {
    const char* tag;
    void (*handle)(LB_WebService*, const std::string&);
};

// Tag to handler. "requestSendUserPhoneInfo" has none: its answer is ignored.
const ResponseRoute kResponseRoutes[] = {
    {webnames::kWechatLogin, [](LB_WebService* s, const std::string& t) { s->responseWechatLogin(t); }},
    {webnames::kUserInfo, [](LB_WebService* s, const std::string& t) { s->responseUserInfo(t); }},
    {webnames::kLoginNotice, [](LB_WebService* s, const std::string& t) { s->responseLoginNotice(t); }},
    {webnames::kShareInfo,
     [](LB_WebService* s, const std::string& t) { s->responseWeChatBqtShareInfo(t, false); }},
    {webnames::kShareInfo2,
     [](LB_WebService* s, const std::string& t) { s->responseWeChatBqtShareInfo(t, true); }},
    {webnames::kRoomGameList,
     [](LB_WebService* s, const std::string& t) { s->responseGetRecordBqtRoomGameList(t); }},
    {webnames::kRoomGameInfo,
     [](LB_WebService* s, const std::string& t) { s->responseGetRecordBqtRoomGameInfo(t); }},
    {webnames::kReplay, [](LB_WebService* s, const std::string& t) { s->responseReplay(t); }},
    {webnames::kOthersReplay, [](LB_WebService* s, const std::string& t) { s->responseOthersReplay(t); }},
    {webnames::kReplayShareInfo,
     [](LB_WebService* s, const std::string& t) { s->responseGetRecordBqtRoomOutDateShareInfo(t); }},
    {webnames::kBindMode, [](LB_WebService* s, const std::string& t) { s->responseGetBindMode(t); }},
    {webnames::kBindInfo, [](LB_WebService* s, const std::string& t) { s->responseGetBindInfo(t); }},
    {webnames::kBindReward1, [](LB_WebService* s, const std::string& t) { s->responseGetBindReward1(t); }},
    {webnames::kBindReward2, [](LB_WebService* s, const std::string& t) { s->responseGetBindReward2(t); }},
    {webnames::kBindShare, [](LB_WebService* s, const std::string& t) { s->responseBindShareInfo(t); }},
    {webnames::kRechargeInfo, [](LB_WebService* s, const std::string& t) { s->responseRechargeInfo(t); }},
    {webnames::kRechargeText, [](LB_WebService* s, const std::string& t) { s->responseRechargeText(t); }},
    {webnames::kWeChatRecharge, [](LB_WebService* s, const std::string& t) { s->responseWeChatRecharge(t); }},
};

}  // namespace

LB_WebService* LB_WebService::getInstance() {
    // After destroyInstance the next call builds a new service, so callers should not keep the
    // pointer.
    if (!g_service) g_service = new LB_WebService;
    return g_service;
}

void LB_WebService::destroyInstance() {
    if (!g_service) return;
    LB_WebService* s = g_service;
    // Cleared before release, so code that runs during the release sees no instance through
    // peekInstance.
    g_service = nullptr;
    s->release();
}

LB_WebService* LB_WebService::peekInstance() {
    return g_service;
}

LB_WebService::LB_WebService() : appVersion_(platform::hostcalls::getAppVersion()) {}

LB_WebService::ParamDic LB_WebService::generateParamDic(const std::string& key, const std::string& value) {
    // One pair per dictionary: the list of them keeps parameters in the order pushed, whatever
    // order a dictionary gives its keys.
    return ParamDic{{key, value}};
}

// The credentials are read from the settings for each request, so a changed value takes effect
// with the next send.
std::string LB_WebService::getSoapHead() const {
    platform::KitSettings* kit = platform::KitSettings::getInstance();
    const ParamList credentials = {
        generateParamDic(std::string(webwire::kHeaderUserName), kit->get(webnames::kServiceUserSetting)),
        generateParamDic(std::string(webwire::kHeaderPassword), kit->get(webnames::kServicePasswordSetting)),
    };
    return LB_WebServiceHelp::customSoapHead(credentials, LB_GameCfg::getInstance()->getDefaultNamespace());
}

// Pairs the operation's parameter names with the values by position, wraps them with the
// credential head into an envelope, and posts it. Values must be listed in the order of op.params;
// the count is checked, a swapped pair is not.
void LB_WebService::send(const webwire::Operation& op, std::initializer_list<std::string> values,
                         const std::string& tag, bool showWaiting, bool waitingStyle) {
    // Two names with three values, say, end here before the overlay goes up; the caller gets no
    // completion, only the log line. The check also keeps value from running past the end in the
    // loop below.
    if (values.size() != op.params.size()) {
        ENG_LOGE("web service %s: %zu values for %zu parameters, not sent", tag.c_str(), values.size(),
                 op.params.size());
        return;
    }
    ParamList params;
    params.reserve(values.size());
    auto value = values.begin();
    for (std::string_view key : op.params) params.push_back(generateParamDic(std::string(key), *value++));
    const std::string method(op.method);
    const std::string envelope = LB_WebServiceHelp::soapMessage(
        getSoapHead(), params, method, LB_GameCfg::getInstance()->getDefaultNamespace());
    httpRequestPost(method, envelope, tag, showWaiting, waitingStyle);
}

// The URL and namespace come from LB_GameCfg at the time of the call. The tag travels on the
// request and is all that ties the later reply to its operation.
void LB_WebService::httpRequestPost(const std::string& method, const std::string& envelope,
                                    const std::string& tag, bool showWaiting, bool waitingStyle) {
    if (showWaiting) CommonMethod::addWaitingLayer(waitingStyle ? 1 : 0);
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    auto* request = new eng::HttpRequest;
    request->setUrl(cfg->getUrl());
    request->setRequestType(eng::HttpRequest::Type::POST);
    // Content-Length counts bytes, which is what size() gives for UTF-8 text: a three-byte
    // character adds 3. The method in SOAPAction is the same string that send put into the
    // envelope.
    request->setHeaders({
        "Content-Type: text/xml; charset=utf-8",
        "Content-Length: " + std::to_string(envelope.size()),
        "SOAPAction: " + webwire::soapAction(cfg->getDefaultNamespace(), method),
    });
    request->setRequestData(envelope.data(), envelope.size());
    request->setTag(tag);
    // The callback captures no service. One destroyed in the meantime is not touched, and its
    // reply is dropped unless a new service exists by then, which can route it by tag.
    request->setResponseCallback([](eng::HttpClient* client, eng::HttpResponse* response) {
        if (LB_WebService* service = peekInstance()) service->onHttpRequestCompleted(client, response);
    });
    ENG_LOGD("web service request %s", tag.c_str());
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

// A bare GET whose reply goes straight to the caller's callback: no SOAP envelope, overlay,
// failure rules or tag dispatch. Null url, data and tag are accepted; url and tag become empty
// strings, and null or empty data sets no body.
void LB_WebService::doHttpRequestLineImage(const char* url, const char* data, const char* tag,
                                           eng::HttpRequest::Callback callback) {
    auto* request = new eng::HttpRequest;
    request->setUrl(url ? url : "");
    request->setRequestType(eng::HttpRequest::Type::GET);
    if (data && *data) request->setRequestData(data, std::strlen(data));
    request->setTag(tag ? tag : "");
    request->setResponseCallback(std::move(callback));
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

// Sorts a finished request in a fixed order: overlay, logging, 404, code -1, transport failure,
// success. Only the last reaches a handler.
void LB_WebService::onHttpRequestCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response) return;
    const eng::HttpRequest* request = response->getHttpRequest();
    const std::string tag = request ? request->getTag() : std::string();
    // Done before the status is looked at, so failures clear the overlay too.
    if (tag != webnames::kSendUserPhoneInfo) CommonMethod::removeWaitingLayer();

    const long status = response->getResponseCode();
    const std::string raw = response->getResponseDataString();
    ENG_LOGD("%s completed", tag.c_str());
    if (carriesSecret(tag))
        ENG_LOGD("response: %zu bytes, withheld (login secret)", raw.size());
    else
        ENG_LOGD("response: %s", raw.c_str());
    ENG_LOGD("response code: %ld", status);

    // A 404 does not reach applyFailureRules, so for tags other than the login it ends without
    // alert or notification.
    if (status == 404) {
        if (tag == webnames::kWechatLogin) session::showAlert(webnames::kLoginNetworkError, "null");
        return;
    }
    if (status == -1) return;
    if (!response->isSucceed()) {
        applyFailureRules(tag, response->getErrorBuffer());
        return;
    }
    const std::string result = LB_WebServiceHelp::xmlParse(raw);
    if (carriesSecret(tag))
        ENG_LOGD("result: %zu bytes, withheld (login secret)", result.size());
    else
        ENG_LOGD("result: %s", result.c_str());
    messageResponseDistribution(result, tag);
}

void LB_WebService::applyFailureRules(const std::string& tag, const std::string& error) {
    ENG_LOG("error buffer: %s", error.c_str());
    // A time-out is recognised by its exact text and comes before the table, so a listed tag then
    // raises the alert and not its notification.
    if (error == eng::HttpClient::kTimeoutText) {
        session::showAlert(webnames::kTimedOut, "null");
        return;
    }
    for (const FailureRoute& r : kFailureRoutes) {
        if (tag == r.tag) {
            eng::NotificationCenter::getInstance()->postNotification(r.notification);
            return;
        }
    }
}

// Runs the first handler whose tag matches, synchronously and on this object; a tag without a
// route is dropped.
void LB_WebService::messageResponseDistribution(const std::string& text, const std::string& tag) {
    for (const ResponseRoute& r : kResponseRoutes) {
        if (tag == r.tag) {
            r.handle(this, text);
            return;
        }
    }
}

void LB_WebService::installHostHook() {
    // The hook looks the service up on each call and, unlike the reply callback, creates it if
    // needed, so it stays usable after destroyInstance.
    hostHooks().sendPhoneInfo = [](const std::string& phone, const std::string& version,
                                   const std::string& machine) {
        LB_WebService::getInstance()->requestSendUserPhoneInfo(phone, version, machine);
    };
}
