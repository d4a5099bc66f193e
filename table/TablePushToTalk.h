#pragma once
// Push-to-talk at the table: holding "YuYinButton" records a voice message through the voice
// kit, with the recording overlay in the middle of the window (microphone, five level items,
// the too-short and cancel icons and a hint). Sliding the finger off the button arms the
// cancel; releasing then drops the recording. A release before one second shows "录音时间太短";
// at 15 seconds the recording stops by itself and is sent. While the button is held the music
// and the game sounds are silent (the engine's ducking).
//
// Recording states and the overlay run on the controller's frame clock (update).

#include <array>
#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace eng {
class Node;
namespace ui {
class ImageView;
class Text;
}  // namespace ui
}  // namespace eng

class TablePushToTalk {
  public:
    static constexpr float kMinSeconds = 1.0f;
    static constexpr float kMaxSeconds = 15.0f;
    static constexpr float kCountdownAfter = 5.0f;
    static constexpr float kTooShortSeconds = 1.0f;
    static constexpr int kLevelItems = 5;
    static constexpr int kOverlayZOrder = 40;
    static constexpr const char* kRecordFile = "local.amr";

    static constexpr const char* kHintSlide = "滑动手指，取消发送";
    static constexpr const char* kHintRelease = "松开手指，取消发送";
    static constexpr const char* kHintTooShort = "录音时间太短";
    static constexpr const char* kHintLeftFmt = "还可以说%d秒";

    // `ended` runs when a recording ends: true when it was stopped to be sent (the kit's stop
    // report follows), false when it was dropped.
    explicit TablePushToTalk(std::function<void(bool sending)> ended) : ended_(std::move(ended)) {}

    // Builds the overlay under `parent` (hidden) and the forbidden mark at the button's place.
    void initAudio(eng::Node* parent, eng::ui::Widget* button);

    // The button's touches.
    void onClickMicrophone(eng::ui::Widget* button, eng::ui::Widget::TouchEventType type);
    void update(float dt);
    // An input level report of the kit, 0..100.
    void onLevel(int volume);
    // The table goes: an unfinished recording is dropped and the sounds come back.
    void shutdown();

    // --- State ---
    bool isRecording() const { return recording_; }
    bool isTooShortShown() const { return tooShort_; }
    bool isCancelArmed() const { return cancelArmed_; }
    float elapsed() const { return float(elapsed_); }
    bool isHolding() const { return duckHold_ != 0; }

    // --- Overlay nodes (null before initAudio) ---
    eng::Node* panel() const { return panel_; }
    eng::Node* microphone() const { return microphone_; }
    eng::Node* tooShortIcon() const { return tooShortIcon_; }
    eng::Node* cancelIcon() const { return cancelIcon_; }
    eng::Node* forbidMark() const { return forbid_; }
    eng::ui::Text* hint() const { return hint_; }
    eng::Node* levelItem(int i) const { return i >= 0 && i < kLevelItems ? levels_[size_t(i)] : nullptr; }

  private:
    void press();
    void moveTo(bool inside);
    void releaseInside();
    void releaseOutside();
    void stopForSending();
    void finishHold();
    void showLevels(bool shown);
    void setHint(const std::string& text);
    void hidePanelLater();

    std::function<void(bool)> ended_;
    eng::Node* panel_ = nullptr;
    eng::Node* microphone_ = nullptr;
    eng::Node* tooShortIcon_ = nullptr;
    eng::Node* cancelIcon_ = nullptr;
    eng::Node* forbid_ = nullptr;
    eng::ui::Text* hint_ = nullptr;
    std::array<eng::Node*, kLevelItems> levels_{};

    bool recording_ = false;
    bool tooShort_ = false;
    bool cancelArmed_ = false;
    double elapsed_ = 0;
    int duckHold_ = 0;  // the engine's ducking while the button is held
};
