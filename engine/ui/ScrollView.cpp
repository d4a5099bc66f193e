/*
 * Moves one inner container behind a clipped view, by finger or by timed animation. Touches on the
 * view itself arrive through the onTouch methods and those on child widgets through
 * interceptTouchEvent; both feed handlePress, handleMove and handleRelease. Drags and animation
 * steps change the position through moveInnerTo, which also reports scroll and edge events. A
 * press stops a running animation, and a drag released out of bounds starts one that leads back to
 * the clamped position. Subclasses change what a release does by overriding onDragReleased.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/Event.h"

namespace eng::ui {

namespace {
constexpr float kBounceDamping = 0.5f;
constexpr float kBounceBackTime = 0.3f;
}  // namespace

bool ScrollView::init() {
    Layout::init();
    setClippingEnabled(true);
    setTouchEnabled(true);
    inner_ = Layout::create();
    inner_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The base version is named explicitly because this class's own addChild would add the
    // container to itself.
    Layout::addChild(inner_, 0);
    return true;
}

void ScrollView::setDirection(Direction d) {
    direction_ = d;
}

void ScrollView::setContentSize(const Size& s) {
    Layout::setContentSize(s);
    // The size may be set before init has created the container.
    if (!inner_) return;
    const Size in = inner_->getContentSize();
    // Passing the unchanged size back in makes the container grow to at least the new view size
    // and clamps its position again.
    setInnerContainerSize(in);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size old = inner_->getContentSize();
    const Size s(std::max(size.width, contentSize_.width), std::max(size.height, contentSize_.height));
    // Keep the top edge where it was: lists grow downwards.
    const float top = inner_->getPositionY() + old.height;
    inner_->setContentSize(s);
    Vec2 p = inner_->getPosition();
    // In a view 100 high, a container growing from 100 at y 0 to 300 has its top at 100 and moves
    // to y -200, so the top stays put. A container that had no height yet is aligned with the
    // view's top instead.
    p.y = old.height > 0 ? top - s.height : contentSize_.height - s.height;
    inner_->setPosition(clampPosition(p));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& p) {
    moveInnerTo(p);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

// The lowest allowed position, which shows the top right corner. A view 100 high over a container
// 300 high gives y -200. Capping at 0 keeps the lower bound from exceeding the upper one, as
// std::clamp requires.
Vec2 ScrollView::minPosition() const {
    const Size in = inner_->getContentSize();
    return Vec2(std::min(0.0f, contentSize_.width - in.width),
                std::min(0.0f, contentSize_.height - in.height));
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
    const Vec2 mn = minPosition();
    return Vec2(std::clamp(p.x, mn.x, 0.0f), std::clamp(p.y, mn.y, 0.0f));
}

void ScrollView::fireScroll(EventType t) {
    if (!scrollCallback_) return;
    // The callback may release this view or replace the listener, so both the view and a copy of
    // the function are held during the call.
    RefPtr<ScrollView> keep(this);
    auto cb = scrollCallback_;
    cb(this, t);
}

void ScrollView::moveInnerTo(const Vec2& p) {
    const Vec2 old = inner_->getPosition();
    if (p == old) return;
    inner_->setPosition(p);
    fireScroll(EventType::SCROLLING);
    const Vec2 mn = minPosition();
    // Edge events fire on arrival at an edge, not while resting on it or moving further past it.
    // The minimum y is the top, since the container is shifted down furthest there.
    if (allowsY() && p.y <= mn.y && old.y > mn.y) fireScroll(EventType::SCROLL_TO_TOP);
    if (allowsY() && p.y >= 0 && old.y < 0) fireScroll(EventType::SCROLL_TO_BOTTOM);
    if (allowsX() && p.x >= 0 && old.x < 0) fireScroll(EventType::SCROLL_TO_LEFT);
    if (allowsX() && p.x <= mn.x && old.x > mn.x) fireScroll(EventType::SCROLL_TO_RIGHT);
}

// --- Programmatic scrolling ---

void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated) {
    // Without a duration the container jumps at once, and AUTOSCROLL_ENDED is not reported.
    if (time <= 0) {
        stopAutoScroll();
        moveInnerTo(target);
        return;
    }
    autoScrolling_ = true;
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoTime_ = time;
    autoElapsed_ = 0;
    autoEase_ = attenuated;
    schedule(
        [this](float dt) {
            autoElapsed_ += dt;
            float t = std::min(1.0f, autoElapsed_ / autoTime_);
            // Eases out by squaring the remaining part: halfway through the time, three quarters
            // of the distance is covered.
            if (autoEase_) t = 1 - (1 - t) * (1 - t);
            moveInnerTo(autoFrom_ + (autoTo_ - autoFrom_) * t);
            // The small tolerance keeps float rounding in the summed steps from costing an extra
            // frame. Stopping comes before the event, so a callback sees isAutoScrolling() false
            // and a scroll it starts is not stopped here.
            if (autoElapsed_ + 1e-6f >= autoTime_) {
                stopAutoScroll();
                fireScroll(EventType::AUTOSCROLL_ENDED);
            }
        },
        "scrollview.auto");
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    unschedule("scrollview.auto");
}

void ScrollView::scrollToTop(float time, bool att) {
    startAutoScroll(Vec2(inner_->getPositionX(), minPosition().y), time, att);
}
void ScrollView::scrollToBottom(float time, bool att) {
    startAutoScroll(Vec2(inner_->getPositionX(), 0), time, att);
}
void ScrollView::scrollToLeft(float time, bool att) {
    startAutoScroll(Vec2(0, inner_->getPositionY()), time, att);
}
void ScrollView::scrollToRight(float time, bool att) {
    startAutoScroll(Vec2(minPosition().x, inner_->getPositionY()), time, att);
}
void ScrollView::scrollToPercentVertical(float percent, float time, bool att) {
    const float k = std::clamp(percent, 0.0f, 100.0f) / 100;
    // Percent counts from the top, where y is lowest: with a minimum of -200, 25 percent gives y
    // -150. The horizontal version multiplies by k directly because the left edge is at x 0.
    startAutoScroll(Vec2(inner_->getPositionX(), minPosition().y * (1 - k)), time, att);
}
void ScrollView::scrollToPercentHorizontal(float percent, float time, bool att) {
    const float k = std::clamp(percent, 0.0f, 100.0f) / 100;
    startAutoScroll(Vec2(minPosition().x * k, inner_->getPositionY()), time, att);
}
void ScrollView::jumpToTop() {
    scrollToTop(0, false);
}
void ScrollView::jumpToBottom() {
    scrollToBottom(0, false);
}
void ScrollView::jumpToLeft() {
    scrollToLeft(0, false);
}
void ScrollView::jumpToRight() {
    scrollToRight(0, false);
}
void ScrollView::jumpToPercentVertical(float p) {
    scrollToPercentVertical(p, 0, false);
}
void ScrollView::jumpToPercentHorizontal(float p) {
    scrollToPercentHorizontal(p, 0, false);
}

// --- Dragging ---

void ScrollView::handlePress(const Vec2& p) {
    stopAutoScroll();
    pressed_ = true;
    dragging_ = false;
    pressPos_ = lastPos_ = p;
}

bool ScrollView::handleMove(const Vec2& p) {
    if (!pressed_ || direction_ == Direction::NONE) return false;
    if (!dragging_) {
        const Vec2 d = p - pressPos_;
        // Movement across a single scrolling axis does not count towards the threshold, so a
        // sideways swipe in a vertical view stays with the child. With both axes the straight
        // distance counts.
        const float along = direction_ == Direction::VERTICAL     ? std::abs(d.y)
                            : direction_ == Direction::HORIZONTAL ? std::abs(d.x)
                                                                  : d.length();
        if (along < kDragThreshold) return false;
        dragging_ = true;
        // Measuring from the press point makes the first dragging move include the distance
        // covered below the threshold: a press at 0 followed by moves to 4 and 12 shifts the
        // container by 12.
        lastPos_ = pressPos_;
    }
    Vec2 delta = p - lastPos_;
    lastPos_ = p;
    if (!allowsX()) delta.x = 0;
    if (!allowsY()) delta.y = 0;
    const Vec2 cur = inner_->getPosition();
    Vec2 next = cur + delta;
    if (bounce_) {
        // Past an edge the container follows at half speed.
        const Vec2 mn = minPosition();
        // With a minimum of -200, a move of -10 from -195 would reach -205, so half is applied and
        // the container stops at -200. Moving back is damped too while the undamped result is
        // still outside.
        if (next.x < mn.x || next.x > 0) next.x = cur.x + delta.x * kBounceDamping;
        if (next.y < mn.y || next.y > 0) next.y = cur.y + delta.y * kBounceDamping;
    } else {
        next = clampPosition(next);
    }
    moveInnerTo(next);
    return true;
}

void ScrollView::handleRelease(const Vec2&) {
    const bool wasDragging = dragging_;
    // The flags are cleared before the hook runs, so isDragging() is already false for code it
    // triggers, such as a layout or a scroll callback.
    pressed_ = dragging_ = false;
    if (wasDragging) onDragReleased();
}

void ScrollView::onDragReleased() {
    const Vec2 p = inner_->getPosition();
    const Vec2 c = clampPosition(p);
    if (c == p) return;
    // A y below the minimum means the content's top edge was pulled below the view's top: with a
    // minimum of -200, releasing at -230 reports BOUNCE_TOP and springs up to -200.
    if (c.y > p.y)
        fireScroll(EventType::BOUNCE_TOP);
    else if (c.y < p.y)
        fireScroll(EventType::BOUNCE_BOTTOM);
    if (c.x > p.x)
        fireScroll(EventType::BOUNCE_RIGHT);
    else if (c.x < p.x)
        fireScroll(EventType::BOUNCE_LEFT);
    startAutoScroll(c, kBounceBackTime, true);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    handlePress(touch->getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleMove(touch->getLocation());
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleRelease(touch->getLocation());
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    handleRelease(touch->getLocation());
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    const Vec2 p = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            // Touches on the view itself are handled by the onTouch methods, so they are skipped
            // here to avoid counting each movement twice.
            if (sender != this) handlePress(p);
            break;
        case TouchEventType::MOVED:
            // Until the drag passes the threshold handleMove returns false and the child keeps its
            // touch.
            if (sender != this && handleMove(p)) sender->cancelCurrentTouch();
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            if (sender != this) handleRelease(p);
            break;
    }
    Layout::interceptTouchEvent(event, sender, touch);
}

// --- Children ---

void ScrollView::addChild(Node* child) {
    inner_->addChild(child);
}
void ScrollView::addChild(Node* child, int z) {
    inner_->addChild(child, z);
}
void ScrollView::addChild(Node* child, int z, int tag) {
    inner_->addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    inner_->addChild(child, z, name);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container has to stay, because the other methods use it without a null check.
    if (child == inner_) return;
    if (child && child->getParent() == inner_)
        inner_->removeChild(child, cleanup);
    else
        Layout::removeChild(child, cleanup);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    inner_->removeAllChildrenWithCleanup(cleanup);
}
Node* ScrollView::getChildByTag(int tag) const {
    return inner_->getChildByTag(tag);
}
Node* ScrollView::getChildByName(const std::string& name) const {
    return inner_->getChildByName(name);
}

// --- Cloning ---

void ScrollView::copySpecialProperties(const Widget* model) {
    Layout::copySpecialProperties(model);
    auto* m = dynamic_cast<const ScrollView*>(model);
    if (!m) return;
    // Settings and the listener are copied, but a drag or animation in progress on the model is
    // not.
    direction_ = m->direction_;
    bounce_ = m->bounce_;
    inertia_ = m->inertia_;
    scrollCallback_ = m->scrollCallback_;
}

void ScrollView::copyClonedWidgetChildren(const Widget* model) {
    auto* m = dynamic_cast<const ScrollView*>(model);
    if (!m) return;
    // Size and position are copied directly, without clamping or scroll events, and the children
    // go into the clone's own container.
    inner_->setContentSize(m->inner_->getContentSize());
    inner_->setPosition(m->inner_->getPosition());
    for (Node* c : m->inner_->getChildren())
        if (Node* copy = cloneNodeTree(c)) addChild(copy, c->getLocalZOrder());
}

}  // namespace eng::ui
