/*
 * Replaces the director's clock with a virtual one and runs its main loop by hand, one frame per
 * call.
 */
#include "engine/FrameDriver.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/Director.h"

namespace eng {

FrameDriver::FrameDriver(double frameSeconds) : frameSeconds_(frameSeconds) {
    Director::getInstance()->setClock(&clock_);
    // The clock is installed first, so the pending scene already starts on virtual time.
    Director::getInstance()->applyPendingScene();
}

FrameDriver::~FrameDriver() {
    // Only this driver's own clock is detached; one installed since then stays.
    if (Director* d = Director::peekInstance(); d && d->getClock() == &clock_) d->setClock(nullptr);
}

void FrameDriver::frame(double dt) {
    clock_.advance(dt);
    Director::getInstance()->mainLoop(static_cast<float>(dt));
}

void FrameDriver::advance(double seconds) {
    // The small term absorbs rounding: 0.3 / 0.1 gives just under 3, which would floor to 2
    // without it.
    const double full = std::floor(seconds / frameSeconds_ + 1e-9);
    for (long i = 0; i < static_cast<long>(full); ++i) frame(frameSeconds_);
    const double rest = seconds - full * frameSeconds_;
    if (rest > 1e-9) frame(rest);
}

void FrameDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) frame(frameSeconds_);
}

bool FrameDriver::runUntil(const std::function<bool()>& pred, double realSeconds, bool advanceVirtual) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration<double>(realSeconds);
    while (true) {
        // Tested before the deadline, so the predicate is checked at least once even with zero
        // seconds.
        if (pred()) return true;
        if (steady_clock::now() >= deadline) return false;
        frame(advanceVirtual ? frameSeconds_ : 0.0);
        std::this_thread::sleep_for(microseconds(500));
    }
}

}  // namespace eng
