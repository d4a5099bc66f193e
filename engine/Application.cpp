/*
 * Runs director frames until an end is requested or perFrame returns false, passing the time since
 * the previous frame, capped at 0.25 s. Other clocks than the real one run without sleeping.
 */
#include "engine/Application.h"

#include <chrono>
#include <thread>

#include "engine/Clock.h"
#include "engine/Director.h"

namespace eng {

int Application::run(const std::function<bool()>& perFrame) {
    Director* d = Director::getInstance();
    // Without this, an end request from an earlier run would stop the new one immediately.
    d->clearEndRequest();
    double last = d->getClock()->now();
    while (!d->isEndRequested()) {
        const double now = d->getClock()->now();
        // A stalled process must not replay minutes of timers in one frame.
        const double dt = std::min(now - last, 0.25);
        last = now;
        d->mainLoop(static_cast<float>(dt));
        if (perFrame && !perFrame()) break;
        const double spent = d->getClock()->now() - now;
        const double wait = d->getAnimationInterval() - spent;
        if (wait > 0 && dynamic_cast<RealClock*>(d->getClock()))
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    return 0;
}

}  // namespace eng
