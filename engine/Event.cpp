/*
 * Factories for touches and listeners. The objects come back autoreleased, so whoever keeps one
 * beyond the pool's next clearing must retain it, as the dispatcher does.
 */
#include "engine/Event.h"

namespace eng {

Touch* Touch::create(int id, const Vec2& location) {
    auto* t = new Touch;
    t->id_ = id;
    // All three positions start equal, so getDelta is zero until the first setLocation.
    t->location_ = t->previous_ = t->start_ = location;
    t->autorelease();
    return t;
}

EventListenerCustom* EventListenerCustom::create(const std::string& name, std::function<void(EventCustom*)> cb) {
    auto* l = new EventListenerCustom;
    l->name_ = name;
    l->onEvent = std::move(cb);
    l->autorelease();
    return l;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne;
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard;
    l->autorelease();
    return l;
}

}  // namespace eng
