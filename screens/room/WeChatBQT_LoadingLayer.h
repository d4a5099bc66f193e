#pragma once
// The loading indicator of the history, round-list and award screens: the turning circle
// of "ORBA_CircleNode.csb" in the middle of the window over a layer that takes every touch.

#include "engine/ui/Layer.h"

namespace eng {
class EventListenerTouchOneByOne;
}

class WeChatBQT_LoadingLayer : public eng::LayerColor {
  public:
    static constexpr const char* kName = "WeChatBQT_LoadingLayer";
    static constexpr const char* kLayout = "ORBA_CircleNode.csb";
    static constexpr const char* kAnimation = "BQT_Lording";

    ENG_CREATE_FUNC(WeChatBQT_LoadingLayer)
    ~WeChatBQT_LoadingLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    eng::Node* getCircle() const { return circle_; }

  private:
    WeChatBQT_LoadingLayer() = default;
    eng::Node* circle_ = nullptr;
    eng::EventListenerTouchOneByOne* listener_ = nullptr;
};
