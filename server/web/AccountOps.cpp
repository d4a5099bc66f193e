// Sign-in and account: WeChat login, the user's data, the login notice, device registration
// and the game's share texts.

#include "server/web/DevWeChat.h"
#include "server/web/Json.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Params.h"
#include "server/web/Texts.h"
#include "server/web/WebLog.h"

namespace server::web::ops {

// Turns a signed WeChat code into a login secret, which goes out as Password. The code is checked
// before it is recorded as used, so a badly signed or expired one leaves no row, and it is spent
// before the login, so a store failure after that means the client needs a new code.
std::string userLoginWithWX(CallContext& call, const Params& p) {
    static const char* kMethod = "UserLoginWithWX";
    std::uint64_t site = 0;
    // siteid is only checked for its range; the login doesn't depend on its value.
    if (!params::number(p.at("siteid"), 65535, &site)) return badParameter(kMethod, "siteid");
    if (!isOurKind(p.at("kindid"))) return refused(text::kWrongKind);
    DevCode code;
    std::string why;
    if (!readDevCode(p.at("code"), call.settings.wechatDevKey, call.now,
                     call.settings.wechatCodeMaxAgeSeconds, &code, &why)) {
        WEB_INFO("%s: authorisation code refused from %s: %s", kMethod, call.peer.c_str(), why.c_str());
        return refused(text::kWeChatCodeInvalid);
    }
    // The nonce is recorded with the moment the code itself runs out. A code issued at 1000 with a
    // maximum age of 300 gets 1300, the last second at which readDevCode() accepts it.
    auto used =
        call.store.useAuthorisationCode(code.nonce, code.issuedAt + call.settings.wechatCodeMaxAgeSeconds);
    // Tested ahead of the general failure, which would report a repeated code as a store error.
    if (used.status() == store::StoreResult::Conflict) {
        WEB_WARN("%s: an authorisation code came again from %s", kMethod, call.peer.c_str());
        return refused(text::kWeChatCodeUsed);
    }
    if (!used) return storeFailed(kMethod, used.error());
    auto login = call.store.loginWithWeChat(code.profile, call.settings.startCards);
    if (!login) return storeFailed(kMethod, login.error());
    auto secret = call.store.issueLoginSecret(login->user.userId, call.settings.loginSecretSeconds);
    if (!secret) return storeFailed(kMethod, secret.error());
    WEB_INFO("%s: user %u signed in with WeChat%s", kMethod, login->user.userId,
             login->created ? " (new)" : "");
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "").field("UserID", login->user.userId);
    j.field("Password", *secret).endObject();
    return j.text();
}

std::string userLoginWithId(CallContext& call, const Params& p) {
    static const char* kMethod = "UserLoginWithId";
    // The client takes any code but 0 for success here: every failure answers 0.
    store::UserRecord user;
    // signIn() fills user or hands back the finished failure answer; the closing 0 is the code
    // this client needs in it.
    if (auto failed = signIn(call, kMethod, p.at("userId"), p.at("pwd"), &user, 0)) return *failed;
    auto tally = call.store.matchTally(user.userId);
    if (!tally) return storeFailed(kMethod, tally.error(), 0);
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.beginObject("Content");
    j.field("CbGender", static_cast<int>(user.gender)).field("lv", 1).field("RoomCardNum", user.roomCards);
    j.beginObject("UserScoreInfo");
    // Of these scores only wins, losses and draws come from the store; the others are fixed at 0
    // but still sent.
    j.field("LGameGold", 0).field("LInsureScore", 0).field("LPointNum", 0).field("LTicketNum", 0);
    j.field("LExperience", 0).field("LWinCount", tally->wins).field("LLostCount", tally->losses);
    j.field("LDrawCount", tally->draws).field("LFleeCount", 0);
    j.endObject();
    j.field("c_Compellation", "").field("C_IDNO", "");
    j.endObject().endObject();
    return j.text();
}

std::string getLoginNotice(CallContext& call, const Params& p) {
    static const char* kMethod = "new_GetLoginNotice";
    std::uint64_t type = 0;
    if (!params::number(p.at("typeid"), 1000, &type)) return badParameter(kMethod, "typeid");
    if (!isOurKind(p.at("kindid"))) return refused(text::kWrongKind);
    auto notice = call.store.loginNotice(static_cast<int>(type), kKind);
    // Having no notice is a normal outcome: a default NoticeRecord goes out with Retcode 1. Other
    // failures are reported as the store's.
    if (!notice && !notice.isNotFound()) return storeFailed(kMethod, notice.error());
    const store::NoticeRecord n = notice ? *notice : store::NoticeRecord{};
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "").field("Notice", n.text).field("Url", n.url);
    j.field("Isshow", n.showMode).endObject();
    return j.text();
}

// Checks the parameters before the one store call at the end, so a refused request registers
// nothing.
std::string addMobileReg(CallContext& call, const Params& p) {
    static const char* kMethod = "AddMobileReg";
    store::DeviceRecord d;
    // Sent from the first screen, before anyone signed in: user 0 is a device without a user.
    if (!params::userId(p.at("userid"), &d.userId, true)) return badParameter(kMethod, "userid");
    if (!isOurKind(p.at("kindid"))) return refused(text::kWrongKind);
    std::uint64_t place = 0;
    if (!params::number(p.at("placeid"), 1000000, &place)) return badParameter(kMethod, "placeid");
    d.placeId = static_cast<int>(place);
    // Compared as text with both allowed values, so "01" or an empty value is refused rather than
    // taken for a device without iOS.
    if (p.at("isIOS") != "0" && p.at("isIOS") != "1") return badParameter(kMethod, "isIOS");
    d.ios = p.at("isIOS") == "1";
    if (p.at("IsReg") != "0" && p.at("IsReg") != "1") return badParameter(kMethod, "IsReg");
    // Each row ties a parameter name to the field of d that takes it, so a further text of this
    // kind needs only a row here. The pointers lead into d, which the loop fills directly.
    const struct {
        const char* name;
        std::string* to;
    } texts[] = {{"kindversion", &d.appVersion},
                 {"phone", &d.phone},
                 {"phoneversion", &d.phoneVersion},
                 {"machine", &d.machine}};
    for (const auto& t : texts) {
        if (!params::plainText(p.at(t.name), 128)) return badParameter(kMethod, t.name);
        *t.to = p.at(t.name);
    }
    // plainText() lets an empty text through, as readDevCode() relies on for the avatar, so the
    // one text that must not be empty is checked here.
    if (d.machine.empty()) return badParameter(kMethod, "machine");
    d.kindId = kKind;
    if (auto r = call.store.registerDevice(d); !r) return storeFailed(kMethod, r.error());
    return retcodeAnswer(1, "");
}

std::string getShareInfo(CallContext& call, const Params& p) {
    static const char* kMethod = "GetShareInfo";
    if (!isOurKind(p.at("kindid"))) return refused(text::kWrongKind);
    auto share = call.store.shareText(kKind, "game");
    // Unlike a missing notice, a missing share text is refused. This has to come before the !share
    // test, which holds for notFound as well and would report a store failure.
    if (share.isNotFound()) return refused(text::kBadParameter);
    if (!share) return storeFailed(kMethod, share.error());
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "").field("title", share->title);
    j.field("detail", share->detail).field("img", share->img).field("url", share->url).endObject();
    return j.text();
}

}  // namespace server::web::ops
