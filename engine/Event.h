/*
 * Events are short-lived carriers that a dispatcher passes from listener to listener, while
 * listeners and touches are reference counted because they outlast a single dispatch. A listener
 * holds its callbacks as plain public functions, and an empty one is skipped. Its private state
 * (registration, pause, node, priority, claimed touches) is written by the dispatcher, which is a
 * friend.
 */
#pragma once
// Events and their listeners: custom events by name, one-by-one touches, keys.

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Event {
public:
    enum class Type { Custom, Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // Checked between listeners: the callback that calls it still runs to its end, and the
    // listeners after it get nothing.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener that is handling the event (scene-graph listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::Custom), name_(std::move(name)) {}
    const std::string& getEventName() const { return name_; }
    // A borrowed pointer: the event does not free it, and sender and listeners must agree on its
    // type.
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }

private:
    std::string name_;
    void* userData_ = nullptr;
};

// One object follows a finger from began to ended or cancelled. Listeners' claims compare its
// address, not the id.
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // Shifts the current position into previous_, so getDelta covers the latest step only: from
    // (10,10) to (15,12) it is (5,2).
    void setLocation(const Vec2& p) { previous_ = location_; location_ = p; }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class EventTouch : public Event {
public:
    enum class Code { Began, Moved, Ended, Cancelled };
    EventTouch(Code c, Touch* t) : Event(Type::Touch), code_(c), touch_(t) {}
    Code getEventCode() const { return code_; }
    Touch* getTouch() const { return touch_; }

private:
    Code code_;
    // Not retained; the touch must outlive the event.
    Touch* touch_;
};

enum class KeyCode { KEY_NONE = 0, KEY_BACK, KEY_ESCAPE, KEY_BACKSPACE, KEY_ENTER, KEY_MENU, KEY_SPACE };

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode k, bool pressed) : Event(Type::Keyboard), key_(k), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

class EventListener : public Ref {
public:
    enum class Type { Custom, TouchOneByOne, Keyboard };
    Type getType() const { return type_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    // Separate from enabled_, so resuming a node's listeners does not switch on one that was
    // disabled by setEnabled.
    bool paused_ = false;
    bool registered_ = false;
    // Marked for removal but perhaps still in the dispatcher's list; registered_ turns false only
    // when it is taken out.
    bool removed_ = false;
    Node* node_ = nullptr;  // scene-graph priority when set
    int fixedPriority_ = 0;
    // Rises with each registration and settles the order between equal priorities or listeners of
    // one node.
    unsigned order_ = 0;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> cb);
    const std::string& getEventName() const { return name_; }
    std::function<void(EventCustom*)> onEvent;

private:
    EventListenerCustom() : EventListener(Type::Custom) {}
    std::string name_;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // Swallowing takes effect only for touches this listener has claimed; others pass on.
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

    // Returning true claims the touch. Without a claim the three callbacks below are not called
    // for it.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
    // Plain pointers without a reference: the dispatcher must erase them before it releases the
    // touch.
    std::vector<Touch*> claimed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace eng
