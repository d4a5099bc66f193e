#pragma once
// The press feel of the account screens' buttons: grow to a scale over 0.2 s with the account
// screens' click ("click_btn.mp3", effect type 13) on press, back to 1.0 on release or cancel,
// act on release. The private-room screens have their own feel (app/ui/DialogKit.h).

#include <functional>

namespace eng::ui {
class Widget;
}

namespace accountui {

inline constexpr float kPressSeconds = 0.2f;

struct Feel {
    float pressedScale = 1.1f;
    bool sound = true;
    bool scale = true;
};

// Binds the feel and the release action and enables the widget's touches; null is ignored.
void bindButton(eng::ui::Widget* w, std::function<void()> onRelease, Feel feel = {});

// The scale to `s` over 0.2 s, replacing a press scale still running.
void scaleTo(eng::ui::Widget* w, float s);

}  // namespace accountui
