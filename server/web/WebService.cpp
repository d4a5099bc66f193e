/*
 * Answers the web service's requests without depending on the HTTP library: handle picks a route
 * by path, and the route turns the request into an HttpAnswer. SOAP calls are parsed, checked
 * against the header credentials and the operation table, then run by the operation's handler with
 * a store connection. The two payment notifications check a signature and both end in confirm,
 * which credits the order. Avatars and voices go to the file store, with a sign-in only for avatar
 * uploads. Store connections are leased from the pool, and no route holds two at once.
 */
#include "server/web/WebService.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <optional>
#include <set>

#include "server/web/Crypto.h"
#include "server/web/Json.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Operations.h"
#include "server/web/Params.h"
#include "server/web/SoapEnvelope.h"
#include "server/web/SoapResponse.h"
#include "server/web/WebLog.h"

namespace server::web {

namespace {

// Applied twice: through bodyLimit before a body is read, and again by the notification handlers.
constexpr std::size_t kMaxPaymentBytes = 4096;

// Takes what stands before the first semicolon, trims its end and lowers ASCII letters: "Text/XML
// ; charset=utf-8" gives "text/xml". With no semicolon find returns npos and the whole text is
// taken.
std::string mediaType(std::string_view contentType) {
    std::string t(contentType.substr(0, contentType.find(';')));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}

HttpAnswer fault(int status, soap::FaultCode code, const std::string& text) {
    return {status, "text/xml; charset=utf-8", soap::faultEnvelope(code, text)};
}

HttpAnswer json(int status, const std::string& body) {
    return {status, "application/json; charset=utf-8", body};
}

// A cards value below 0 and a null reason leave their fields out; 0 cards is a real balance and is
// written. A credited order gives result SUCCESS, credited true and, say, room_cards 60.
HttpAnswer paymentAnswer(int status, bool ok, const char* reason, bool credited = false, int cards = -1) {
    JsonWriter j;
    j.beginObject().field("result", ok ? "SUCCESS" : "FAIL");
    if (ok) j.flag("credited", credited);
    if (cards >= 0) j.field("room_cards", cards);
    if (reason) j.field("reason", reason);
    j.endObject();
    return json(status, j.text());
}

HttpAnswer plain(int status, const char* text) {
    return {status, "text/plain; charset=utf-8", text};
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Takes the code as an int, so callers need not know the soap types. The cast is unchecked: pass a
// value of soap::FaultCode, as WebServer.cpp does with 2 for Client.
HttpAnswer soapFault(int status, int faultCode, const std::string& text) {
    return fault(status, static_cast<soap::FaultCode>(faultCode), text);
}

std::string paymentSignature(const std::string& key, const std::string& prepayId, std::int64_t totalFee) {
    // The sender must sign exactly these bytes: order abc with 600 fen gives
    // prepay_id=abc&total_fee=600. A change of field order or number format here would make the
    // signatures of existing senders fail.
    return hmacSha256Hex(key, "prepay_id=" + prepayId + "&total_fee=" + std::to_string(totalFee));
}

std::string alipaySignature(const std::string& key, const std::string& tradeNo, std::int64_t totalAmount,
                            std::uint32_t userId, const std::string& subject) {
    // The fields stand in alphabetical order, with the amount and user id as plain decimals, so
    // both sides can build the same text.
    return hmacSha256Hex(key, "out_trade_no=" + tradeNo + "&subject=" + subject + "&total_amount=" +
                                  std::to_string(totalAmount) + "&user_id=" + std::to_string(userId));
}

WebService::WebService(const WebSettings& settings, StorePool& pool, FileStore& files)
    : settings_(settings), pool_(pool), files_(files) {}

std::int64_t WebService::now() const {
    return settings_.now ? settings_.now() : static_cast<std::int64_t>(std::time(nullptr));
}

std::size_t WebService::bodyLimit(std::string_view path) const {
    // Must list the same paths as handle: a route added only there gets a limit of 0, and
    // WebServer then refuses its bodies.
    if (path == kServicePath) return settings_.maxSoapBytes;
    if (path == "/pay/notify" || path == kAlipayNotifyPath) return kMaxPaymentBytes;
    if (startsWith(path, "/avatar/")) return settings_.maxAvatarBytes;
    if (startsWith(path, "/voice/")) return settings_.maxVoiceBytes;
    return 0;
}

HttpAnswer WebService::handle(const HttpRequest& r) {
    if (r.path == kServicePath) {
        if (r.method != "POST") return fault(405, soap::FaultCode::Client, "The service takes POST requests");
        return soap(r);
    }
    if (r.path == "/pay/notify") {
        if (r.method != "POST") return plain(405, "POST only");
        return paymentNotify(r);
    }
    if (r.path == kAlipayNotifyPath) {
        if (r.method != "POST") return plain(405, "POST only");
        return alipayNotify(r);
    }
    if (startsWith(r.path, "/avatar/")) return avatar(r);
    if (startsWith(r.path, "/voice/")) return voice(r);
    return plain(404, "not found");
}

HttpAnswer WebService::soap(const HttpRequest& r) {
    using soap::FaultCode;
    const auto started = std::chrono::steady_clock::now();
    if (r.body.size() > settings_.maxSoapBytes)
        return fault(413, FaultCode::Client, "The request is too large");
    if (mediaType(r.contentType) != "text/xml")
        return fault(415, FaultCode::Client, "A SOAP 1.1 request is sent as text/xml");
    soap::Request req;
    soap::Fault f;
    if (!soap::parseRequest(r.body, settings_.soapNamespace, &req, &f)) {
        WEB_INFO("soap request from %s refused: %s", r.peer.c_str(), f.text.c_str());
        // SOAP 1.1 over HTTP sends faults with status 500, even when the client is to blame.
        return fault(500, f.code, f.text);
    }
    // Both credentials are always compared, each in constant time.
    const bool userOk = sameSecret(req.headerUser, settings_.headerUser);
    const bool passwordOk = sameSecret(req.headerPassword, settings_.headerPassword);
    // & joins the two results without stopping at the first, as && would. haveCredentials is
    // tested apart, so a missing header is refused whatever the comparisons gave.
    if (!req.haveCredentials || !(userOk & passwordOk)) {
        WEB_WARN("soap request from %s refused: %s header credentials", r.peer.c_str(),
                 req.haveCredentials ? "wrong" : "no");
        return fault(500, FaultCode::Client, "Unauthorized: the header credentials are missing or wrong");
    }
    const Operation* op = findOperation(req.method);
    if (!op) {
        WEB_INFO("soap request from %s: unknown operation", r.peer.c_str());
        return fault(500, FaultCode::Client, "Unknown operation: " + req.method);
    }
    if (r.haveSoapAction) {
        std::string_view action = r.soapAction;
        // Strips one pair of quotes. The size test keeps a lone quote, which is both front and
        // back, from making size() - 2 wrap around.
        if (action.size() >= 2 && action.front() == '"' && action.back() == '"')
            action = action.substr(1, action.size() - 2);
        // Nothing is put between the two parts, so the namespace setting has to end in whatever
        // separator the header carries.
        if (action != settings_.soapNamespace + std::string(op->method))
            return fault(500, FaultCode::Client,
                         "The SOAPAction header does not name the operation in the body");
    }
    // The checks below leave params with exactly the operation's names, each once, so a handler
    // can count on its parameters being there. Unknown names are refused, emplace reports a
    // repeat, and the last loop finds missing ones.
    Params params;
    for (const auto& [name, value] : req.params) {
        bool known = false;
        for (std::string_view expected : op->params) known = known || name == expected;
        if (!known)
            return fault(500, FaultCode::Client, std::string(op->method) + " takes no parameter " + name);
        if (!params.emplace(name, value).second)
            return fault(500, FaultCode::Client, "Parameter " + name + " given twice");
    }
    for (std::string_view expected : op->params)
        if (!params.count(std::string(expected)))
            return fault(500, FaultCode::Client,
                         std::string(op->method) + " needs the parameter " + std::string(expected));

    std::string result;
    {
        // The inner block returns the connection as soon as the handler ends, even by an
        // exception, so other threads do not wait for it while the envelope is built.
        auto lease = pool_.take();
        CallContext call{*lease, settings_, now(), r.peer};
        result = op->handler(call, params);
    }
    if (net::server::serverLogEnabled(LogLevel::Debug)) {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        WEB_DEBUG("%s from %s answered in %lld us", std::string(op->method).c_str(), r.peer.c_str(),
                  static_cast<long long>(us.count()));
    }
    return {200, "text/xml; charset=utf-8",
            soap::resultEnvelope(std::string(op->method), settings_.soapNamespace, result)};
}

HttpAnswer WebService::paymentNotify(const HttpRequest& r) {
    if (r.body.size() > kMaxPaymentBytes) return paymentAnswer(413, false, "too large");
    rapidjson::Document doc;
    doc.Parse(r.body.data(), r.body.size());
    if (doc.HasParseError() || !doc.IsObject()) return paymentAnswer(400, false, "not a JSON object");
    auto id = doc.FindMember("prepay_id");
    auto fee = doc.FindMember("total_fee");
    auto sign = doc.FindMember("sign");
    // Types are checked together with presence, because rapidjson's getters may only be called on
    // a value of their type. IsInt64 refuses 600.0 and "600".
    if (id == doc.MemberEnd() || !id->value.IsString() || fee == doc.MemberEnd() || !fee->value.IsInt64() ||
        sign == doc.MemberEnd() || !sign->value.IsString())
        return paymentAnswer(400, false, "needs prepay_id, total_fee and sign");
    const std::string prepayId(id->value.GetString(), id->value.GetStringLength());
    const std::int64_t totalFee = fee->value.GetInt64();
    if (!params::token(prepayId, 64)) return paymentAnswer(400, false, "bad prepay_id");
    const std::string signature(sign->value.GetString(), sign->value.GetStringLength());
    if (!sameSecret(signature, paymentSignature(settings_.paymentKey, prepayId, totalFee))) {
        WEB_WARN("payment: a confirmation of order %s from %s has a bad signature: nothing added",
                 prepayId.c_str(), r.peer.c_str());
        return paymentAnswer(403, false, "bad signature");
    }
    // The fee is in fen and prices are whole yuan: 600 passes as 6, while 650 leaves 50 and is
    // refused rather than rounded down.
    if (totalFee <= 0 || totalFee % 100 != 0) {
        WEB_WARN("payment: order %s confirmed with %lld fen, not whole yuan: nothing added", prepayId.c_str(),
                 static_cast<long long>(totalFee));
        return paymentAnswer(400, false, "amount is not the order's price");
    }
    // The cap keeps the cast from wrapping: 300000000000 fen are 3000000000 yuan, which becomes
    // 2147483647 instead of a negative number.
    return confirm(prepayId, static_cast<int>(std::min<std::int64_t>(totalFee / 100, INT32_MAX)), r.peer);
}

// Confirms an order and turns the store's result into the answer for the payment's sender. It
// leases a connection itself, so the caller must not hold one: with a pool of one, take would wait
// forever.
HttpAnswer WebService::confirm(const std::string& orderId, int paidPrice, const std::string& peer) {
    auto lease = pool_.take();
    auto done = lease->confirmOrder(orderId, paidPrice);
    switch (done.status()) {
        case store::StoreResult::Ok:
            WEB_INFO("payment: order %s paid, user %u now has %d room cards", orderId.c_str(),
                     done->order.userId, done->roomCards);
            return paymentAnswer(200, true, nullptr, true, done->roomCards);
        // The order was confirmed before. The sender gets success, so it has no reason to repeat,
        // and credited false tells that no cards were added.
        case store::StoreResult::Conflict:
            WEB_WARN("payment: order %s confirmed again from %s: nothing added", orderId.c_str(),
                     peer.c_str());
            return paymentAnswer(200, true, nullptr, false);
        case store::StoreResult::NotFound:
            WEB_WARN("payment: confirmation of unknown order %s from %s", orderId.c_str(), peer.c_str());
            return paymentAnswer(404, false, "no such order");
        case store::StoreResult::Refused:
            WEB_WARN("payment: order %s confirmed with a wrong amount: nothing added", orderId.c_str());
            return paymentAnswer(400, false, "amount is not the order's price");
        default:
            WEB_WARN("payment: order %s not confirmed, the store failed: %s", orderId.c_str(),
                     done.error().c_str());
            return paymentAnswer(503, false, "try again");
    }
}

// Alipay pays without an order made by the service: the notification names the provider's trade
// number, the payer, the amount and the subject the client wrote ("购买" + cards + " 张"). The
// order is made from the product of that price and card count under the trade number, then
// confirmed as any order is, so a repeated notification credits nothing.
HttpAnswer WebService::alipayNotify(const HttpRequest& r) {
    if (r.body.size() > kMaxPaymentBytes) return paymentAnswer(413, false, "too large");
    rapidjson::Document doc;
    doc.Parse(r.body.data(), r.body.size());
    if (doc.HasParseError() || !doc.IsObject()) return paymentAnswer(400, false, "not a JSON object");
    auto trade = doc.FindMember("out_trade_no");
    auto amount = doc.FindMember("total_amount");
    auto user = doc.FindMember("user_id");
    auto subject = doc.FindMember("subject");
    auto sign = doc.FindMember("sign");
    auto end = doc.MemberEnd();
    // user_id has to fit 32 unsigned bits, and total_amount is whole yuan here, not fen as in
    // paymentNotify.
    if (trade == end || !trade->value.IsString() || amount == end || !amount->value.IsInt64() ||
        user == end || !user->value.IsUint() || subject == end || !subject->value.IsString() || sign == end ||
        !sign->value.IsString())
        return paymentAnswer(400, false, "needs out_trade_no, total_amount, user_id, subject and sign");
    const std::string tradeNo(trade->value.GetString(), trade->value.GetStringLength());
    const std::string subjectText(subject->value.GetString(), subject->value.GetStringLength());
    const std::int64_t price = amount->value.GetInt64();
    const std::uint32_t userId = user->value.GetUint();
    if (!params::token(tradeNo, 64, "-_") || tradeNo.size() < 8)
        return paymentAnswer(400, false, "bad out_trade_no");
    const std::string signature(sign->value.GetString(), sign->value.GetStringLength());
    if (!sameSecret(signature, alipaySignature(settings_.paymentKey, tradeNo, price, userId, subjectText))) {
        WEB_WARN("payment: an Alipay notification of trade %s from %s has a bad signature: nothing added",
                 tradeNo.c_str(), r.peer.c_str());
        return paymentAnswer(403, false, "bad signature");
    }
    // "购买" + N + " 张"
    static const std::string kBuy = "购买", kCards = " 张";
    std::uint64_t cards = 0;
    // Lengths are in UTF-8 bytes: kBuy has 6 and kCards 4, so a framed subject has at least 11.
    // The size test also keeps the position of the last compare and the length taken below from
    // wrapping.
    const bool framed = subjectText.size() > kBuy.size() + kCards.size() &&
                        subjectText.compare(0, kBuy.size(), kBuy) == 0 &&
                        subjectText.compare(subjectText.size() - kCards.size(), kCards.size(), kCards) == 0;
    // || stops at the first failure, so substr runs only on a framed subject. "购买60 张" has 12
    // bytes, and the 2 from offset 6 give 60. The price limit of 1000000 keeps the later cast to
    // int exact.
    if (!framed ||
        !params::number(subjectText.substr(kBuy.size(), subjectText.size() - kBuy.size() - kCards.size()),
                        1000000, &cards) ||
        cards == 0 || price <= 0 || price > 1000000) {
        WEB_WARN("payment: Alipay trade %s names no product (%lld yuan, subject of %zu bytes): nothing added",
                 tradeNo.c_str(), static_cast<long long>(price), subjectText.size());
        return paymentAnswer(400, false, "no such product");
    }
    // Derived from the trade number alone, so a repeated notification finds the order the first
    // one made.
    const std::string orderId = "ali" + tradeNo;
    // The order is made (when new) with one store connection, confirmed with the next.
    auto made = [&]() -> std::optional<HttpAnswer> {
        // The lease ends with this lambda, before confirm takes its own. A returned answer ends
        // the request; nullopt means the order exists and can be confirmed.
        auto lease = pool_.take();
        auto existing = lease->findOrder(orderId);
        // NotFound is the usual first notification; other failures fall to the next branch, so a
        // failing store is not taken for a new order.
        if (existing.isNotFound()) {
            auto products = lease->products(ops::kKind);
            if (!products) return paymentAnswer(503, false, "try again");
            const store::ProductRecord* product = nullptr;
            // There is no break: if several products match in price and cards, the last wins.
            // product points into *products, which lives until the order is created.
            for (const auto& pr : *products)
                if (pr.price == price && static_cast<std::uint64_t>(pr.cards) == cards) product = &pr;
            if (!product) {
                WEB_WARN("payment: Alipay trade %s: no product of %lld yuan for %llu cards: nothing added",
                         tradeNo.c_str(), static_cast<long long>(price),
                         static_cast<unsigned long long>(cards));
                return paymentAnswer(400, false, "no such product");
            }
            auto created = lease->createOrderWithId(orderId, userId, *product, kAlipayKind);
            if (created.isNotFound()) {
                WEB_WARN("payment: Alipay trade %s for unknown user %u: nothing added", tradeNo.c_str(),
                         userId);
                return paymentAnswer(404, false, "no such user");
            }
            // Conflict: a notification racing this one made it first; the confirmation sorts them out.
            if (!created && created.status() != store::StoreResult::Conflict)
                return paymentAnswer(503, false, "try again");
        } else if (!existing) {
            return paymentAnswer(503, false, "try again");
        } else if (existing->userId != userId) {
            WEB_WARN("payment: Alipay trade %s names another payer than its order: nothing added",
                     tradeNo.c_str());
            return paymentAnswer(400, false, "trade of another user");
        }
        return std::nullopt;
    }();
    if (made) return *made;
    // A wrong price for an order that existed already shows up here, as Refused from the store.
    return confirm(orderId, static_cast<int>(price), r.peer);
}

HttpAnswer WebService::avatar(const HttpRequest& r) {
    const std::string_view rest = r.path.substr(std::string_view("/avatar/").size());
    FileAnswer a;
    if (r.method == "GET") {
        a = files_.getAvatar(rest);
    } else if (r.method == "PUT" || r.method == "POST") {
        std::uint32_t user = 0;
        // A password over 128 bytes is refused before the request takes a connection from the
        // pool.
        if (!params::userId(std::string(r.userHeader), &user) || r.passwordHeader.empty() ||
            r.passwordHeader.size() > 128)
            return plain(401, "X-Mj-User and X-Mj-Password name the avatar's owner");
        auto lease = pool_.take();
        auto who = lease->authenticate(user, std::string(r.passwordHeader));
        // Tested before !who, so that a store failure gives 503 and is not reported as bad
        // credentials.
        if (who.isError()) {
            WEB_WARN("avatar: sign-in of user %u not checked, the store failed: %s", user,
                     who.error().c_str());
            return plain(503, "try again");
        }
        if (!who) {
            WEB_INFO("avatar: upload for user %u refused from %s: bad credentials", user, r.peer.c_str());
            return plain(401, "bad credentials");
        }
        a = files_.putAvatar(rest, r.contentType, r.body, user);
    } else {
        return plain(405, "GET or PUT");
    }
    return {a.status, a.contentType, std::move(a.body)};
}

// Needs no store connection. now() goes to both calls, so they work by the same clock as the
// start-up sweep.
HttpAnswer WebService::voice(const HttpRequest& r) {
    const std::string_view name = r.path.substr(std::string_view("/voice/").size());
    FileAnswer a;
    if (r.method == "GET")
        a = files_.getVoice(name, now());
    else if (r.method == "PUT")
        a = files_.putVoice(name, r.contentType, r.body, now());
    else
        return plain(405, "GET or PUT");
    if (a.status >= 400 && r.method == "PUT")
        WEB_INFO("voice: upload refused (%d) from %s", a.status, r.peer.c_str());
    return {a.status, a.contentType, std::move(a.body)};
}

}  // namespace server::web
