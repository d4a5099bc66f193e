// The room-card shop's operations: the product list, the payment help texts and the WeChat
// payment order.

#include <string>

#include "account/LB_User.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Value.h"
#include "web/LB_WebService.h"
#include "web/WebJson.h"
#include "web/WebNames.h"

using namespace webjson;

namespace {

// Unlike the other handlers' failures, those in this shop code are logged and not posted, so an
// object accompanies each notification sent from here.
void post(const char* name, eng::Ref* object = nullptr) {
    eng::NotificationCenter::getInstance()->postNotification(name, object);
}

// Renames the service's members to the keys the shop reads. A member missing from the row leaves
// its key out, so a reader must not count on all six.
eng::Dictionary* product(const Json& row) {
    eng::ValueMap p;
    copyInt(row, "Bid", p, "RechargeID");
    copyInt(row, "IconId", p, "RechargeIconID");
    copyInt(row, "Gold", p, "RechargeGold");
    copyText(row, "Name", p, "RechargeName");
    copyText(row, "Subject", p, "RechargeSubject");
    copyText(row, "Type", p, "RechargeType");
    return eng::Dictionary::createWithMap(std::move(p));
}

}  // namespace

void LB_WebService::requestRechargeInfo() {
    send(webwire::kRequestProducts, {std::string(webwire::kPrivateRoomKind), "2"}, webnames::kRechargeInfo,
         true, false);
}

void LB_WebService::requestRechatgeText() {
    send(webwire::kGetLinkInfo2, {}, webnames::kRechargeText, true, false);
}

// Price and card count are passed on as the text the caller gives, without a range check here. The
// values must keep the operation's parameter order, because send matches them by position.
void LB_WebService::requestWeChatRecharge(const std::string& price, const std::string& cardnum) {
    send(webwire::kWeinxinpay,
         {price, cardnum, std::to_string(LB_User::getInstance()->getUserID()),
          std::string(webwire::kWeChatPayKind)},
         webnames::kWeChatRecharge, true, false);
}

// Posts an array with one dictionary per product, in the order of the answer. On unreadable text
// or a Retcode other than 1 no notification follows.
void LB_WebService::responseRechargeInfo(const std::string& text) {
    ENG_LOG("resultjson :%s", text.c_str());
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("responseRechargeInfo result error!");
        return;
    }
    if (intOr0(doc, "Retcode") != 1) {
        ENG_LOG("Get RechargeInfo result failed!");
        return;
    }
    // Created before Content is examined: an accepted answer without Content or Goldstore posts an
    // empty array, so a listener can tell "no products" from a failure, which posts nothing.
    eng::RefArray* products = eng::RefArray::create();
    if (const Json* content = objectMember(doc, "Content"))
        if (const Json* store = arrayMember(*content, "Goldstore"))
            for (const Json& row : store->GetArray()) products->push_back(product(row));
    post(webnames::kRechargeInfo, products);
}

void LB_WebService::responseRechargeText(const std::string& text) {
    ENG_LOG("resultjson :%s", text.c_str());
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("responseRechargeText result error!");
        return;
    }
    if (intOr0(doc, "Retcode") != 1) {
        ENG_LOG("Get RechargeText result failed!");
        return;
    }
    // The two help texts are copied under other names; a missing one leaves its key out, and the
    // notification is posted even when both are absent.
    eng::ValueMap answer;
    copyText(doc, "weixin", answer, "WeiXininfor");
    copyText(doc, "tel", answer, "Telinfor");
    post(webnames::kRechargeText, eng::Dictionary::createWithMap(std::move(answer)));
}

void LB_WebService::responseWeChatRecharge(const std::string& text) {
    ENG_LOG("resultjson=%s", text.c_str());
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("Parse WechatPay result error!");
        return;
    }
    // Retcode plays no part here: a readable Prepay_id is what decides. The payload is an
    // eng::String and not a dictionary, so the listener must treat it as such.
    if (auto prepayId = readText(member(doc, "Prepay_id")))
        post(webnames::kWeChatRecharge, eng::String::create(*prepayId));
}
