#pragma once
// The waiting overlay: a full-window layer that swallows every touch while a request runs,
// with a turning circle in the middle. At most one is on the running scene.

#include <string>

#include "engine/Event.h"
#include "engine/Node.h"

class WaitingLayer : public eng::Node {
public:
    static constexpr const char* kName = "WaitingLayer";
    static constexpr int kZOrder = 999;
    static constexpr const char* kCircleNode = "ORBA_CircleNode";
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
