#pragma once
// Where the main loop takes its time from: the monotonic clock in applications, a
// virtual clock in tests (advanced explicitly, so "10 seconds later" takes no time).

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed point.
    virtual double now() const = 0;
};

class RealClock : public Clock {
public:
    double now() const override;
};

class VirtualClock : public Clock {
public:
    double now() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }
    void set(double t) { now_ = t; }

private:
    double now_ = 0;
};

}  // namespace eng
