/*
 * Carries calls from the host's thread to the installed listener on the main thread. An entry
 * copies the arguments it uses, onMain() queues a closure on the director's scheduler, and the
 * closure calls the matching listener method. UpdateManager_getAndroidUrl() is the exception: it
 * needs a result, so it calls the listener directly on the caller's thread.
 */
#include "platform/NativeEntries.h"

#include <atomic>
#include <functional>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace platform {

namespace {

// Atomic because closures on the main thread and getAndroidUrl() on the host's thread both read
// it. The listener is not owned.
std::atomic<NativeListener*> g_listener{nullptr};

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Runs fn with the listener on the main thread. The director must exist: entries arriving
// before the engine started, or after it ended, have nobody to act on them.
void onMain(std::function<void(NativeListener*)> fn) {
    eng::Director* d = eng::Director::peekInstance();
    if (!d) {
        ENG_LOGW("native entry before the engine runs; dropped");
        return;
    }
    d->getScheduler()->performFunctionInMainThread([fn = std::move(fn)] {
        // The listener is read when the closure runs, not when it is queued, so one removed in
        // between isn't called.
        if (NativeListener* l = g_listener.load()) fn(l);
    });
}

void flagEntry(const char* logFormat, const char* s, void (NativeListener::*setter)(bool)) {
    const std::string v = text(s);
    eng::Log::write(eng::LogLevel::Info, logFormat, v.c_str());
    // Only the exact text "1" turns the flag on; null becomes "" and so gives false, as do "01"
    // and "true".
    const bool on = v == "1";
    onMain([setter, on](NativeListener* l) { (l->*setter)(on); });
}

}  // namespace

void setNativeListener(NativeListener* listener) {
    g_listener.store(listener);
}
NativeListener* getNativeListener() {
    return g_listener.load();
}

namespace native {

void AppActivity_GetPhoneInfo(const char* s1, const char* s2, const char* s3, const char* s4,
                              const char* s5) {
    // The closure can run after this entry has returned, when the caller's buffers may be gone, so
    // it must capture std::string copies rather than the pointers.
    std::string a = text(s1), b = text(s2), c = text(s3), d = text(s4), e = text(s5);
    ENG_LOG("info=%s", d.c_str());
    onMain([=](NativeListener* l) { l->onPhoneInfo(a, b, c, d, e); });
}

void AppActivity_InstallWechatText() {
    onMain([](NativeListener* l) { l->onInstallWechat(); });
}

void AppActivity_InstallWechat() {
    AppActivity_InstallWechatText();
}

void AppActivity_AddGold(int, int) {
    onMain([](NativeListener* l) { l->onAddGold(); });
}

void AppActivity_SetMwSDKParame(const char* s) {
    // Unlike in the flag entries, null is dropped here rather than turned into ""; an empty string
    // still reaches onDeepLink().
    if (!s) return;
    std::string v(s);
    ENG_LOG("MwSDKParame=%s", v.c_str());
    onMain([v](NativeListener* l) { l->onDeepLink(v); });
}

void AppActivity_SetConfigInfo(const char* s) {
    flagEntry("info=%s", s, &NativeListener::onWeChatInstalled);
}
void AppActivity_SetDingTalkInstall(const char* s) {
    flagEntry("info=%s", s, &NativeListener::onDingTalkInstalled);
}
void AppActivity_SetDingTalkSupport(const char* s) {
    flagEntry("info=%s", s, &NativeListener::onDingTalkSupported);
}
void AppActivity_SetZFBaoInstall(const char* s) {
    flagEntry("SetZFBaoInstall info=%s", s, &NativeListener::onAlipayInstalled);
}
void AppActivity_SetZFBaoSupport(const char* s) {
    flagEntry("SetZFBaoSupport info=%s", s, &NativeListener::onAlipaySupported);
}

void WXPayEntryActivity_AddWechatGold(int, int, int) {
    onMain([](NativeListener* l) { l->onAddWechatGold(); });
}

void WXEntryActivity_WXLoginSuc() {
    onMain([](NativeListener* l) { l->onWXLoginSuc(); });
}

void UpdateManager_checkupdateAndroidResult(int code) {
    onMain([code](NativeListener* l) { l->onCheckUpdateResult(code); });
}

std::string UpdateManager_getAndroidUrl() {
    NativeListener* l = g_listener.load();
    return l ? l->getAndroidUrl() : std::string();
}

}  // namespace native
}  // namespace platform
