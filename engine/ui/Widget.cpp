/*
 * Carries a widget's touches from the listener to its callbacks, and looks after its look, size
 * and cloning. The touch handlers share currentTouch_, which ties a gesture to one touch, and
 * touchStolen_, which marks it as taken over. On the way they update the highlight, fire the
 * widget's own callbacks and report to the enclosing widgets. Sizes that come from the content go
 * through adaptSize, while a size set by a caller goes through setContentSize and ends the
 * adapting.
 */
#include "engine/ui/Widget.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Clipper.h"

namespace eng::ui {

Widget::~Widget() {
    if (listener_) {
        // The listener's functions hold a bare this, so it must leave the dispatcher before the
        // widget is gone. The Director can be null by now, hence the check.
        if (Director* d = Director::peekInstance()) d->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

bool Widget::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    // Without this check, enabling twice would register the same listener twice.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    if (enabled) {
        // The listener is made once and reused when touch is switched off and on again, since the
        // widget holds its own reference.
        if (!listener_) {
            listener_ = EventListenerTouchOneByOne::create();
            listener_->retain();
            listener_->setSwallowTouches(swallow_);
            // A handler may let go of the last reference to this widget (a layer closing itself
            // on a tap): it lives until the whole handler, a subclass's part included, is done.
            listener_->onTouchBegan = [this](Touch* t, Event* e) {
                RefPtr<Widget> keep(this);
                return onTouchBegan(t, e);
            };
            listener_->onTouchMoved = [this](Touch* t, Event* e) {
                RefPtr<Widget> keep(this);
                onTouchMoved(t, e);
            };
            listener_->onTouchEnded = [this](Touch* t, Event* e) {
                RefPtr<Widget> keep(this);
                onTouchEnded(t, e);
            };
            listener_->onTouchCancelled = [this](Touch* t, Event* e) {
                RefPtr<Widget> keep(this);
                onTouchCancelled(t, e);
            };
        }
        ed->addEventListenerWithSceneGraphPriority(listener_, this);
    } else if (listener_) {
        ed->removeEventListener(listener_);
    }
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateLook();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    updateLook();
}

void Widget::setHighlighted(bool h) {
    // onTouchMoved calls this on every move, so the look hooks run only on a real change.
    if (h == highlighted_) return;
    highlighted_ = h;
    updateLook();
}

void Widget::updateLook() {
    if (!enabled_ || !bright_)
        onPressStateChangedToDisabled();
    else if (highlighted_)
        onPressStateChangedToPressed();
    else
        onPressStateChangedToNormal();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    // Without a listener the flag is just stored; setTouchEnabled passes it on when it makes one.
    if (listener_) listener_->setSwallowTouches(swallow);
}

// --- Hit testing ---

bool Widget::hitTest(const Vec2& world) const {
    return nodeContainsWorldPoint(this, world);
}

bool Widget::isClippingParentContainsPoint(const Vec2& world) const {
    return isVisibleThroughClippers(this, world);
}

bool Widget::acceptsTouchAt(const Vec2& world) const {
    if (!isVisibleInTree(this)) return false;
    // Starts at the widget itself and climbs to the root, so one disabled ancestor is enough to
    // refuse. Nodes that are not widgets have no such state and are passed over.
    for (const Node* n = this; n; n = n->getParent()) {
        auto* w = dynamic_cast<const Widget*>(n);
        if (w && !w->enabled_) return false;
    }
    return hitTest(world) && isClippingParentContainsPoint(world);
}

// --- Touch flow ---

void Widget::fireTouch(TouchEventType type) {
    RefPtr<Widget> keep(this);  // a callback may remove the widget
    if (touchCallback_) {
        // The callback may set a new listener while it runs, which would destroy the function
        // being executed; the copy prevents that.
        auto cb = touchCallback_;
        cb(this, type);
    }
    if (type == TouchEventType::ENDED && clickCallback_) {
        auto cb = clickCallback_;
        cb(this);
    }
}

Widget* Widget::getWidgetParent() const {
    for (Node* p = parent_; p; p = p->getParent())
        if (auto* w = dynamic_cast<Widget*>(p)) return w;
    return nullptr;
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!propagate_) return;
    if (Widget* p = getWidgetParent()) p->interceptTouchEvent(event, sender, touch);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // Passing the report on lets it climb to an ancestor that acts on it, with sender still the
    // widget touched. A widget with propagate_ off ends the climb.
    propagateTouchEvent(event, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    const Vec2 p = touch->getLocation();
    if (!acceptsTouchAt(p)) return false;
    RefPtr<Widget> keep(this);
    currentTouch_ = touch;
    // Reset before the callbacks, because they or an ancestor may call cancelCurrentTouch and set
    // it again.
    touchStolen_ = false;
    beganPos_ = movePos_ = endPos_ = p;
    setHighlighted(true);
    fireTouch(TouchEventType::BEGAN);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    // True even if the touch was cancelled meanwhile, because onTouchEnded or onTouchCancelled
    // still has to clear the state.
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touchStolen_ || touch != currentTouch_) return;
    RefPtr<Widget> keep(this);
    movePos_ = touch->getLocation();
    // The highlight follows the finger: it goes off when the finger leaves the widget and returns
    // when it comes back.
    setHighlighted(hitTest(movePos_) && isClippingParentContainsPoint(movePos_));
    fireTouch(TouchEventType::MOVED);
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch != currentTouch_) return;
    // Cleared before any callback, so a cancelCurrentTouch from here on does nothing and cannot
    // add a CANCELED.
    currentTouch_ = nullptr;
    if (touchStolen_) {
        touchStolen_ = false;
        return;
    }
    RefPtr<Widget> keep(this);
    endPos_ = touch->getLocation();
    // Ancestors hear of the end before the widget's own callbacks, and hear ENDED even for a
    // release outside. The hit test comes after, so it uses the position the widget has once they
    // have reacted.
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    const bool inside = hitTest(endPos_) && isClippingParentContainsPoint(endPos_);
    setHighlighted(false);
    if (inside) {
        releaseUpEvent();
        fireTouch(TouchEventType::ENDED);
    } else {
        fireTouch(TouchEventType::CANCELED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (touch != currentTouch_) return;
    currentTouch_ = nullptr;
    if (touchStolen_) {
        touchStolen_ = false;
        return;
    }
    RefPtr<Widget> keep(this);
    endPos_ = touch->getLocation();
    setHighlighted(false);
    fireTouch(TouchEventType::CANCELED);
    propagateTouchEvent(TouchEventType::CANCELED, this, touch);
}

void Widget::releaseUpEvent() {}

void Widget::cancelCurrentTouch() {
    if (!currentTouch_ || touchStolen_) return;
    // currentTouch_ stays set, since the end of this touch must still be recognised to clear the
    // flag. Setting the flag before the callback makes a nested call return at once.
    touchStolen_ = true;
    setHighlighted(false);
    fireTouch(TouchEventType::CANCELED);
}

// --- Size ---

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    // Switching on resizes at once; switching off keeps the present size.
    if (ignore) adaptSize(getVirtualRendererSize());
}

