#pragma once
// The rules screen: the rule text of the layout in a scrolling list, and a close button.

#include "screens/room/WeChatBQT_DialogScreen.h"

class WeChatBQT_RuleLayer : public WeChatBQT_DialogScreen {
  public:
    static constexpr const char* kName = "WeChatBQT_RuleLayer";
    static constexpr const char* kLayout = "ORBA_HelpScene.csb";
    // Its first frame is the closed look; entering starts one frame later.
    static constexpr int kEnterFirst = 1;

    ENG_CREATE_FUNC(WeChatBQT_RuleLayer)
    bool init() override;

  private:
    WeChatBQT_RuleLayer() = default;
};
