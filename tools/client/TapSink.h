#pragma once
// Where the runner's players put their taps: straight into the engine's touch events, or, when a
// sink is set (a real window driven from outside, tools/play), handed to the sink instead, which
// has them performed as real input.

#include <functional>

#include "engine/Types.h"

using TapSink = std::function<void(const eng::Vec2& designPoint)>;

void setTapSink(TapSink sink);
// The tap at a point in design coordinates, through the sink when one is set.
void tapAt(const eng::Vec2& p, int touchId);
