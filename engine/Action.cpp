/*
 * Turns elapsed seconds into changes on a node. step() adds up time and hands a fraction to
 * update(); Sequence, Spawn, Repeat and the eases pass fractions on to their children.
 * startWithTarget() must come before the first step, because that is where an action reads the
 * node's current state. A child's callback may stop the whole tree, so the looping composites test
 * target_, which stop() clears, before they go on. Wrapped actions are retained in create() and
 * released in the destructor.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace eng {

namespace {
// Slack for sums of float frame times. Ten steps of 0.7f add up to about 6.9999999, and without it
// a 7 second action would need one more frame to end.
constexpr double kEpsilon = 1e-6;

template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }
}  // namespace

// originalTarget_ survives stop(), and ActionManager::removeAction() finds the action's entry
// through it.
void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
}

void Action::stop() { target_ = nullptr; }

// --- Instant ---

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// done_ is set first, so a callback already sees the action as done. Composites call update(1)
// directly, and then done_ stays false.
void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// --- Interval ---

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.0f, d);
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(duration_ <= 0 ? 1.0f : clamp01(elapsed_ / duration_));
}

// True for a zero-length action even before it runs; the manager asks only after a step, when
// update(1) has been called.
bool ActionInterval::isDone() const { return elapsed_ + kEpsilon >= duration_; }

// --- Instants ---

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc;
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFunc::update(float) {
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN;
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFuncN::update(float) {
    if (fn_) fn_(target_);
}

Show* Show::create() { return autoreleased(new Show); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf;
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
// With cleanup the node drops its actions, which can stop this one and the composite around it, so
// target_ may be null after the call.
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& p) {
    auto* a = new Place;
    a->pos_ = p;
    return autoreleased(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

// --- Delay ---

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime;
    a->initWithDuration(d);
    return autoreleased(a);
}

// --- Sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

// starts_ gets the running sum of durations: children of 1, 0 and 2 seconds start at 0, 1 and 1,
// and the sequence lasts 3. Null entries are skipped.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence;
    double t = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        s->starts_.push_back(t);
        t += a->getDuration();
    }
    s->initWithDuration(static_cast<float>(t));
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}

// No child is started yet. advanceTo() starts them in turn, so a later MoveBy reads the position
// the earlier child left.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Earlier children were stopped as they ended and later ones have not started, so at most one
    // needs stopping.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    ActionInterval::stop();
}

// Keeps the time in double seconds instead of going through a float fraction. The finishing test
// matches isDone(), so the last frame runs the remaining children before the manager drops the
// action.
void Sequence::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_, elapsed_ + kEpsilon >= duration_);
}

void Sequence::update(float t) { advanceTo(duration_ <= 0 ? 0 : double(t) * duration_, t >= 1.0f); }

// Runs as many children as the time allows. With durations 1, 0 and 2 and now at 1.5, the first
// gets update(1), the second runs at once, and the third starts and gets (1.5 - 1) / 2 = 0.25. A
// finishing call ignores the times, so rounding cannot leave a child unrun.
void Sequence::advanceTo(double now, bool finishing) {
    while (current_ < actions_.size() && target_) {
        FiniteTimeAction* a = actions_[current_];
        const double start = starts_[current_];
        const double dur = a->getDuration();
        if (!currentStarted_) {
            if (!finishing && now + kEpsilon < start) break;
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (finishing || dur <= 0 || now + kEpsilon >= start + dur) {
            a->update(1);
            if (!target_) break;  // stopped from inside the child
            a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        a->update(static_cast<float>((now - start) / dur));
        break;
    }
}

// --- Spawn ---

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn;
    float d = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        d = std::max(d, a->getDuration());
    }
    s->initWithDuration(d);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Sized to match actions_, because stop() and update() read it by child index. Unlike in
    // Sequence, the children all start together.
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

// Gives a child its own fraction of the shared time. With lengths 1 and 3 and t at 0.5, now is
// 1.5: the first is clamped to 1 and finishes, the second gets 0.5.
void Spawn::update(float t) {
    const double now = double(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        const double d = actions_[i]->getDuration();
        const float ct = (d <= 0 || t >= 1.0f) ? 1.0f : clamp01(now / d);
        actions_[i]->update(ct);
        if (ct >= 1.0f) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat;
    r->inner_ = action;
    if (action) action->retain();
    r->times_ = times;
    r->initWithDuration(action ? action->getDuration() * times : 0);
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // Started only if a round will run; stop() relies on the inner action being started while
    // completed_ is below times_.
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_ && completed_ < times_) inner_->stop();
    ActionInterval::stop();
}

// total is the progress in rounds. With 3 rounds and t at 0.5 it is 1.5: one round completes, the
// inner action restarts and gets 0.5. If the inner action has no length, its rounds all run in the
// first update.
void Repeat::update(float t) {
    if (!inner_ || times_ == 0) return;
    const double total = (t >= 1.0f || inner_->getDuration() <= 0) ? times_ : double(t) * times_;
    while (completed_ < times_ && target_ && total + kEpsilon >= completed_ + 1) {
        inner_->update(1);
        inner_->stop();
        ++completed_;
        if (completed_ < times_ && target_) inner_->startWithTarget(target_);
    }
    // The slack may complete a round slightly early and make the difference negative; the clamp
    // turns that into 0.
    if (completed_ < times_ && target_) inner_->update(clamp01(total - completed_));
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever;
    r->inner_ = action;
    if (action) action->retain();
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

// A 1 s inner action at 0.9 s that gets a 0.25 s frame reaches 1.15, restarts and is stepped by
// the remaining 0.15, so the loop keeps time.
void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    inner_->step(dt);
    // Carry the overshoot into the next round; a zero-length inner action runs once a frame.
    int rounds = 0;
    // The cap bounds the work of one frame when the inner action is far shorter than dt. Time left
    // over stays in its elapsed value for later frames.
    while (target_ && inner_->isDone() && rounds++ < 1000) {
        // Must be read before the restart, which sets the elapsed time back to 0.
        const double over = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0 || over <= kEpsilon) break;
        inner_->step(static_cast<float>(over));
    }
}

// --- Move ---

MoveTo* MoveTo::create(float d, const Vec2& to) {
    auto* a = new MoveTo;
    a->initWithDuration(d);
    a->end_ = to;
    return autoreleased(a);
}

// The start point is read here, not in create(), so the move begins wherever the node is by then.
// target must not be null.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    // Writes an absolute position, so two moves running on one node overwrite each other instead
    // of adding up.
    if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy;
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

// --- Scale ---

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo;
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy;
    a->initWithDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return autoreleased(a);
}

// Turns the factors into end scales for ScaleTo::update(). A factor of 1.5 on a scale of 2 ends at
// 3, and a second run at 4.5. The base call comes first because it reads the start scale.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// --- Rotate ---

RotateBy* RotateBy::create(float d, float deltaDeg) {
    auto* a = new RotateBy;
    a->initWithDuration(d);
    a->delta_ = deltaDeg;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float d, float deg) {
    auto* a = new RotateTo;
    a->initWithDuration(d);
    a->end_ = deg;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateTo::update(float t) {
    // A plain difference with no wrap at a full turn: from 350 to 10 degrees it turns back by 340.
    if (target_) target_->setRotation(start_ + (end_ - start_) * t);
}

// --- Fade ---

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo;
    a->initWithDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // The difference is an int and may be negative: from 255 to 0 at t of 0.5 gives 127.5, rounded
    // to 128.
    if (target_) target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (to_ - from_) * double(t))));
}

// Starts from the node's current opacity, not from 0, so an opaque node shows no change.
FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn;
    a->initWithDuration(d);
    a->to_ = 255;
    return autoreleased(a);
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut;
    a->initWithDuration(d);
    a->to_ = 0;
    return autoreleased(a);
}

// --- Ease ---

EaseAction* EaseAction::create(ActionInterval* inner, Kind kind) {
    auto* a = new EaseAction;
    a->inner_ = inner;
    if (inner) inner->retain();
    a->kind_ = kind;
    a->initWithDuration(inner ? inner->getDuration() : 0);
    return autoreleased(a);
}

EaseAction::~EaseAction() {
    if (inner_) inner_->release();
}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseAction::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

// Bends t and passes it to the inner action, whose own step() is not used. At 0.5, QuadIn gives
// 0.25 and QuadOut 0.75. BackOut and ElasticOut pass 1 and come back; BackOut is at about 1.09 at
// 0.5.
void EaseAction::update(float t) {
    if (!inner_) return;
    constexpr float kPi = 3.14159265358979f;
    float e = t;
    switch (kind_) {
        case Kind::SineIn: e = 1 - std::cos(t * kPi / 2); break;
        case Kind::SineOut: e = std::sin(t * kPi / 2); break;
        case Kind::SineInOut: e = -0.5f * (std::cos(kPi * t) - 1); break;
        case Kind::QuadIn: e = t * t; break;
        case Kind::QuadOut: e = -t * (t - 2); break;
        case Kind::BackOut: {
            const float s = 1.70158f;
            const float u = t - 1;
            e = u * u * ((s + 1) * u + s) + 1;
            break;
        }
        case Kind::ElasticOut: {
            const float p = 0.3f;
            e = (t <= 0 || t >= 1) ? t : std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
            break;
        }
    }
    // Rounding in the curves could miss the end slightly, so the last value is set to exactly 1.
    if (t >= 1.0f) e = 1.0f;
    inner_->update(e);
}

// --- Frame animation ---

Animation* Animation::create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops) {
    auto* a = new Animation;
    for (Ref* f : frames) {
        if (!f) continue;
        f->retain();
        a->frames_.push_back(f);
    }
    a->delay_ = delayPerUnit;
    a->loops_ = std::max(1u, loops);
    return autoreleased(a);
}

Animation::~Animation() {
    for (Ref* f : frames_) f->release();
}

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate;
    a->animation_ = animation;
    if (animation) animation->retain();
    a->initWithDuration(animation ? animation->getDuration() : 0);
    return autoreleased(a);
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Makes the first update() show a frame even if the previous run ended on the same one.
    lastFrame_ = -1;
}

// With 4 frames and 2 loops, t of 0.7 gives pos 5.6 and frame 5 % 4 = 1. The node is called only
// when the index changes.
void Animate::update(float t) {
    if (!animation_ || !target_) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    const size_t n = frames.size();
    const double pos = double(t) * animation_->getLoops() * n;
    // At t of 1, pos would be a whole multiple of n and wrap to frame 0, so the last frame is
    // picked directly.
    size_t idx = t >= 1.0f ? n - 1 : static_cast<size_t>(pos) % n;
    if (static_cast<int>(idx) != lastFrame_) {
        lastFrame_ = static_cast<int>(idx);
        target_->displayAnimationFrame(frames[idx]);
    }
}

}  // namespace eng
