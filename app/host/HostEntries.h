#pragma once
// What the application does with the host's native entries. The parts that belong to screens
// and services built elsewhere (the web service, the first-login screen, the shared alert) are
// reached through LB_HostHooks, which those parts fill in; an empty hook does nothing.

#include <atomic>
#include <functional>
#include <string>

#include "platform/NativeEntries.h"

struct LB_HostHooks {
    // The device information for the web service (phone, phone version, machine).
    std::function<void(const std::string& phone, const std::string& version, const std::string& machine)>
        sendPhoneInfo;
    // The WeChat authorisation code arrived.
    std::function<void(const std::string& code)> weChatCode;
    // A one-button alert with this text.
    std::function<void(const std::string& text)> showAlert;
};

LB_HostHooks& hostHooks();

class AppNativeListener : public platform::NativeListener {
  public:
    static constexpr const char* kInstallWeChatText = "请您先安装微信！";
    // The update check's success code.
    static constexpr int kUpdateOk = 200;

    // Installs the one listener of the application.
    static AppNativeListener* install();

    void onPhoneInfo(const std::string& s1, const std::string& s2, const std::string& s3,
                     const std::string& s4, const std::string& s5) override;
    void onInstallWechat() override;
    void onAddGold() override;
    void onAddWechatGold() override;
    void onWXLoginSuc() override;
    void onCheckUpdateResult(int code) override;
    std::string getAndroidUrl() override;
    void onDeepLink(const std::string& text) override;
    void onWeChatInstalled(bool on) override;
    void onDingTalkInstalled(bool on) override;
    void onDingTalkSupported(bool on) override;
    void onAlipayInstalled(bool on) override;
    void onAlipaySupported(bool on) override;

    // The last update-check result (0: none yet), shared with the first-login screen.
    static int getUpdateResultCode() { return updateResult_.load(); }
    static void setUpdateResultCode(int code) { updateResult_.store(code); }

  private:
    static std::atomic<int> updateResult_;
};
