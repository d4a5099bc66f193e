#pragma once
// The application main loop: every frame takes its time from the director's clock and
// runs one director frame; with the real clock it sleeps to the animation interval.

#include <functional>

namespace eng {

class Application {
public:
    // Runs until Director::end() or until `perFrame` returns false. Returns 0.
    static int run(const std::function<bool()>& perFrame = {});
};

}  // namespace eng
