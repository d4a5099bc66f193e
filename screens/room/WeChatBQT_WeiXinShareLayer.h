#pragma once
// The share chooser: the invitation (share set 2 of the game control) to a WeChat chat or
// to WeChat moments.

#include "screens/room/WeChatBQT_DialogScreen.h"

class WeChatBQT_WeiXinShareLayer : public WeChatBQT_DialogScreen {
  public:
    static constexpr const char* kName = "WeChatBQT_ShareLayer";
    static constexpr const char* kLayout = "ORBA_WeixinShare.csb";
    static constexpr int kTargetChat = 0;
    static constexpr int kTargetMoments = 1;

    ENG_CREATE_FUNC(WeChatBQT_WeiXinShareLayer)
    bool init() override;

  private:
    WeChatBQT_WeiXinShareLayer() = default;
    void share(int target);
};
