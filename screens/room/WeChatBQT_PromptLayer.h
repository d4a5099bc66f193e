#pragma once
// The countdown prompt shown at the table while a player is away: a text strip that either
// shows a given text or counts down "mm:ss" followed by " 后如果没有返回,游戏将解散!".
// One instance for the whole run, put on the running scene at z-order 99 with tag 2019.
// The deadline lives in the game control so that it survives the prompt being rebuilt.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/Layer.h"

namespace eng::ui {
class Text;
class Widget;
}  // namespace eng::ui

class WeChatBQT_PromptLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "ORBA_PromptLayer";
    static constexpr int kTag = 2019;
    static constexpr int kZOrder = 99;
    static constexpr const char* kLayout = "ORBA_PromptLayer.csb";
    static constexpr const char* kCountdownSuffix = " 后如果没有返回,游戏将解散!";
    static constexpr float kTickSeconds = 1.0f;

    static WeChatBQT_PromptLayer* getInstance();
    static void destroyInstance();

    // Seconds since the epoch (the system time unless replaced; null restores it).
    using EpochClock = std::function<int64_t()>;
    static void setEpochClock(EpochClock clock);
    static int64_t epochNow();

    // "00:00" for 0 or less, else minutes and seconds with two digits each.
    static std::string formatTime(int seconds);

    // A non-empty text is shown as it is (and stops a countdown); an empty one starts a
    // countdown of `seconds`, restarting any that runs. `touchable` makes the background
    // swallow taps.
    void createToScene(int seconds, const std::string& text, bool touchable);
    // Takes the prompt off its scene now (the countdown stops; the deadline stays).
    void removeChildLayer();

    // --- State, for the table's tests and the headless runner ---
    const std::string& getText() const { return text_; }
    bool isCounting() const;
    int getSecondsLeft() const { return secondsLeft_; }
    int getStartSeconds() const { return startSeconds_; }
    bool isTouchable() const { return touchable_; }

    bool init() override;
    void onExit() override;

  private:
    WeChatBQT_PromptLayer() = default;
    ~WeChatBQT_PromptLayer() override;
    void tick();
    void stopTicking();
    void setText(const std::string& text);

    eng::Node* root_ = nullptr;
    eng::Node* animaPanel_ = nullptr;
    eng::ui::Widget* touchPanel_ = nullptr;
    eng::ui::Text* tipsText_ = nullptr;
    std::string text_;
    int secondsLeft_ = 0;
    int startSeconds_ = 0;
    bool touchable_ = false;
};
