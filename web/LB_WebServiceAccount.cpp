// Sign-in and account operations: WeChat login, user information, login notice and device
// registration.

#include "account/AccountKeys.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/Value.h"
#include "platform/Kits.h"
#include "web/LB_WebService.h"
#include "web/WebJson.h"
#include "web/WebNames.h"

using namespace webjson;

namespace {

// With no object the notification goes out with a null payload; responseWechatLogin uses that to
// report an answer it could not parse.
void post(const char* name, eng::Ref* object = nullptr) {
    eng::NotificationCenter::getInstance()->postNotification(name, object);
}

std::string userIdText() {
    return std::to_string(LB_User::getInstance()->getUserID());
}

// The analytics kit takes the level as text; the service may send it as a number.
std::string levelText(const Json& content) {
    // Text is tried first and handed on unchanged. A number becomes its decimal text, and an lv
    // that is missing or reads as neither gives "0".
    const Json* lv = member(content, "lv");
    if (auto text = readText(lv)) return *text;
    return std::to_string(readInt(lv).value_or(0));
}

}  // namespace

void LB_WebService::requestWechatLogin(const std::string& code, bool) {
    // The WeChat login shows no overlay of its own; the first-login screen puts one up.
    send(webwire::kUserLoginWithWX, {code, "0", std::string(webwire::kPrivateRoomKind)},
         webnames::kWechatLogin, false);
}

// An id of 0 or an empty password leaves nothing to sign in with, so the call returns before send.
// No kUserInfo notification follows in that case, and a caller must not wait for one.
void LB_WebService::requestUserInfo() {
    LB_User* user = LB_User::getInstance();
    if (user->getUserID() == 0 || user->getPassword().empty()) return;
    send(webwire::kUserLoginWithId, {userIdText(), user->getPassword()}, webnames::kUserInfo, true, false);
}

void LB_WebService::requestLoginNotice(bool) {
    send(webwire::kGetLoginNotice, {"0", std::string(webwire::kPrivateRoomKind)}, webnames::kLoginNotice,
         false);
}

void LB_WebService::requestSendUserPhoneInfo(const std::string& phone, const std::string& phoneversion,
                                             const std::string& machine) {
    ENG_LOG("phone(设备名)=%s,phoneversion(设备版本号)=%s,machine(设备号)=%s", phone.c_str(),
            phoneversion.c_str(), machine.c_str());
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // The stored flag has the opposite sense of this variable: it is false until a registration
    // has been sent. On the first call the key is absent, the default false makes `first` true and
    // the last value sent is "1"; later calls read true and send "0". The flag is written before
    // the request leaves, so it records the attempt and not the service's answer.
    const bool first = !settings->getBoolForKey(webnames::kIsRegFirst, false);
    if (first) {
        settings->setBoolForKey(webnames::kIsRegFirst, true);
        settings->flush();
    }
    send(webwire::kAddMobileReg,
         {userIdText(), std::string(webwire::kPrivateRoomKind), appVersion_, phone, "1", phoneversion,
          machine, "0", first ? "1" : "0"},
         webnames::kSendUserPhoneInfo, false);
}

// Three outcomes reach the listeners under one name: no object when the text cannot be parsed,
// Retcode and Messagee when the service refuses, and additionally UserID and Password when Retcode
// is 1. A missing Retcode reads as 0 and counts as a refusal.
void LB_WebService::responseWechatLogin(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("Parse WechatLogin result error!");
        post(webnames::kWechatLogin);
        return;
    }
    const int32_t retcode = intOr0(doc, "Retcode");
    eng::ValueMap answer{{"Retcode", retcode}, {"Messagee", textOrEmpty(doc, "Messagee")}};
    if (retcode == 1) {
        const int32_t userId = intOr0(doc, "UserID");
        std::string secret = textOrEmpty(doc, "Password");
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        eng::SecureStore* secure = eng::SecureStore::getInstance();
        // The id goes to the plain settings and the password to the secure store. Both are flushed
        // before the notification is posted, so a listener that reads them back finds the new
        // pair.
        settings->setIntegerForKey(accountkeys::kWeChatLoginUserId, userId);
        secure->setString(accountkeys::kWeChatLoginPassword, secret);
        settings->flush();
        secure->flush();
        answer["UserID"] = userId;
        // The move must stay after setString, since it empties the local copy that the secure
        // store is given.
        answer["Password"] = std::move(secret);
    }
    post(webnames::kWechatLogin, eng::Dictionary::createWithMap(std::move(answer)));
}

