/*
 * Keeps one process-wide callback, created on first use; tapAt calls it when set, without touchId,
 * and otherwise sends began, then ended, for that touch.
 */
#include "tools/client/TapSink.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace {
TapSink& sink() {
    static TapSink s;
    return s;
}
}  // namespace

void setTapSink(TapSink s) {
    sink() = std::move(s);
}

void tapAt(const eng::Vec2& p, int touchId) {
    if (sink()) {
        sink()(p);
        return;
    }
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->touchBegan(touchId, p);
    d->touchEnded(touchId, p);
}
