/*
 * Keeps one director that runs frames and switches scenes. Scene calls edit the stack at once but
 * only store the new top in next_; setNextScene makes it the running scene at the next frame, or
 * right after the scheduler's update. The stack, running_ and next_ each hold their own reference,
 * so a scene popped or replaced while running lives until the switch. Other threads come in
 * through postToMainThread, which shares a mutex with creation and teardown.
 */
#include "engine/Director.h"

#include <mutex>

#include "engine/ActionManager.h"
#include "engine/Clock.h"
#include "engine/EventDispatcher.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {
Director* g_director = nullptr;
// Held while another thread posts to the director's scheduler and while the director is taken
// away, so that a post never reaches a scheduler being destroyed.
std::mutex g_postMutex;
bool g_tearingDown = false;
// The action manager runs before every other per-frame update.
constexpr int kActionManagerPriority = -1000000;
}  // namespace

Director* Director::getInstance() {
    if (!g_director) {
        Director* made = new Director();
        std::lock_guard<std::mutex> lock(g_postMutex);
        g_director = made;
    }
    return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::destroyInstance() {
    if (!g_director) return;
    // The HTTP worker hands its completions to this director's scheduler: it stops first.
    HttpClient::destroyInstance();
    {
        // Posts stop before the teardown starts; the director stays reachable on this thread
        // while its scenes and nodes let go of it.
        std::lock_guard<std::mutex> lock(g_postMutex);
        g_tearingDown = true;
    }
    // Deleted without holding the mutex: scene code that runs in the destructor may post, and
    // locking again on the same thread would deadlock. Such a post now returns false. g_director
    // is still set, so getInstance hands out this director and does not create a second one.
    delete g_director;
    std::lock_guard<std::mutex> lock(g_postMutex);
    g_director = nullptr;
    g_tearingDown = false;
}

bool Director::postToMainThread(Scheduler* expected, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(g_postMutex);
    // `expected` is only compared until it matches the live scheduler, so a caller may pass a
    // pointer to a scheduler that is already deleted.
    if (!g_director || g_tearingDown || !expected || g_director->getScheduler() != expected) return false;
    expected->performFunctionInMainThread(std::move(fn));
    return true;
}

Director::Director()
    : scheduler_(new Scheduler),
      actionManager_(new ActionManager),
      eventDispatcher_(new EventDispatcher),
      clock_(nullptr),
      ownClock_(new RealClock) {
    clock_ = ownClock_;
    scheduler_->scheduleUpdate(actionManager_, kActionManagerPriority, false,
                               [this](float dt) { actionManager_->update(dt); });
}

// Scenes and the notification node leave first, while the scheduler, action manager and dispatcher
// they may call still exist. The autorelease pool and the posted functions are emptied before
// those three are deleted, for the same reason.
Director::~Director() {
    if (running_) {
        running_->onExitTransitionDidStart();
        running_->onExit();
        running_->cleanup();
        running_->release();
        running_ = nullptr;
    }
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    for (Scene* s : stack_) s->release();
    stack_.clear();
    if (notificationNode_) {
        notificationNode_->onExit();
        notificationNode_->cleanup();
        notificationNode_->release();
        notificationNode_ = nullptr;
    }
    AutoreleasePool::getInstance().clear();
    scheduler_->unscheduleAll();
    scheduler_->clearMainThreadQueue();
    delete eventDispatcher_;
    eventDispatcher_ = nullptr;
    delete actionManager_;
    actionManager_ = nullptr;
    delete scheduler_;
    scheduler_ = nullptr;
    delete ownClock_;
}

void Director::setClock(Clock* clock) { clock_ = clock ? clock : ownClock_; }

void Director::setDesignResolutionSize(float w, float h) { design_ = Size(w, h); }

void Director::setNotificationNode(Node* node) {
    if (node == notificationNode_) return;
    // Retained before the old node is released, in case the old node holds the only other
    // reference to it.
    if (node) node->retain();
    if (notificationNode_) {
        notificationNode_->onExit();
        notificationNode_->cleanup();
        notificationNode_->release();
    }
    notificationNode_ = node;
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// --- Scene stack ---

static void setPending(Scene*& next, Scene* scene) {
    // Retain comes first because `scene` may already be the pending one; releasing it first could
    // destroy it.
    scene->retain();
    if (next) next->release();
    next = scene;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    // One reference for the stack here, a second for next_ in setPending.
    scene->retain();
    stack_.push_back(scene);
    setPending(next_, scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The scene below stays on the stack and will run again, so it exits without cleanup.
    sendCleanupToScene_ = false;
    scene->retain();
    stack_.push_back(scene);
    setPending(next_, scene);
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.back()->release();
    stack_.pop_back();
    // Popping the last scene only asks the loop to end; the running scene keeps its reference and
    // is not exited here.
    if (stack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    setPending(next_, stack_.back());
}

void Director::popToRootScene() {
    if (stack_.size() <= 1) return;
    while (stack_.size() > 1) {
        Scene* s = stack_.back();
        stack_.pop_back();
        // The running scene is left to setNextScene, which exits and cleans it up. With A, B, C
        // stacked and C running, B is cleaned up here, C only loses the stack's reference, and A
        // becomes pending.
        if (s != running_ && s->isRunning()) {
            s->onExit();
        }
        if (s != running_) s->cleanup();
        s->release();
    }
    sendCleanupToScene_ = true;
    setPending(next_, stack_.back());
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == next_) return;
    sendCleanupToScene_ = true;
    scene->retain();
    // Only the top entry changes: A, B becomes A, C. If B is running, running_ keeps it alive
    // until the switch.
    stack_.back()->release();
    stack_.back() = scene;
    setPending(next_, scene);
}

void Director::applyPendingScene() {
    if (next_) setNextScene();
}

void Director::setNextScene() {
    Scene* next = next_;
    // Cleared before any callback, so a switch requested from onExit or onEnter stays pending and
    // is not lost.
    next_ = nullptr;
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(running_) != nullptr;
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
    // A transition takes over the exit of the old scene; a finished transition has
    // already entered the new one.
    if (running_ && !nextIsTransition) {
        running_->onExitTransitionDidStart();
        running_->onExit();
        if (sendCleanupToScene_) running_->cleanup();
    }
    if (running_) running_->release();
    running_ = next;  // takes over next_'s reference
    if (running_ && !runningIsTransition) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
}

// --- Frame ---

void Director::mainLoop(float dt) {
    lastDt_ = dt;
    if (next_) setNextScene();
    if (animating_) {
        scheduler_->update(dt);
        // A timer or action may have asked for a switch during the update; applying it here makes
        // this frame draw the new scene.
        if (next_) setNextScene();
        drawScene(renderer_);
        ++frames_;
    }
    // Runs while the animation is stopped too, so autoreleased objects do not pile up.
    AutoreleasePool::getInstance().clear();
}

void Director::drawScene(Renderer* renderer) {
    if (renderer) renderer->beginFrame(clearColor_);
    if (running_) running_->visit(renderer, AffineTransform::IDENTITY, false, 255);
    if (notificationNode_) notificationNode_->visit(renderer, AffineTransform::IDENTITY, false, 255);
    if (renderer) renderer->endFrame();
}

}  // namespace eng
