#pragma once
#include <functional>
// The director owns the frame: scene stack, scheduler, actions, events, the
// notification node and the clock the main loop takes its time from.

#include <vector>

#include "engine/Types.h"

namespace eng {

class ActionManager;
class Clock;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();
    // The director if it exists, without creating it (for destructors at exit).
    static Director* peekInstance();
    // Tears everything down: scenes, the notification node, timers, actions, listeners.
    static void destroyInstance();
    // From any thread: runs fn on the main thread through the director's scheduler, if the
    // director that owns `expected` still exists; false (fn dropped) once it is gone. Safe against
    // destroyInstance on the main thread at the same time.
    static bool postToMainThread(Scheduler* expected, std::function<void()> fn);

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    // --- Scenes (switches happen at the start of the next frame) ---
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    size_t getSceneCount() const { return stack_.size(); }
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }
    // Applies a pending scene switch now (tests, and the first frame).
    void applyPendingScene();

    // Drawn above every scene; it stays across scene changes.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_; }

    // --- Resolution ---
    void setDesignResolutionSize(float w, float h);
    Size getWinSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    void setFrameSize(float w, float h) { frame_ = Size(w, h); }
    Size getFrameSize() const { return frame_; }

    // --- Frame loop ---
    // While stopped the loop keeps turning, but nothing is scheduled or drawn.
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // One frame: scene switch, scheduler (timers, updates, actions), drawing, autorelease.
    void mainLoop(float dt);
    unsigned getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return lastDt_; }
    // Asks the application loop to end.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    void clearEndRequest() { endRequested_ = false; }

    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    // Draws the running scene and the notification node into the renderer now.
    void drawScene(Renderer* renderer);

    // The clock the application loop reads (real by default; tests install a virtual one).
    void setClock(Clock* clock);
    Clock* getClock() const { return clock_; }

private:
    Director();
    ~Director();
    void setNextScene();

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    std::vector<Scene*> stack_;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool sendCleanupToScene_ = false;
    Node* notificationNode_ = nullptr;
    Size design_{1280, 720};
    Size frame_{1280, 720};
    bool animating_ = true;
    bool endRequested_ = false;
    double interval_ = 1.0 / 60;
    unsigned frames_ = 0;
    float lastDt_ = 0;
    Renderer* renderer_ = nullptr;
    Color4B clearColor_{0, 0, 0, 255};
    Clock* clock_;
    Clock* ownClock_;
};

}  // namespace eng
