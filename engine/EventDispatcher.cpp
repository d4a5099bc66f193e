/*
 * Delivers custom, keyboard and touch events to registered listeners. For each event, ordered()
 * builds a fresh list of the active listeners of one type, and the dispatch walks that copy, so
 * callbacks may add or remove listeners freely. Removal only sets a mark while dispatching_ is
 * above zero; compact() then drops the marked ones when the outermost dispatch ends. Touches go
 * through their own path, where a listener has to claim a touch when it begins to receive the rest
 * of it.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

namespace {

// Ranks every node of the running scene and the notification node in drawing order
// (children below zero first, then the node, then the rest), ignoring visibility.
void rankTree(const Node* n, std::unordered_map<const Node*, unsigned>& ranks, unsigned& next) {
    // Relies on the children being sorted by local z order, since the first loop stops at the
    // first child that is not below zero. A node P with children A at -1 and B at 0 gives A rank
    // 1, P rank 2 and B rank 3; a higher rank is drawn later, hence on top.
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) rankTree(kids[i], ranks, next);
    ranks[n] = ++next;
    for (; i < kids.size(); ++i) rankTree(kids[i], ranks, next);
}

}  // namespace

// Listeners may be held elsewhere and outlive the dispatcher. Clearing registered_ lets them be
// added to another one, and their claims are emptied because the touches are released below.
EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners_) {
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->claimed_.clear();
        l->registered_ = false;
        l->release();
    }
    for (Touch* t : activeTouches_) t->release();
}

// The list holds one reference per listener, given back in compact() or the destructor. Both
// callers turn away a registered listener, so none is in the list twice.
void EventDispatcher::add(EventListener* l) {
    l->retain();
    l->registered_ = true;
    l->removed_ = false;
    l->order_ = ++orderCounter_;
    listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A listener of a node that is not running starts paused and receives nothing until it is
    // resumed.
    listener->paused_ = !node->isRunning();
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->node_ = nullptr;
    // Zero is turned into 1, so a fixed listener is on one side of the scene-graph listeners:
    // negative priorities are called before them, positive ones after.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->paused_ = false;
    add(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> cb) {
    auto* l = EventListenerCustom::create(name, std::move(cb));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_ || listener->removed_) return;
    // During a dispatch the listener stays in the list with its mark, which is enough for
    // listenerActive to skip it from now on.
    listener->removed_ = true;
    if (!dispatching_) compact();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // Only marks inside the loop; compact() would change the list being walked.
    for (EventListener* l : listeners_) {
        auto* c = dynamic_cast<EventListenerCustom*>(l);
        if (c && c->getEventName() == name) c->removed_ = true;
    }
    if (!dispatching_) compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->removed_ = true;
    // Each nested call walks the whole list again and may compact it. That is fine here because
    // this call's own walk has already ended.
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
    if (!dispatching_) compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) l->removed_ = true;
    if (!dispatching_) compact();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    // Touches paused_ only, so the listeners keep their registration, order and claims.
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
    if (recursive)
        for (Node* c : node->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
    if (recursive)
        for (Node* c : node->getChildren()) resumeEventListenersForTarget(c, true);
}

// Must run only when no dispatch is under way. The predicate also does the clean-up: remove_if
// tests each element once, so each marked listener is released once. The release comes last
// because it may destroy the listener.
void EventDispatcher::compact() {
    auto dead = [](EventListener* l) {
        if (!l->removed_) return false;
        l->registered_ = false;
        l->node_ = nullptr;
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->claimed_.clear();
        l->release();
        return true;
    };
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), dead), listeners_.end());
}

// Checked when the list is built and again just before each callback, since an earlier callback
// may have changed the answer.
bool EventDispatcher::listenerActive(const EventListener* l) const {
    return l->registered_ && !l->removed_ && l->enabled_ && !l->paused_;
}

// Returns the active listeners of one type in calling order: negative fixed priorities, then
// scene-graph listeners from the top-most node down, then positive priorities. Fixed priorities 5,
// -1 and 1 with one node listener give -1, node, 1, 5. The pointers are not retained; the dispatch
// does that.
std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) const {
    std::vector<EventListener*> before, graph, after;
    bool anyGraph = false;
    for (EventListener* l : listeners_) {
        if (l->type_ != type || !listenerActive(l)) continue;
        if (l->node_) {
            graph.push_back(l);
            anyGraph = true;
        } else if (l->fixedPriority_ < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byFixed = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::stable_sort(before.begin(), before.end(), byFixed);
    std::stable_sort(after.begin(), after.end(), byFixed);
    std::vector<EventListener*> out = before;
    // Ranking walks the whole scene tree, so it is skipped when no listener of this type belongs
    // to a node.
    if (anyGraph) {
        std::unordered_map<const Node*, unsigned> ranks;
        unsigned next = 0;
        Director* d = Director::getInstance();
        if (Scene* s = d->getRunningScene()) rankTree(s, ranks, next);
        // Ranked after the scene with the same counter, so the notification node's listeners
        // outrank those of the scene it is drawn over.
        if (Node* n = d->getNotificationNode()) rankTree(n, ranks, next);
        std::vector<std::pair<unsigned, EventListener*>> ranked;
        for (EventListener* l : graph) {
            auto it = ranks.find(l->node_);
            // A node outside both trees has no rank, and its listeners are left out of this
            // dispatch.
            if (it != ranks.end()) ranked.push_back({it->second, l});
        }
        // Top-most first; among listeners of one node, the later-added first.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first > b.first;
            return a.second->order_ > b.second->order_;
        });
        for (auto& p : ranked) out.push_back(p.second);
    }
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
    // Events sent while the dispatcher is disabled are dropped, not kept for later.
    if (!event || !enabled_) return;
    if (event->getType() == Event::Type::Touch) {
        dispatchTouch(static_cast<EventTouch*>(event));
        return;
    }
    // Counts depth rather than a flag, because a callback may dispatch another event. Touch events
    // returned above, as dispatchTouch does its own counting.
    ++dispatching_;
    if (event->getType() == Event::Type::Custom) {
        auto* ce = static_cast<EventCustom*>(event);
        std::vector<EventListener*> list = ordered(EventListener::Type::Custom);
        // Keeps each listener alive to the end of the walk, even if a callback drops every other
        // reference to it.
        for (EventListener* l : list) l->retain();
        for (EventListener* l : list) {
            if (event->isStopped()) break;
            auto* c = static_cast<EventListenerCustom*>(l);
            // The list holds custom listeners of any name; the name is matched here.
            if (!listenerActive(c) || c->getEventName() != ce->getEventName() || !c->onEvent) continue;
            event->setCurrentTarget(c->node_);
            auto cb = c->onEvent;  // the listener may be removed inside its own callback
            cb(ce);
        }
        for (EventListener* l : list) l->release();
    } else if (event->getType() == Event::Type::Keyboard) {
        auto* ke = static_cast<EventKeyboard*>(event);
        std::vector<EventListener*> list = ordered(EventListener::Type::Keyboard);
        for (EventListener* l : list) l->retain();
        for (EventListener* l : list) {
            if (event->isStopped()) break;
            auto* k = static_cast<EventListenerKeyboard*>(l);
            if (!listenerActive(k)) continue;
            event->setCurrentTarget(k->node_);
            // A copy, so replacing the listener's function from inside the callback does not
            // destroy the one that is running.
            auto cb = ke->isPressed() ? k->onKeyPressed : k->onKeyReleased;
            if (cb) cb(ke->getKeyCode(), ke);
        }
        for (EventListener* l : list) l->release();
    }
    // Only the outermost dispatch compacts; inner ones leave the marks for it.
    if (--dispatching_ == 0) compact();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack and delivery is finished on return, so a listener must not keep
    // the pointer.
    EventCustom ev(name);
    ev.setUserData(userData);
    dispatchEvent(&ev);
}

// Paused and disabled listeners count as well; those marked for removal do not.
size_t EventDispatcher::countListeners(EventListener::Type type) const {
    size_t n = 0;
    for (const EventListener* l : listeners_) n += (l->type_ == type && !l->removed_) ? 1 : 0;
    return n;
}

bool EventDispatcher::hasCustomListener(const std::string& name) const {
    for (const EventListener* l : listeners_) {
        auto* c = dynamic_cast<const EventListenerCustom*>(l);
        if (c && !c->removed_ && c->getEventName() == name) return true;
    }
    return false;
}

// A began event is offered from the top down until a claiming listener swallows it or the event is
// stopped. Later events reach only the listeners that claimed the touch. If two listeners claim it
// and the upper one does not swallow, both get the moves.
void EventDispatcher::dispatchTouch(EventTouch* ev) {
    Touch* touch = ev->getTouch();
    ++dispatching_;
    std::vector<EventListener*> list = ordered(EventListener::Type::TouchOneByOne);
    for (EventListener* l : list) l->retain();
    for (EventListener* l : list) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        if (!listenerActive(t)) continue;
        ev->setCurrentTarget(t->node_);
        bool swallowed = false;
        if (ev->getEventCode() == EventTouch::Code::Began) {
            auto cb = t->onTouchBegan;
            if (cb && cb(touch, ev)) {
                // A listener removed inside its own callback still gets the claim, since compact()
                // has to wait; compact() then clears it.
                if (t->registered_) t->claimed_.push_back(touch);
                swallowed = t->swallow_;
            }
        } else {
            auto it = std::find(t->claimed_.begin(), t->claimed_.end(), touch);
            // This listener refused the touch, or never saw it begin because one above swallowed
            // it.
            if (it == t->claimed_.end()) continue;
            std::function<void(Touch*, Event*)> cb;
            switch (ev->getEventCode()) {
                case EventTouch::Code::Moved: cb = t->onTouchMoved; break;
                case EventTouch::Code::Ended: cb = t->onTouchEnded; break;
                default: cb = t->onTouchCancelled; break;
            }
            // The claim ends before the callback runs, because the callback may change claimed_
            // and leave `it` invalid.
            if (ev->getEventCode() != EventTouch::Code::Moved) t->claimed_.erase(it);
            if (cb) cb(touch, ev);
            swallowed = t->swallow_;
        }
        if (swallowed || ev->isStopped()) break;
    }
    for (EventListener* l : list) l->release();
    if (--dispatching_ == 0) compact();
}

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    Touch* t = Touch::create(id, location);
    // Held for the whole gesture: create() returns it autoreleased, and the pool is cleared every
    // frame. finishTouch gives this reference back.
    t->retain();
    activeTouches_.push_back(t);
    EventTouch ev(EventTouch::Code::Began, t);
    dispatchEvent(&ev);
}

static Touch* findTouch(std::vector<Touch*>& touches, int id) {
    for (Touch* t : touches)
        if (t->getID() == id) return t;
    return nullptr;
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    Touch* t = findTouch(activeTouches_, id);
    // Moves for an id that has not begun, or has already finished, are ignored.
    if (!t) return;
    t->setLocation(location);
    EventTouch ev(EventTouch::Code::Moved, t);
    dispatchEvent(&ev);
}

// Shared end of a touch; ended and cancelled differ only in the callback that is called. The
// position is updated first, so the last callback sees the final location and delta.
void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
    Touch* t = findTouch(activeTouches_, id);
    if (!t) return;
    t->setLocation(location);
    EventTouch ev(cancelled ? EventTouch::Code::Cancelled : EventTouch::Code::Ended, t);
    // When the dispatcher is disabled this delivers nothing, but the touch and its claims are
    // still dropped below. Claims can also remain because a listener was paused or because one
    // above it swallowed the event.
    dispatchEvent(&ev);
    activeTouches_.erase(std::find(activeTouches_.begin(), activeTouches_.end(), t));
    // Listeners that still hold a claim on this touch forget it.
    for (EventListener* l : listeners_)
        if (auto* tl = dynamic_cast<EventListenerTouchOneByOne*>(l))
            tl->claimed_.erase(std::remove(tl->claimed_.begin(), tl->claimed_.end(), t), tl->claimed_.end());
    // Released last, once no claim holds its address.
    t->release();
}

void EventDispatcher::touchEnded(int id, const Vec2& location) { finishTouch(id, location, false); }
void EventDispatcher::touchCancelled(int id, const Vec2& location) { finishTouch(id, location, true); }

void EventDispatcher::keyPressed(KeyCode key) {
    // No key state is kept: a repeated press is simply dispatched again.
    EventKeyboard ev(key, true);
    dispatchEvent(&ev);
}

void EventDispatcher::keyReleased(KeyCode key) {
    EventKeyboard ev(key, false);
    dispatchEvent(&ev);
}

}  // namespace eng
