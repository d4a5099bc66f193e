#pragma once
// The host activity of a desktop build. It answers the Java methods from its settings
// ("DesktopHost.xml") and the command line, records payments and shares in files under the
// writable directory, and calls the native entries back as an Android host would.

#include <array>
#include <functional>
#include <memory>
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
    // How the payment stand-in ends a payment when payments are not completed at once:
    // "" records it only, "pay" pays it and has the web service confirm it (the cards arrive
    // through AddGold / AddWechatGold once the service credited them), "cancel" and "fail" end it
    // with the host's text and no confirmation.
    std::string paymentOutcome;
    // Where a WeChat payment is confirmed (the web service's POST /pay/notify); Alipay payments
    // are notified at the address the payment names.
    std::string weChatPayNotifyUrl = "http://127.0.0.1:7680/pay/notify";
    // Signs the confirmations; the web service's setting "payment_key" (never logged).
    std::string paymentKey = "0123456789abcdef0123456789abcdef";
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
    // The host's own texts when a payment does not go through.
    static constexpr const char* kPayCancelledText = "支付已取消";
    static constexpr const char* kPayFailedText = "支付失败，请稍后再试";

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

    // Where the host's own short texts (a cancelled or failed payment) are shown; without one
    // they are logged and recorded only.
    void setToastHandler(std::function<void(const std::string&)> handler) { toast_ = std::move(handler); }
    // Payments whose confirmation is still on its way.
    int pendingPayments() const { return pendingPayments_; }

    const DesktopHostConfig& config() const { return config_; }
    DesktopHostConfig& config() { return config_; }

    // The code of the last approved sign-in (what WXEntryActivity.getCode answers).
    const std::string& lastWeChatCode() const { return code_; }

  private:
    void approveWeChatSignIn();
    // --- The payment stand-in (DesktopHostPayments.cpp) ---
    void pay(const std::vector<std::string>& args);
    void payWeChat(const std::string& prepayId);
    void payAlipay(const std::vector<std::string>& args);
    void sendConfirmation(const std::string& url, const std::string& body, bool weChat, const std::string& order);
    void paymentEnded(const std::string& order, const std::string& outcome, const char* text);

    DesktopHostConfig config_;
    std::string code_;
    std::function<void(const std::string&)> toast_;
    int pendingPayments_ = 0;
    // Answers that arrive after the host is gone find it expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::set<JavaMethod> methods_;
};

}  // namespace platform
