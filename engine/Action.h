/*
 * Defines the contract between actions and whatever drives them, and the concrete actions built on
 * it. A driver calls startWithTarget(), then step() until isDone(), then stop(). Composites and
 * eases are actions themselves, so they nest; they drive their children through update(), except
 * RepeatForever, which uses step(). Targets are plain pointers that are not retained, while
 * children, frames and animations are retained by the object that holds them.
 */
#pragma once
// Actions: timed changes applied to a node by the action manager, one step per frame.
// Interval actions map elapsed time to t in [0, 1]; instant actions run once.
// The manager never releases an action while it is stepping actions, so a callback may
// stop any action (its own included) without pulling the object from under the caller.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

// Holds one target and the state of one run, so the same object cannot serve two nodes at once.
class Action : public Ref {
public:
    // The tag of an action that was given none. ActionManager compares it like other tags, so
    // removing by it matches untagged actions.
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // dt is in seconds. The manager calls isDone() straight after this, unless the action was
    // removed during the step.
    virtual void step(float dt) = 0;
    // t in [0, 1].
    virtual void update(float t) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    // Still set after stop(), when getTarget() returns null.
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a known length, which is what Sequence, Spawn and Repeat need to place their
// children in time.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// Its duration stays 0, so a Sequence fires it once, as soon as its turn comes.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Not clamped to the duration; RepeatForever takes the excess from here and carries it into
    // the next round.
    double getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float d);
    double elapsed_ = 0;
};

// --- Instants ---

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

private:
    std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& p);
    void update(float t) override;

private:
    Vec2 pos_;
};

// --- Intervals ---

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    // Nothing to apply: only the duration matters, as it pushes back the start of the next child
    // in a Sequence.
    void update(float) override {}
};

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

private:
    // Shared by step() and update(). now is in seconds from the start of the sequence; finishing
    // runs whatever is left.
    void advanceTo(double now, bool finishing);
    std::vector<FiniteTimeAction*> actions_;
    // Start time in seconds of the child at the same index in actions_.
    std::vector<double> starts_;
    // Only moves forward during a run, and equals actions_.size() once the children are done.
    size_t current_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> actions_;
    // One flag per child, set when it got its final update and stop(), so that neither happens
    // twice in a run.
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    // Rounds finished in this run. While it is below times_, the inner action is started and needs
    // a stop().
    unsigned completed_ = 0;
};

// Has no length, so it derives from Action directly and the types keep it out of Sequence, Spawn
// and Repeat. It needs an interval action because it reads the elapsed time. It runs until
// something stops it.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }

private:
    ActionInterval* inner_ = nullptr;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The end values are fixed in create() for ScaleTo, but ScaleBy works them out again at each
    // start.
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s) { return create(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float deltaDeg);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, delta_ = 0;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float deg);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, end_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // from_ is overwritten with the node's opacity at each start; only to_ is set by the create()
    // functions.
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
};

// Eases wrap an interval action and reshape its time.
class EaseAction : public ActionInterval {
public:
    // BackOut and ElasticOut hand the inner action values above 1 before they settle.
    enum class Kind { SineIn, SineOut, SineInOut, QuadIn, QuadOut, BackOut, ElasticOut };
    static EaseAction* create(ActionInterval* inner, Kind kind);
    ~EaseAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    ActionInterval* inner_ = nullptr;
    Kind kind_ = Kind::SineOut;
};

// Frame animation: frames are shown through Node::displayAnimationFrame.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;
    const std::vector<Ref*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    // 4 frames of 0.1 s played twice last 0.8 s. Animate copies this once, when it is created.
    float getDuration() const { return delay_ * frames_.size() * loops_; }

private:
    // Retained, with null frames left out. They are opaque here; only the node knows how to show
    // them.
    std::vector<Ref*> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // -1 until the first frame of the current run has been shown.
    int getCurrentFrameIndex() const { return lastFrame_; }

private:
    Animation* animation_ = nullptr;
    int lastFrame_ = -1;
};

}  // namespace eng
