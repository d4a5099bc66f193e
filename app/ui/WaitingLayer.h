#pragma once
// The waiting overlay: a full-window layer that swallows every touch while a request runs,
// with the turning circle of "ORBA_CircleNode.csb" in the middle. At most one is on the
// running scene.

#include <string>

#include "engine/Event.h"
#include "engine/ui/Layer.h"

class WaitingLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "WaitingLayer";
    static constexpr int kZOrder = 999;
    static constexpr const char* kCircleLayout = "ORBA_CircleNode.csb";
    static constexpr const char* kCircleAnima = "CircleAnima";

    // style 0: "BQT_Lording", style 1: "BQT_Lording2".
    static WaitingLayer* create(int style);
    ~WaitingLayer() override;
    void onEnter() override;
    void onExit() override;

    const std::string& getAnimationName() const { return animation_; }
    static std::string animationForStyle(int style);

  private:
    WaitingLayer() = default;
    bool initWithStyle(int style);

    std::string animation_;
    eng::EventListenerTouchOneByOne* listener_ = nullptr;
};
