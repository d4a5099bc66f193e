// The desktop host's payment stand-in. It plays the payment apps: WeChat pays the order the web
// service made (the prepay id) and confirms it at POST /pay/notify; Alipay pays the amount the
// client names and notifies the address the client gave (the web service makes the order from
// it). Both confirmations are signed with the payment key. The host reports success to the core
// (AddWechatGold / AddGold) only after the service answered that it credited the cards; a
// cancelled or declined payment shows the host's text and confirms nothing.
//
// The WeChat app knows the amount of the order it pays; the stand-in reads it where the shop
// wrote it for the host ("RECHARGE_RMB", in yuan).

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "platform/DesktopHost.h"
#include "platform/NativeEntries.h"
#include "platform/RecordFile.h"

namespace platform {

namespace {

std::string hmacHex(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &len))
        return {};
    std::string out;
    char hex[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", mac[i]);
        out += hex;
    }
    return out;
}

std::string tradeNumber() {
    unsigned char raw[12];
    if (RAND_bytes(raw, sizeof raw) != 1) return {};
    std::string out = "dh";
    char hex[3];
    for (unsigned char b : raw) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

}  // namespace

void DesktopHost::pay(const std::vector<std::string>& args) {
    if (args.empty()) return;
    if (config_.completePayments) {
        if (args[0] == "1")
            native::AppActivity_AddGold(0, 0);
        else if (args[0] == "2")
            native::WXPayEntryActivity_AddWechatGold(0, 0, 0);
        return;
    }
    const std::string& outcome = config_.paymentOutcome;
    if (outcome.empty()) return;
    const std::string order = args[0] == "2" && args.size() >= 3 ? args[2] : "alipay";
    if (outcome == "cancel") {
        paymentEnded(order, "cancelled", kPayCancelledText);
        return;
    }
    if (outcome != "pay") {
        paymentEnded(order, "failed", kPayFailedText);
        return;
    }
    if (args[0] == "2" && args.size() >= 3)
        payWeChat(args[2]);
    else if (args[0] == "1")
        payAlipay(args);
}

void DesktopHost::payWeChat(const std::string& prepayId) {
    const long long fen = 100LL * eng::UserDefault::getInstance()->getIntegerForKey("RECHARGE_RMB", 0);
    const std::string sign =
        hmacHex(config_.paymentKey, "prepay_id=" + prepayId + "&total_fee=" + std::to_string(fen));
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    w.StartObject();
    w.Key("prepay_id");
    w.String(prepayId.c_str());
    w.Key("total_fee");
    w.Int64(fen);
    w.Key("sign");
    w.String(sign.c_str());
    w.EndObject();
    sendConfirmation(config_.weChatPayNotifyUrl, b.GetString(), true, prepayId);
}

void DesktopHost::payAlipay(const std::vector<std::string>& args) {
    // {"1", price, title, user id, notification address}
    if (args.size() < 5) {
        paymentEnded("alipay", "failed", kPayFailedText);
        return;
    }
    const std::string trade = tradeNumber();
    const long long price = std::atoll(args[1].c_str());
    const unsigned long user = std::strtoul(args[3].c_str(), nullptr, 10);
    const std::string sign = hmacHex(config_.paymentKey, "out_trade_no=" + trade + "&subject=" + args[2] +
                                                             "&total_amount=" + std::to_string(price) +
                                                             "&user_id=" + std::to_string(user));
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    w.StartObject();
    w.Key("out_trade_no");
    w.String(trade.c_str());
    w.Key("total_amount");
    w.Int64(price);
    w.Key("user_id");
    w.Uint(static_cast<unsigned>(user));
    w.Key("subject");
    w.String(args[2].c_str());
    w.Key("sign");
    w.String(sign.c_str());
    w.EndObject();
    sendConfirmation(args[4], b.GetString(), false, trade);
}

void DesktopHost::sendConfirmation(const std::string& url, const std::string& body, bool weChat,
                                   const std::string& order) {
    eng::HttpRequest* r = eng::HttpRequest::create();
    r->setUrl(url);
    r->setRequestType(eng::HttpRequest::Type::POST);
    r->setHeaders({"Content-Type: application/json"});
    r->setRequestData(body.data(), body.size());
    ++pendingPayments_;
    std::weak_ptr<int> alive = alive_;
    r->setResponseCallback([this, alive, weChat, order](eng::HttpClient*, eng::HttpResponse* response) {
        if (alive.expired()) return;
        --pendingPayments_;
        rapidjson::Document doc;
        const std::string text = response ? response->getResponseDataString() : std::string();
        doc.Parse(text.c_str());
        const long code = response ? response->getResponseCode() : -1;
        const bool credited = code == 200 && doc.IsObject() && doc.HasMember("credited") &&
                              doc["credited"].IsBool() && doc["credited"].GetBool();
        if (credited) {
            appendRecord(kPaymentsFile, {{"order", order}, {"outcome", "paid"}});
            if (weChat)
                native::WXPayEntryActivity_AddWechatGold(0, 0, 0);
            else
                native::AppActivity_AddGold(0, 0);
            return;
        }
        if (code == 200) {
            // Confirmed before: the cards came then.
            ENG_LOGW("payment stand-in: order %s was confirmed before", order.c_str());
            appendRecord(kPaymentsFile, {{"order", order}, {"outcome", "confirmed before"}});
            return;
        }
        ENG_LOGW("payment stand-in: the service refused order %s (HTTP %ld)", order.c_str(), code);
        paymentEnded(order, "refused", kPayFailedText);
    });
    eng::HttpClient::getInstance()->send(r);
}

void DesktopHost::paymentEnded(const std::string& order, const std::string& outcome, const char* text) {
    ENG_LOG("payment stand-in: order %s %s: %s", order.c_str(), outcome.c_str(), text);
    appendRecord(kPaymentsFile, {{"order", order}, {"outcome", outcome}, {"toast", text}});
    if (toast_) toast_(text);
}

}  // namespace platform
