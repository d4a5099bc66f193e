#pragma once
// Drives the director frame by frame on a virtual clock, for tests and headless tools:
// "advance 10.1 seconds" runs 606 frames of 1/60 s without waiting.

#include <functional>

#include "engine/Clock.h"

namespace eng {

class FrameDriver {
public:
    explicit FrameDriver(double frameSeconds = 1.0 / 60);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Runs frames until exactly `seconds` of virtual time have passed (the last frame is
    // shortened to land on the mark).
    void advance(double seconds);
    void step(int frames = 1);
    // Runs frames until pred() holds or `realSeconds` of wall time have passed; each
    // frame advances virtual time by one frame (unless advanceVirtual is false) and
    // yields the CPU briefly, so that network threads can make progress.
    bool runUntil(const std::function<bool()>& pred, double realSeconds, bool advanceVirtual = true);
    double now() const { return clock_.now(); }
    VirtualClock& clock() { return clock_; }

private:
    void frame(double dt);
    VirtualClock clock_;
    double frameSeconds_;
};

}  // namespace eng
