#pragma once
// Delivers events to listeners. Scene-graph listeners are ordered by their node's place
// in the last drawn frame, top-most first; fixed-priority listeners by their number
// (negative before the scene graph, positive after). Listeners may be added or removed
// while an event is being dispatched.

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace eng {

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> cb);
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& name);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive);
    void resumeEventListenersForTarget(Node* node, bool recursive);
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    size_t countListeners(EventListener::Type type) const;
    bool hasCustomListener(const std::string& name) const;

    // Touch input entry points (window, tests): a touch with this id begins, moves, ends.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

private:
    void add(EventListener* l);
    void compact();
    std::vector<EventListener*> ordered(EventListener::Type type) const;
    bool listenerActive(const EventListener* l) const;
    void dispatchTouch(EventTouch* ev);
    void finishTouch(int id, const Vec2& location, bool cancelled);

    std::vector<EventListener*> listeners_;
    std::vector<Touch*> activeTouches_;
    int dispatching_ = 0;
    bool enabled_ = true;
    unsigned orderCounter_ = 0;
};

}  // namespace eng
