#pragma once
// The native entries the host activity calls, on its own thread. Each entry copies what it is
// given, logs what it is meant to log, and hands its effect to the main thread, where the
// installed NativeListener carries it out. An Android build exports these under the JNI names
// of jniExportName(); the desktop host calls them directly.

#include <string>

namespace platform {

// What the core does with each entry (main thread, except getAndroidUrl). Every method has a
// do-nothing default so a listener implements only what it knows.
class NativeListener {
  public:
    virtual ~NativeListener() = default;
    // AppActivity.GetPhoneInfo: the five strings, "" for a null one.
    virtual void onPhoneInfo(const std::string& /*s1*/, const std::string& /*s2*/, const std::string& /*s3*/,
                             const std::string& /*s4*/, const std::string& /*s5*/) {}
    // AppActivity.InstallWechatText / InstallWechat.
    virtual void onInstallWechat() {}
    // AppActivity.AddGold: a payment went through.
    virtual void onAddGold() {}
    // WXPayEntryActivity.AddWechatGold: a WeChat payment went through.
    virtual void onAddWechatGold() {}
    // WXEntryActivity.WXLoginSuc: the player approved the WeChat sign-in.
    virtual void onWXLoginSuc() {}
    // UpdateManager.checkupdateAndroidResult.
    virtual void onCheckUpdateResult(int /*code*/) {}
    // UpdateManager.getAndroidUrl. Called on the host's thread: must be thread-safe.
    virtual std::string getAndroidUrl() { return {}; }
    // AppActivity.SetMwSDKParame (never called for a null string).
    virtual void onDeepLink(const std::string& /*text*/) {}
    // AppActivity.SetConfigInfo / SetDingTalkInstall / SetDingTalkSupport / SetZFBaoInstall /
    // SetZFBaoSupport: the flag is whether the string is "1".
    virtual void onWeChatInstalled(bool /*on*/) {}
    virtual void onDingTalkInstalled(bool /*on*/) {}
    virtual void onDingTalkSupported(bool /*on*/) {}
    virtual void onAlipayInstalled(bool /*on*/) {}
    virtual void onAlipaySupported(bool /*on*/) {}
};

// The listener lives as long as the application; null removes it.
void setNativeListener(NativeListener* listener);
NativeListener* getNativeListener();

namespace native {

// Host class AppActivity.
void AppActivity_GetPhoneInfo(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5);
void AppActivity_InstallWechatText();
void AppActivity_InstallWechat();
void AppActivity_AddGold(int a, int b);
void AppActivity_SetMwSDKParame(const char* text);
void AppActivity_SetConfigInfo(const char* text);
void AppActivity_SetDingTalkInstall(const char* text);
void AppActivity_SetDingTalkSupport(const char* text);
void AppActivity_SetZFBaoInstall(const char* text);
void AppActivity_SetZFBaoSupport(const char* text);
// WeChat callback classes.
void WXPayEntryActivity_AddWechatGold(int a, int b, int c);
void WXEntryActivity_WXLoginSuc();
// Host class UpdateManager.
void UpdateManager_checkupdateAndroidResult(int code);
std::string UpdateManager_getAndroidUrl();

}  // namespace native
}  // namespace platform
