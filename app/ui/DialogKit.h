#pragma once
// What the private-room dialogs share: loading their layout, playing the enter and leave
// ranges of its timeline, and the press feel of their buttons (grow to 1.1 with a sound on
// press, back to 1.0 on release or cancel, act on release).

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/ui/Widget.h"

namespace eng {
class ActionTimeline;
}

namespace dialog {

inline constexpr int kEnterFirst = 0;
inline constexpr int kEnterLast = 8;
inline constexpr int kLeaveFirst = 9;
inline constexpr int kLeaveLast = 15;

// The layout's root (autoreleased), or null with the loader's error logged.
eng::Node* loadLayout(const std::string& file);

// Plays frames first..last of the layout's timeline once on `root` (replacing the one it
// played before); `atLast` runs at the
// last frame. Null (and `atLast` never runs) when the layout has no timeline.
eng::ActionTimeline* playFrames(eng::Node* root, const std::string& file, int first, int last,
                                std::function<void()> atLast = nullptr);

enum class Feel {
    Click,   // scale and "Button_Click.mp3"
    Switch,  // scale and "Button_Switch.mp3"
    Scale,   // scale only
    None,    // neither (full-screen backgrounds)
};

// Binds the press feel and the release action to a widget and enables its touches.
// A null widget is ignored.
void bindButton(eng::ui::Widget* w, std::function<void()> onRelease, Feel feel = Feel::Click);

// Runs the same steps as a finger pressing and releasing a bound widget; false when the
// widget is null or was never bound.
bool tapBound(eng::ui::Widget* w);

// A descendant of `root` by name (depth-first), as T; null when absent or of another type.
template <class T>
T* find(eng::Node* root, const std::string& name) {
    return root ? dynamic_cast<T*>(root->seekByName(name)) : nullptr;
}

}  // namespace dialog
