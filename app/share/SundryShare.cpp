/*
 * Sends links, texts and screenshots to WeChat, DingTalk and Alipay. WeChat goes through the share
 * kit, whose result comes back by onShareResult to shareResultCallBack; the other two go through
 * host calls that report nothing back here. A screenshot takes two steps: shareCaptureScreen picks
 * the path and starts the capture, and shareScreen receives the picture and sends it on by share
 * type. The installed game control supplies that type, holds the running mark that blocks a second
 * capture, and receives failures; with no control the type is WeChat and failures are logged.
 */
#include "app/share/SundryShare.h"

#include "app/host/LB_AndroidManager.h"
#include "app/share/ShareControl.h"
#include "app/ui/CommonMethod.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/render/Capture.h"
#include "platform/HostCalls.h"
#include "platform/Kits.h"

namespace {

// Not owned: the pointer is stored as given and never deleted here, so whoever installs a control
// must install another or null before destroying it.
BQT_ShareControl* g_control = nullptr;

Sundry::ScreenCapture& capture() {
    static Sundry::ScreenCapture c;
    return c;
}

void reportFailure(int code) {
    if (BQT_ShareControl* c = BQT_ShareControl::get())
        c->onWeChatShareFailed(code);
    else
        ENG_LOGW("share failed (%d)", code);
}

void prompt(const std::string& text) {
    if (BQT_ShareControl* c = BQT_ShareControl::get())
        c->showSysPromptLayer(text);
    else
        ENG_LOGW("share prompt: %s", text.c_str());
}

void onShareResult(int code, int state, int platform, const platform::ShareKit::Fields& info) {
    Sundry::shareResultCallBack(code, state, platform, info);
}

// The prompt for an app that is missing or too old; true when sharing to it can go ahead.
bool checkApp(bool installed, bool supported, const char* installText, const char* oldText) {
    // Missing is tested before too old, so an app that is neither installed nor supported brings
    // up one prompt, the install text.
    if (!installed) {
        prompt(installText);
        return false;
    }
    if (!supported) {
        prompt(oldText);
        return false;
    }
    return true;
}

}  // namespace

BQT_ShareControl* BQT_ShareControl::get() {
    return g_control;
}
void BQT_ShareControl::install(BQT_ShareControl* control) {
    g_control = control;
}

