#pragma once
// What the share functions need from the private-room game control: the target of a
// screenshot share, the running mark, and where failures and prompts go. The game control
// installs itself; without it the share functions only log what they would report.

#include <string>

class BQT_ShareControl {
  public:
    // Share types.
    static constexpr int kWeChat = 1;
    static constexpr int kDingTalk = 2;
    static constexpr int kAlipay = 3;
    // Failure codes.
    static constexpr int kCaptureFailed = 1209;
    static constexpr int kShareFailed = 1210;
    static constexpr int kWeChatMissing = 1211;

    virtual ~BQT_ShareControl() = default;
    virtual int getShareType() const = 0;
    virtual bool isScreenShareRunning() const = 0;
    virtual void setScreenShareRunning(bool on) = 0;
    virtual void onWeChatShareFailed(int code) = 0;
    virtual void showSysPromptLayer(int code) = 0;
    virtual void showSysPromptLayer(const std::string& text) = 0;

    static BQT_ShareControl* get();
    static void install(BQT_ShareControl* control);
};
