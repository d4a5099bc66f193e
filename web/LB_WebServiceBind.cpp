// The invitation ("bind") operations: whether the mode is on, the player's progress, the two
// reward claims and the invitation share texts.

#include <string>

#include "account/LB_User.h"
#include "app/text/SundryText.h"
#include "engine/NotificationCenter.h"
#include "engine/Value.h"
#include "web/LB_WebService.h"
#include "web/WebJson.h"
#include "web/WebNames.h"

using namespace webjson;

namespace {

// A null object is how the handlers here report an answer they could not use.
void post(const char* name, eng::Ref* object = nullptr) {
    eng::NotificationCenter::getInstance()->postNotification(name, object);
}

std::string userIdText() {
    return std::to_string(LB_User::getInstance()->getUserID());
}

// The invited players: "cellCount" and per player k "Played<k>", "addtimeStr<k>", "name<k>" (the
// name travels in Base64).
void readFriends(const Json& friends, eng::ValueMap& to) {
    // Readers loop k from 0 to cellCount - 1. The index advances for every element, even one that
    // lacks members, so the keys of one player stay together: with two players and no name for the
    // first, "name0" is absent and "name1" still belongs to the second.
    to["cellCount"] = int(friends.Size());
    int k = 0;
    for (const Json& f : friends.GetArray()) {
        const std::string n = std::to_string(k++);
        copyBool(f, "played", to, "Played" + n);
        copyText(f, "addtimeStr", to, "addtimeStr" + n);
        if (auto name = readText(member(f, "name"))) to["name" + n] = Sundry::base64_decode(*name);
    }
}

// Five values: the four reward amounts in the order the screen shows them, then the maximum.
void readConfig(const Json& config, eng::ValueMap& to) {
    // The order is not numeric: config0 is reward2 and config1 is reward1. With reward1 to reward4
    // being 5, 10, 15 and 20, config0 to config3 become 10, 5, 20 and 15, and config4 holds max. A
    // missing amount becomes 0, so all five keys exist. The list, configCount and the loop bound
    // must change together.
    static const char* const kSources[] = {"reward2", "reward1", "reward4", "reward3", "max"};
    to["configCount"] = 5;
    for (int n = 0; n < 5; ++n) to["config" + std::to_string(n)] = intOr0(config, kSources[n]);
}

// Decodes both reward claims, which differ just in the notification. Retcode is passed on without
// being judged, so a refusal arrives as a dictionary with its code and message; a null object
// means the text could not be parsed.
void postClaim(const std::string& text, const char* notification) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        post(notification);
        return;
    }
    eng::ValueMap answer;
    copyInt(doc, "Retcode", answer);
    copyText(doc, "Messagee", answer);
    copyInt(doc, "cardnum", answer);
    post(notification, eng::Dictionary::createWithMap(std::move(answer)));
}

}  // namespace

void LB_WebService::requestGetBindMode() {
    send(webwire::kGetBindMode, {}, webnames::kBindMode, false);
}

void LB_WebService::requestGetBindInfo() {
    send(webwire::kGetBindProgress, {userIdText()}, webnames::kBindInfo, false);
}

void LB_WebService::requestGetBindReward1(const std::string& inviterCode) {
    send(webwire::kGetBindReward1, {userIdText(), inviterCode}, webnames::kBindReward1, false);
}

void LB_WebService::requestGetBindReward2() {
    send(webwire::kGetBindReward2, {userIdText()}, webnames::kBindReward2, false);
}

void LB_WebService::requestBindShareMessage() {
    send(webwire::kGetBindShare, {userIdText(), LB_User::getInstance()->getAccountName()},
         webnames::kBindShare, true, false);
}

// Posts nothing on any failure, so listeners keep whatever state they had before the request.
void LB_WebService::responseGetBindMode(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) return;
    // An answer without Retcode is let through. One that has it must read as 1: a value that is
    // not a number gives an empty optional, which compares unequal to 1 and ends the handler too.
    if (const Json* retcode = member(doc, "Retcode"); retcode && readInt(retcode) != 1) return;
    const Json* content = member(doc, "Content");
    if (!content) return;
    // IsTrue accepts the JSON literal true alone; a 1 or the text "true" in Content is reported as
    // false.
    post(webnames::kBindMode, eng::Dictionary::createWithMap({{"Content", content->IsTrue()}}));
}

void LB_WebService::responseGetBindInfo(const std::string& text) {
    rapidjson::Document doc;
    // A missing Retcode reads as 0, so it is reported like a refusal: a null object, without the
    // service's message.
    if (!parseObject(text, doc) || intOr0(doc, "Retcode") != 1) {
        post(webnames::kBindInfo);
        return;
    }
    eng::ValueMap answer{{"Retcode", 1}};
    copyText(doc, "Messagee", answer);
    // Without userinfo the notification still goes out with Retcode 1, so listeners must check for
    // cellCount and configCount before they use the numbered keys.
    if (const Json* info = objectMember(doc, "userinfo")) {
        if (const Json* friends = arrayMember(*info, "friList")) readFriends(*friends, answer);
        if (const Json* config = objectMember(*info, "config")) readConfig(*config, answer);
        copyInt(*info, "userid", answer);
        copyBool(*info, "played", answer);
        copyBool(*info, "showbind", answer);
        copyInt(*info, "codeid", answer);
        copyInt(*info, "cardnum", answer);
        copyInt(*info, "overnum", answer);
        copyText(*info, "regdateStr", answer);
        copyText(*info, "useridx16", answer);
    }
    post(webnames::kBindInfo, eng::Dictionary::createWithMap(std::move(answer)));
}

void LB_WebService::responseGetBindReward1(const std::string& text) {
    postClaim(text, webnames::kBindReward1);
}

void LB_WebService::responseGetBindReward2(const std::string& text) {
    postClaim(text, webnames::kBindReward2);
}

// The share texts are posted for Retcode 1; both other cases, a refusal and unreadable text, look
// the same to the listener, a null object. A text missing from an accepted answer leaves its key
// out.
void LB_WebService::responseBindShareInfo(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc) || intOr0(doc, "Retcode") != 1) {
        post(webnames::kBindShare);
        return;
    }
    eng::ValueMap answer;
    copyInt(doc, "Retcode", answer);
    for (const char* key : {"title", "detail", "img", "url"}) copyText(doc, key, answer);
    post(webnames::kBindShare, eng::Dictionary::createWithMap(std::move(answer)));
}
