#pragma once
// A real finger on the screen, through the director's event dispatcher: what a person's tap
// does. The caller runs a frame first where the touch order must be set.

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"

namespace mjtest {

// The centre of a node, in world coordinates.
inline eng::Vec2 centreOf(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// A finger down and up again at p.
inline void tapAt(const eng::Vec2& p, int touchId = 0) {
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    events->touchBegan(touchId, p);
    events->touchEnded(touchId, p);
}

}  // namespace mjtest
