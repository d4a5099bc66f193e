/*
 * Builds the plaza sign-in and phone code packets from stored settings and sends them over one
 * shared connection. getInstance creates the object, which wires the dispatcher to the connection,
 * and only then connects, so no reply can arrive before something is there to take it. Requests go
 * out through send; answers reach the response object, not the caller. destroyInstance ends the
 * conversation, and the next getInstance reads host and port afresh.
 */
#include "plaza/LB_PlazaClientRequest.h"

#include "account/AccountKeys.h"
#include "app/config/LB_GameCfg.h"
#include "app/text/CodeConverter.h"
#include "app/text/SundryText.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "plaza/Dov_SocketDataWrapper.h"
#include "plaza/LB_PlazaClientResponse.h"
#include "plaza/PlazaText.h"
#include "plaza/wire/PlazaRecords.h"

namespace {

LB_PlazaClientRequest* g_request = nullptr;
int g_port = plaza::wire::kPlazaPort;

namespace w = plaza::wire;

}  // namespace

LB_PlazaClientRequest* LB_PlazaClientRequest::getInstance() {
    if (!g_request) {
        // Stored in the global before connecting, so a call to getInstance made during the
        // blocking connect gets this object instead of building a second one.
        g_request = new LB_PlazaClientRequest;
        Dov_SocketDataWrapper* wrapper = g_request->wrapper_;
        // Keeps a connection that already failed when it was made, as with no host, from being
        // started.
        if (wrapper->isAlive()) wrapper->connect();
    }
    return g_request;
}

LB_PlazaClientRequest* LB_PlazaClientRequest::peekInstance() {
    return g_request;
}

void LB_PlazaClientRequest::destroyInstance(bool) {
    if (!g_request) return;
    LB_PlazaClientRequest* r = g_request;
    // Cleared before the release, so code run by the destructor finds no instance and cannot reach
    // a half-destroyed object through peekInstance.
    g_request = nullptr;
    r->release();
}

void LB_PlazaClientRequest::setPlazaPort(int port) {
    g_port = port > 0 ? port : plaza::wire::kPlazaPort;
}

LB_PlazaClientRequest::LB_PlazaClientRequest() {
    const std::string host = LB_GameCfg::getInstance()->getServer();
    wrapper_ = Dov_SocketDataWrapper::createWithNoAutoRelease(host.empty() ? nullptr : host.c_str(), g_port);
    response_ = LB_PlazaClientResponse::createWithNoAutoRelease();
    response_->setRequest(this);
    wrapper_->setResponseDelegate(response_);
}

LB_PlazaClientRequest::~LB_PlazaClientRequest() {
    wrapper_->disConnection();
    wrapper_->setResponseDelegate(nullptr);
    // The dispatcher can outlive this object, because some of its handlers hold a reference to
    // themselves while they post; with the pointer cleared, their later disconnect does nothing.
    response_->setRequest(nullptr);
    response_->release();
    wrapper_->release();
}

bool LB_PlazaClientRequest::send(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length) {
    return wrapper_->SendData(mainCmd, subCmd, body, length);
}

std::string LB_PlazaClientRequest::passwordDigest(const std::string& stored) {
    if (stored.size() == 32) return stored;
    return Sundry::MD5Hex(stored);
}

void LB_PlazaClientRequest::wechatLogin() {
    const uint32_t userId =
        static_cast<uint32_t>(eng::UserDefault::getInstance()->getIntegerForKey(kWeChatUserIdKey, 0));
    const std::string secret = eng::SecureStore::getInstance()->getString(kWeChatSecretKey);
    const std::vector<uint8_t> body = w::encode(w::makeWeChatLogon(userId, secret));
    send(w::MDM_GP_LOGON, w::SUB_GP_LOGON_WECHAT, body.data(), body.size());
}

void LB_PlazaClientRequest::accountLogin() {
    const std::string account =
        eng::UserDefault::getInstance()->getStringForKey(accountkeys::kVisitorAccount);
    const std::string password = eng::SecureStore::getInstance()->getString(accountkeys::kVisitorPassWord);
    // GBK takes two bytes for a Chinese character, so 16 of them (32 bytes) are cut to 15 (30
    // bytes), not to 31 bytes with half a character at the end.
    const std::string gbk = plazatext::utf8ToGbkField(account, 31);
    w::AccountLogonRequest r = w::makeAccountLogon(gbk, passwordDigest(password));
    std::vector<uint8_t> body = w::encode(r);
    send(w::MDM_GP_LOGON, w::SUB_GP_LOGON_ACCOUNTS, body.data(), body.size());
    // The printed copy leaves the digest out: it is what the plaza accepts as the password.
    r.password.fill(0);
    body = w::encode(r);
    Dov_printBuffer(body.data(), body.size());
}

void LB_PlazaClientRequest::loginWithToken() {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    // Registration needs all three values to be empty; a stored game id alone is enough to choose
    // the account logon.
    const bool noGuest = ud->getStringForKey(accountkeys::kVisitorAccount).empty() &&
                         eng::SecureStore::getInstance()->getString(accountkeys::kVisitorPassWord).empty() &&
                         ud->getStringForKey(accountkeys::kVisitorGameID).empty();
    if (noGuest) {
        const std::vector<uint8_t> body = w::encode(w::RegisterGuestRequest{});
        send(w::MDM_GP_LOGON, w::SUB_GP_REGISTER_GUEST, body.data(), body.size());
    } else {
        accountLogin();
    }
    ENG_LOG("socket data wrapper");
}

void LB_PlazaClientRequest::reuqestPhoneCode() {
    send(w::MDM_GP_USER, w::SUB_GP_PHONE_CODE, nullptr, 0);
}

void LB_PlazaClientRequest::sendPhoneCodeByLogin(const std::string& code) {
    const std::vector<uint8_t> body = w::encode(w::makePhoneCode(code));
    send(w::MDM_GP_USER, w::SUB_GP_PHONE_CODE_CHECK, body.data(), body.size());
}
