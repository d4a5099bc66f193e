#pragma once
// A scene is the root of what is on screen; transitions are scenes that show two.

#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
    ENG_CREATE_FUNC(Scene)
    bool init() override;
};

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
               uint8_t parentOpacity) override;

protected:
    bool initWithDuration(float t, Scene* scene);
    virtual void drawTransition(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                                uint8_t parentOpacity, float progress);
    void finish();

    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    double elapsed_ = 0;
    bool sendCleanupToOut_ = true;
    bool finished_ = false;
};

// Fades the old scene out to a colour, then the new one in.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);

protected:
    void drawTransition(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                        uint8_t parentOpacity, float progress) override;

private:
    Color3B color_;
};

}  // namespace eng