namespace Sundry {

// Passing an empty function brings back the engine's own capture, since shareCaptureScreen tests
// for one before calling it.
void setScreenCapture(ScreenCapture c) {
    capture() = std::move(c);
}

void shareInviteFriendFunction(const std::string& title, const std::string& content, const std::string& image,
                               const std::string& url, bool toMoments) {
    // The waiting layer goes up before the share starts; shareResultCallBack takes it down
    // whatever the state is.
    CommonMethod::addWaitingLayer(0);
    platform::Kits::shareKit()->shareContent(
        toMoments ? platform::ShareKit::kWeChatMoments : platform::ShareKit::kWeChatSession,
        {{"title", title},
         {"content", content},
         {"image", image},
         {"url", url},
         {"type", platform::ShareKit::kTypeWebPage}},
        onShareResult);
}

void sharePlaybackCodeFunction(const std::string& code) {
    // The check comes first, so without WeChat the control gets code 1211 and the share kit is not
    // called.
    if (!LB_AndroidManager::getInstance()->getWeChatInstalled()) {
        reportFailure(BQT_ShareControl::kWeChatMissing);
        return;
    }
    platform::Kits::shareKit()->shareContent(platform::ShareKit::kWeChatSession,
                                             {{"content", code}, {"type", platform::ShareKit::kTypeText}},
                                             onShareResult);
}

void shareLinkToDingTalk(const std::string& title, const std::string& description, const std::string& picture,
                         const std::string& link) {
    LB_AndroidManager* m = LB_AndroidManager::getInstance();
    if (!checkApp(m->getDingTalkInstalled(), m->getDingTalkSupported(), kInstallDingTalk, kOldDingTalk))
        return;
    platform::hostcalls::shareLinkToDingTalk({"106", "2", title, description, picture, link});
}

void shareWebLinkToZFB(const std::string& title, const std::string& description, const std::string& picture,
                       const std::string& link) {
    LB_AndroidManager* m = LB_AndroidManager::getInstance();
    if (!checkApp(m->getAlipayInstalled(), m->getAlipaySupported(), kInstallAlipay, kOldAlipay)) return;
    // Alipay links use the same host call as DingTalk links; the second field differs, "4" here
    // and "2" there.
    platform::hostcalls::shareLinkToDingTalk({"106", "4", title, description, picture, link});
}

void shareCaptureScreen(const std::string& fileName) {
    BQT_ShareControl* control = BQT_ShareControl::get();
    // A capture still under way makes this call return without a prompt. With no control there is
    // no mark, so nothing holds back a second call.
    if (control && control->isScreenShareRunning()) return;
    const int type = control ? control->getShareType() : BQT_ShareControl::kWeChat;
    LB_AndroidManager* m = LB_AndroidManager::getInstance();
    // DingTalk and Alipay: the prompt is shown, and the capture still goes ahead.
    if (type == BQT_ShareControl::kDingTalk) {
        checkApp(m->getDingTalkInstalled(), m->getDingTalkSupported(), kInstallDingTalk, kOldDingTalk);
    } else if (type == BQT_ShareControl::kAlipay) {
        // Reached for share types other than DingTalk and Alipay, so an unknown type is handled as
        // WeChat, here and again in shareScreen.
        checkApp(m->getAlipayInstalled(), m->getAlipaySupported(), kInstallAlipay, kOldAlipay);
    } else if (!m->getWeChatInstalled()) {
        reportFailure(BQT_ShareControl::kWeChatMissing);
        return;
    }
    // Set after the WeChat check, because that early return never reaches shareScreen, which
    // clears the mark; set any earlier, it would block later screenshots.
    if (control) control->setScreenShareRunning(true);

    std::string path = fileName;
    const std::string sdcard = platform::hostcalls::getSDCardPath();
    if (sdcard.empty()) {
        ENG_LOGW("no external storage path; the screenshot goes to %s", fileName.c_str());
    } else {
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        // With storage path "/store" and file name "a.png" the picture goes to
        // "/store/Orvanta/a.png". Without a storage path the bare file name is handed to the
        // capture.
        const std::string dir = sdcard + kShareFolder;
        if (!fu->isDirectoryExist(dir)) fu->createDirectory(dir);
        path = dir + "/" + fileName;
        // An earlier picture of the same name is removed first, so that a failed capture does not
        // leave the old one in its place.
        if (fu->isFileExist(path)) fu->removeFile(path);
    }
    // The callback captures nothing; shareScreen looks the control up again, so one replaced
    // during the capture is not used through an old pointer. A custom capture must call done even
    // when it fails, or the running mark stays set.
    auto done = [](bool ok, const std::string& p) { shareScreen(ok, p); };
    if (capture())
        capture()(path, done);
    else
        eng::captureScreen(done, path);
}

void shareScreen(bool ok, const std::string& path) {
    BQT_ShareControl* control = BQT_ShareControl::get();
    // Cleared before the result is looked at, so a failed capture does not block the next attempt.
    if (control) control->setScreenShareRunning(false);
    if (!ok) {
        if (control)
            control->showSysPromptLayer(BQT_ShareControl::kCaptureFailed);
        else
            ENG_LOGW("screen capture failed");
        return;
    }
    const int type = control ? control->getShareType() : BQT_ShareControl::kWeChat;
    if (type == BQT_ShareControl::kDingTalk) {
        shareToDingTalk(path);
    } else if (type == BQT_ShareControl::kAlipay) {
        shareImgToZFB(path);
    } else {
        CommonMethod::addWaitingLayer(0);
        platform::Kits::shareKit()->shareContent(platform::ShareKit::kWeChatSession,
                                                 {{"image", path}, {"type", platform::ShareKit::kTypeImage}},
                                                 onShareResult);
    }
}

void shareResultCallBack(int, int state, int, const std::map<std::string, std::string>&) {
    CommonMethod::removeWaitingLayer();
    // Only the fail state is reported, as code 1210; other states, success included, just remove
    // the waiting layer.
    if (state == platform::ShareKit::kStateFail) reportFailure(BQT_ShareControl::kShareFailed);
}

void shareToDingTalk(const std::string& path) {
    platform::hostcalls::shareToDingTalk({"106", "1", path});
}

void shareImgToZFB(const std::string& path) {
    platform::hostcalls::shareToDingTalk({"106", "3", path});
}

}  // namespace Sundry
