#pragma once
// The dissolve vote: the room number, the four players with their avatars and vote states, the time
// left until the vote expires and the buttons to agree or refuse. A refusal closes the screen after
// a visible three-second countdown; the vote running out closes it too. The table controller shows
// it and feeds it every vote status the server sends.

#include <cstdint>
#include <string>

#include "engine/Types.h"
#include "engine/ui/Layer.h"

class WeChatBQT_DismissGameInfo;

class WeChatBQT_QuitJieSanLayer : public eng::Layer {
  public:
    static constexpr const char* kLayout = "ORBA_QuitJieSan.csb";
    static constexpr const char* kRootName = "ORBA_QuitJieSanLayer";
    static constexpr int kSeats = 4;
    static constexpr size_t kNameLength = 4;
    static constexpr int kCloseSeconds = 3;
    // The vote seconds after the countdown ran out.
    static constexpr int kSecondsAfterExpiry = 120;
    static constexpr float kTick = 1.0f;
    static constexpr const char* kVoteTick = "voteCountdown";
    static constexpr const char* kCloseTick = "closeCountdown";

    static constexpr const char* kRoomPrefix = "房间号: ";
    static constexpr const char* kCountdownPrefix = "解散倒计时:";
    static constexpr const char* kClosingSuffix = "秒后界面自动关闭";

    enum VoteState : uint16_t { kAsked = 1, kAgreed = 2, kRefused = 3, kWaiting = 4, kOffline = 5 };
    struct StateLook {
        const char* text;
        eng::Color3B color;
    };
    // The look of a vote state; null for a state outside 1..5.
    static const StateLook* lookOf(uint16_t state);
    // "mm:ss"; "00:00" for 0 or less.
    static std::string timeText(int seconds);

    static WeChatBQT_QuitJieSanLayer* create();
    bool init() override;
    void onEnter() override;

    // Shows the states and starts the timers.
    void loadStatusView(WeChatBQT_DismissGameInfo* status);
    void displayButton(bool shown);
    // Stops both timers and takes the screen off its parent; nothing touches it afterwards.
    void closeView();
    // Restarts the vote countdown at `seconds`.
    void reSetContDownTime(int seconds);
    // Starts the three-second close countdown (after a refusal).
    void startCloseTime();

    // --- Buttons ---
    void vote(bool agree);

    int getSecondsLeft() const { return secondsLeft_; }
    int getCloseCountdown() const { return closeCountdown_; }
    eng::Node* getLayoutRoot() const { return root_; }
    eng::Node* getAnimaPanel() const { return anima_; }

  private:
    WeChatBQT_QuitJieSanLayer() = default;
    void showSeconds();
    void voteTick();
    void closeTick();

    eng::Node* root_ = nullptr;
    eng::Node* anima_ = nullptr;
    int32_t secondsLeft_ = 0;
    int32_t closeCountdown_ = kCloseSeconds;
    bool entered_ = false;
};