// Fills LB_User from the answer and posts a short dictionary as the signal to read it. Text that
// cannot be parsed changes nothing in the user and posts nothing, unlike in responseWechatLogin.
void LB_WebService::responseUserInfo(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("Parse responseUserInfo result error!");
        return;
    }
    LB_User* user = LB_User::getInstance();
    // Cleared before Retcode is examined, so a refused answer or one without Content leaves 0
    // cards and not the count from an earlier answer.
    user->setRoomCardCount(0);
    eng::ValueMap answer;
    copyText(doc, "Messagee", answer, "UserMessage");
    const int32_t retcode = intOr0(doc, "Retcode");
    // Here 0 is the refusal, and a missing Retcode is treated the same way. Any other value goes
    // on to read Content.
    if (retcode == 0) {
        answer["Retcode"] = 0;
        post(webnames::kUserInfo, eng::Dictionary::createWithMap(std::move(answer)));
        return;
    }
    if (const Json* content = objectMember(doc, "Content")) {
        user->setGender(static_cast<uint8_t>(intOr0(*content, "CbGender")));
        LB_GameCfg* cfg = LB_GameCfg::getInstance();
        if (cfg->isAnalyticsOn()) platform::Kits::analytics()->setUserLevel(levelText(*content));
        user->setRoomCardCount(intOr0(*content, "RoomCardNum"));
        if (const Json* score = objectMember(*content, "UserScoreInfo")) {
            struct Field {
                const char* name;
                void (LB_User::*set)(int32_t);
            };
            // Pairs each score member with the setter that takes it; a further score needs just
            // one more row. A member that is absent or not a number skips its setter, so the user
            // keeps the earlier value.
            static const Field kFields[] = {
                {"LGameGold", &LB_User::setGameGold},
                {"LInsureScore", &LB_User::setInsureGold},
                {"LPointNum", &LB_User::setGameShell},
                {"LTicketNum", &LB_User::setGameTicket},
                {"LExperience", &LB_User::setCurrentExperience},
                {"LWinCount", &LB_User::setWinCount},
                {"LLostCount", &LB_User::setLoseCount},
                {"LDrawCount", &LB_User::setDrawCount},
                {"LFleeCount", &LB_User::setFleeCount},
            };
            for (const Field& f : kFields)
                if (auto v = readInt(member(*score, f.name))) (user->*f.set)(*v);
            // Set inside the score block: an accepted answer without UserScoreInfo is posted with
            // no Retcode key, and a listener has to allow for that.
            answer["Retcode"] = retcode;
        }
        // In contrast to the scores, a missing text here overwrites the stored one with an empty
        // string.
        user->setAntiName(textOrEmpty(*content, "c_Compellation"));
        user->setAntiIdentify(textOrEmpty(*content, "C_IDNO"));
    }
    post(webnames::kUserInfo, eng::Dictionary::createWithMap(std::move(answer)));
}

// The dictionary has the same three keys whether the service accepts or refuses, so a listener can
// read them without checking. Text that cannot be parsed posts nothing.
void LB_WebService::responseLoginNotice(const std::string& text) {
    rapidjson::Document doc;
    if (!parseObject(text, doc)) {
        ENG_LOG("Parse responseLoginNotice result error!");
        return;
    }
    eng::ValueMap answer;
    if (intOr0(doc, "Retcode") == 1) {
        answer["Notice"] = textOrEmpty(doc, "Notice");
        answer["WebUrl"] = textOrEmpty(doc, "Url");
        // A missing Isshow gives 0, which stays distinct from the -1 set below for a refused
        // request.
        answer["Isshow"] = intOr0(doc, "Isshow");
    } else {
        ENG_LOG("Get loginNoticeInfo result failed!");
        answer["Notice"] = "";
        answer["WebUrl"] = "";
        answer["Isshow"] = -1;
    }
    post(webnames::kLoginNotice, eng::Dictionary::createWithMap(std::move(answer)));
}
