#pragma once
// The host activity of a desktop build. It answers the Java methods from its settings
// ("DesktopHost.xml") and the command line, records payments and shares in files under the
// writable directory, and calls the native entries back as an Android host would.

#include <array>
#include <set>
#include <string>

#include "platform/HostActivity.h"

namespace platform {

struct DesktopHostConfig {
    std::string appVersion;
    // The WeChat identity the player approves on this machine. LoginWX hands out a fresh
    // development code for it (signed with the kit setting "WeChatAppSecret", the key the
    // reference web service checks).
    std::string weChatOpenId;
    std::string weChatNickname;
    int weChatSex = 0;
    // A fixed code handed out instead of a fresh one (tests of refused codes); empty: fresh.
    std::string weChatCode;
    // What checkAppUpdate reports (200: up to date).
    int updateResult = 200;
    // External storage; empty means "<writable dir>/sdcard".
    std::string sdcardPath;
    // The five strings of GetPhoneInfo (s3 phone, s2 version, s5 machine).
    std::array<std::string, 5> phoneInfo;
    // Without WeChat, LoginWX answers with the "install WeChat" entry instead of a code.
    bool weChatInstalled = true;
    bool dingTalkInstalled = true;
    bool dingTalkSupported = true;
    bool alipayInstalled = true;
    bool alipaySupported = true;
    // Report payments as paid right away (until the web service confirms them).
    bool completePayments = false;
    // From "--room": delivered as the deep-link parameter at start.
    std::string deepLinkRoom;

    // The settings file: the writable directory's copy, else res/GameCfg/DesktopHost.xml.
    static DesktopHostConfig load();
    // "--room N", "--wechat-code CODE", "--wechat-id OPENID" and "--wechat-name NAME"; other
    // arguments are left alone. False when one of ours lacks its value.
    bool applyCommandLine(int argc, const char* const* argv);
};

class DesktopHost : public HostActivity {
  public:
    static constexpr const char* kCallsFile = "host_calls.jsonl";
    static constexpr const char* kSharesFile = "host_shares.jsonl";
    static constexpr const char* kPaymentsFile = "host_payments.jsonl";

    DesktopHost();
    explicit DesktopHost(DesktopHostConfig config);

    bool hasStaticMethod(const JavaMethod& m) const override;
    std::string callStaticStringMethod(const JavaMethod& m) override;
    void callStaticVoidMethod(const JavaMethod& m) override;
    void callStaticVoidMethod(const JavaMethod& m, const std::vector<std::string>& args) override;

    // A host that lacks this method (an older host build).
    void removeMethod(const JavaMethod& m) { methods_.erase(m); }
    // What an Android activity tells the core as it starts: the installed-app flags, then the
    // deep link when one was given.
    void deliverStartupInfo();

    const DesktopHostConfig& config() const { return config_; }
    DesktopHostConfig& config() { return config_; }

    // The code of the last approved sign-in (what WXEntryActivity.getCode answers).
    const std::string& lastWeChatCode() const { return code_; }

  private:
    void approveWeChatSignIn();

    DesktopHostConfig config_;
    std::string code_;
    std::set<JavaMethod> methods_;
};

}  // namespace platform
