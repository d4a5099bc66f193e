/*
 * Plays the Android side of the bridge on a desktop: a Java method the core calls is matched
 * against the known ones and answered from the configuration, with a record, or by calling a
 * native entry back. Settings are loaded first and the command line then overrides some of them. A
 * sign-in leaves its code in code_, which the core fetches with a separate string call. Payment
 * calls are recorded here and then handed to pay().
 */
#include "platform/DesktopHost.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "platform/DevWeChatCode.h"
#include "platform/NativeEntries.h"
#include "platform/RecordFile.h"
#include "platform/SettingsFile.h"

namespace platform {

namespace {

// Only the exact texts "1" and "true" mean on. A setting that is present with other text, such as
// "yes", is off even where the default is on.
bool flag(const SettingsFile& f, const char* name, bool def) {
    if (!f.has(name)) return def;
    return f.get(name) == "1" || f.get(name) == "true";
}

eng::Value list(const std::vector<std::string>& args) {
    eng::ValueVector v;
    for (const auto& a : args) v.emplace_back(a);
    return eng::Value(std::move(v));
}

const char* oneZero(bool on) {
    return on ? "1" : "0";
}

}  // namespace

DesktopHostConfig DesktopHostConfig::load() {
    DesktopHostConfig c;
    SettingsFile f;
    const std::string writable = eng::FileUtils::getInstance()->getWritablePath() + "DesktopHost.xml";
    f.loadFirst({writable, "res/GameCfg/DesktopHost.xml"});
    c.appVersion = f.get("AppVersion");
    c.weChatOpenId = f.get("WeChatOpenId");
    c.weChatNickname = f.get("WeChatNickname");
    c.weChatSex = std::atoi(f.get("WeChatSex", "0").c_str());
    c.weChatCode = f.get("WeChatCode");
    c.updateResult = std::atoi(f.get("UpdateResult", "200").c_str());
    c.sdcardPath = f.get("SDCardPath");
    // The settings count from 1 and the array from 0: phoneInfo[0] comes from "PhoneInfo1" and
    // phoneInfo[4] from "PhoneInfo5".
    for (size_t i = 0; i < c.phoneInfo.size(); ++i)
        c.phoneInfo[i] = f.get("PhoneInfo" + std::to_string(i + 1));
    c.weChatInstalled = flag(f, "WeChatInstalled", true);
    c.dingTalkInstalled = flag(f, "DingTalkInstalled", true);
    c.dingTalkSupported = flag(f, "DingTalkSupported", true);
    c.alipayInstalled = flag(f, "AlipayInstalled", true);
    c.alipaySupported = flag(f, "AlipaySupported", true);
    c.completePayments = flag(f, "CompletePayments", false);
    c.paymentOutcome = f.get("PaymentOutcome");
    // Assigned only when the setting is present, so that the struct's built-in default stands
    // otherwise. The same holds for the payment key.
    if (f.has("WeChatPayNotifyUrl")) c.weChatPayNotifyUrl = f.get("WeChatPayNotifyUrl");
    if (f.has("PaymentKey")) c.paymentKey = f.get("PaymentKey");
    return c;
}

bool DesktopHostConfig::applyCommandLine(int argc, const char* const* argv) {
    const std::pair<const char*, std::string*> options[] = {
        {"--room", &deepLinkRoom},
        {"--wechat-code", &weChatCode},
        {"--wechat-id", &weChatOpenId},
        {"--wechat-name", &weChatNickname},
    };
    for (int i = 1; i < argc; ++i) {
        // Taking a value also advances i, so the value is not itself looked up as an option: with
        // "--room 12 --wechat-code abc", i goes from 1 to 2 and the outer loop continues at 3.
        // Options read before one that lacks its value stay applied when false is returned.
        for (const auto& [name, value] : options) {
            if (std::strcmp(argv[i], name) != 0) continue;
            if (i + 1 >= argc) return false;
            *value = argv[++i];
            break;
        }
    }
    return true;
}

DesktopHost::DesktopHost() : DesktopHost(DesktopHostConfig::load()) {}

DesktopHost::DesktopHost(DesktopHostConfig config) : config_(std::move(config)) {
    // Starts with the full list, so that hasStaticMethod() says no only for unknown methods and
    // those taken out by removeMethod().
    for (const auto& m : javamethods::all()) methods_.insert(m);
}

bool DesktopHost::hasStaticMethod(const JavaMethod& m) const {
    return methods_.count(m) != 0;
}

std::string DesktopHost::callStaticStringMethod(const JavaMethod& m) {
    if (m == javamethods::kGetAppVersion) return config_.appVersion;
    if (m == javamethods::kGetCode) return code_;
    if (m == javamethods::kGetSDCardPath) {
        std::string path = config_.sdcardPath;
        // The fallback is worked out on each call and not stored, so config_.sdcardPath stays
        // empty.
        if (path.empty()) path = eng::FileUtils::getInstance()->getWritablePath() + "sdcard";
        eng::FileUtils::getInstance()->createDirectory(path);
        return path;
    }
    return {};
}

void DesktopHost::callStaticVoidMethod(const JavaMethod& m) {
    appendRecord(kCallsFile, {{"class", m.cls}, {"method", m.name}});
    // Both answers come through native entries before this method returns, so the caller must be
    // ready to be called back from inside its own call.
    if (m == javamethods::kLoginWX) {
        approveWeChatSignIn();
    } else if (m == javamethods::kCheckAppUpdate) {
        native::UpdateManager_checkupdateAndroidResult(config_.updateResult);
    }
}

void DesktopHost::callStaticVoidMethod(const JavaMethod& m, const std::vector<std::string>& args) {
    if (m == javamethods::kShareToDingTalk || m == javamethods::kShareLinkToDingTalk) {
        appendRecord(kSharesFile, {{"method", m.name}, {"args", list(args)}});
        return;
    }
    if (m != javamethods::kPay) return;
    appendRecord(kPaymentsFile, {{"args", list(args)}});
    // This exact triple asks for the phone details and is not a payment. It has already been
    // written to the payments file, but it never reaches pay().
    if (args == std::vector<std::string>{"30", "0.01", "1"}) {
        const auto& p = config_.phoneInfo;
        native::AppActivity_GetPhoneInfo(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(),
                                         p[4].c_str());
        return;
    }
    pay(args);
}

void DesktopHost::approveWeChatSignIn() {
    if (!config_.weChatInstalled) {
        native::AppActivity_InstallWechatText();
        return;
    }
    // code_ has to be set before the success entry below runs, because the core may ask for the
    // code from inside that entry. A configured code is handed out unchanged at each sign-in; a
    // fresh one differs through its time and nonce.
    if (!config_.weChatCode.empty()) {
        code_ = config_.weChatCode;
    } else {
        DevWeChatIdentity who;
        who.openId = config_.weChatOpenId;
        who.nickname = config_.weChatNickname;
        who.sex = config_.weChatSex;
        const std::string key = KitSettings::getInstance()->get("WeChatAppSecret");
        code_ = makeDevWeChatCode(who, static_cast<std::int64_t>(std::time(nullptr)), randomNonce(), key);
    }
    // The player approves at once.
    native::WXEntryActivity_WXLoginSuc();
}

void DesktopHost::deliverStartupInfo() {
    native::AppActivity_SetConfigInfo(oneZero(config_.weChatInstalled));
    native::AppActivity_SetDingTalkInstall(oneZero(config_.dingTalkInstalled));
    native::AppActivity_SetDingTalkSupport(oneZero(config_.dingTalkSupported));
    native::AppActivity_SetZFBaoInstall(oneZero(config_.alipayInstalled));
    native::AppActivity_SetZFBaoSupport(oneZero(config_.alipaySupported));
    if (!config_.deepLinkRoom.empty()) native::AppActivity_SetMwSDKParame(config_.deepLinkRoom.c_str());
}

}  // namespace platform