void Widget::setContentSize(const Size& s) {
    // settingSize_ marks a size that the widget sets for itself; any other size is a caller's
    // choice.
    if (!settingSize_) ignoreSize_ = false;
    Node::setContentSize(s);
}

void Widget::adaptSize(const Size& natural) {
    if (!ignoreSize_) return;
    settingSize_ = true;
    // Node's version is called directly, so an override such as Text's, which would set a wrap
    // area, does not run.
    Node::setContentSize(natural);
    settingSize_ = false;
}

// --- Cloning ---

Widget* Widget::clone() const {
    Widget* w = createCloneInstance();
    if (!w) return nullptr;
    w->copyProperties(this);
    w->copyClonedWidgetChildren(this);
    return w;
}

void Widget::copyProperties(const Widget* model) {
    // The subclass's content goes first because copying it can resize the widget, as TextField's
    // refresh does. The model's size is then put on top, and ignoreSize_ follows so that the
    // earlier steps cannot alter it.
    copySpecialProperties(model);
    copyNodeProperties(model, this);
    settingSize_ = true;
    Node::setContentSize(model->getContentSize());
    settingSize_ = false;
    ignoreSize_ = model->ignoreSize_;
    // Goes through the setter because the clone needs a listener of its own; copying the flag
    // alone would leave it without one.
    setTouchEnabled(model->touchEnabled_);
    setSwallowTouches(model->swallow_);
    propagate_ = model->propagate_;
    enabled_ = model->enabled_;
    bright_ = model->bright_;
    touchCallback_ = model->touchCallback_;
    clickCallback_ = model->clickCallback_;
    callbackName_ = model->callbackName_;
    // enabled_ and bright_ were written directly, so the look is brought up to date here.
    updateLook();
}

void Widget::copyClonedWidgetChildren(const Widget* model) {
    // A child for which cloneNodeTree returns null is left out.
    for (Node* c : model->getChildren())
        if (Node* copy = cloneNodeTree(c)) addChild(copy, c->getLocalZOrder());
}

}  // namespace eng::ui
