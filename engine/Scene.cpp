/*
 * Sets scenes up at window size and runs transitions, which hold a reference to an incoming and an
 * outgoing scene and draw one of them. onEnter() starts a timer that adds up elapsed time, visit()
 * turns that time into a progress from 0 to 1 for drawTransition(), and finish() asks the director
 * to put in_ in the transition's place. onExit() then completes the hand-over.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"

namespace eng {

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// --- Transitions ---

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

// With no running scene an empty one serves as out_, so the later steps need no null check.
// References taken here are dropped by the destructor, also when init fails because the target is
// already the running scene.
bool TransitionScene::initWithDuration(float t, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    duration_ = std::max(0.0f, t);
    in_ = scene;
    in_->retain();
    out_ = Director::getInstance()->getRunningScene();
    if (!out_) {
        out_ = Scene::createWithNoAutoRelease();
    } else {
        out_->retain();
    }
    return in_ != out_;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // No touches while two scenes share the screen.
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    sendCleanupToOut_ = Director::getInstance()->isSendCleanupToScene();
    out_->onExitTransitionDidStart();
    in_->onEnter();
    elapsed_ = 0;
    finished_ = false;
    schedule(
        [this](float dt) {
            elapsed_ += dt;
            if (!finished_ && elapsed_ + 1e-6 >= duration_) finish();
        },
        "transition");
}

void TransitionScene::finish() {
    finished_ = true;
    unschedule("transition");
    // The director swaps us for the incoming scene at the next frame.
    Director* d = Director::getInstance();
    d->replaceScene(in_);
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    // in_ already had its onEnter() when the transition began, so only the did-finish call is
    // still due; out_ was told then that its exit had started and gets the real onExit() now.
    out_->onExit();
    in_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (sendCleanupToOut_) out_->cleanup();
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                            uint8_t parentOpacity) {
    // A zero duration counts as complete, which also avoids dividing by zero.
    const float progress = duration_ <= 0 ? 1.0f : std::min(1.0f, float(elapsed_ / duration_));
    drawTransition(renderer, parentWorld, parentDirty, parentOpacity, progress);
}

void TransitionScene::drawTransition(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                                     uint8_t parentOpacity, float progress) {
    Scene* shown = progress < 0.5f ? out_ : in_;
    shown->visit(renderer, parentWorld, parentDirty, parentOpacity);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade;
    t->color_ = color;
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

void TransitionFade::drawTransition(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                                    uint8_t parentOpacity, float progress) {
    TransitionScene::drawTransition(renderer, parentWorld, parentDirty, parentOpacity, progress);
    if (!renderer) return;
    // Opacity rises to full at the half-way point, then falls again.
    const float k = progress < 0.5f ? progress * 2 : (1 - progress) * 2;
    // At progress 0.25 k is 0.5 and the alpha 127; at 0.5 the alpha is 255, which hides the base
    // class switching from out_ to in_ at that same point.
    renderer->fillRect(parentWorld, Director::getInstance()->getWinSize(),
                       Color4B(color_, static_cast<uint8_t>(255 * std::clamp(k, 0.0f, 1.0f))));
}

}  // namespace eng
