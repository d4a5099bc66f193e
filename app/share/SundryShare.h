#pragma once
// Sharing: web pages, texts and screenshots to WeChat through the share kit, links and
// pictures to DingTalk and Alipay through the host. Main thread.

#include <functional>
#include <map>
#include <string>

namespace Sundry {

inline constexpr const char* kInstallDingTalk = "请先安装钉钉";
inline constexpr const char* kInstallAlipay = "请先安装支付宝";
inline constexpr const char* kOldDingTalk = "钉钉版本过低";
inline constexpr const char* kOldAlipay = "支付宝版本过低";
// Folder under the host's external storage for screenshots.
inline constexpr const char* kShareFolder = "/Orvanta";

void shareInviteFriendFunction(const std::string& title, const std::string& content, const std::string& image,
                               const std::string& url, bool toMoments);
void sharePlaybackCodeFunction(const std::string& code);
void shareLinkToDingTalk(const std::string& title, const std::string& description, const std::string& picture,
                         const std::string& link);
void shareWebLinkToZFB(const std::string& title, const std::string& description, const std::string& picture,
                       const std::string& link);
// Captures the screen to the share folder and shares it to the control's share type.
void shareCaptureScreen(const std::string& fileName);
void shareScreen(bool ok, const std::string& path);
void shareResultCallBack(int code, int state, int platform, const std::map<std::string, std::string>& info);
void shareToDingTalk(const std::string& path);
void shareImgToZFB(const std::string& path);

// The screenshot: capture the screen to `path`, then call done(ok, path). Without one, the
// engine's software capture of the running scene is used.
using ScreenCapture =
    std::function<void(const std::string& path, std::function<void(bool, const std::string&)> done)>;
void setScreenCapture(ScreenCapture capture);

}  // namespace Sundry
