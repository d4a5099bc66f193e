#pragma once
// The settings screen: music and sound-effect switches, the voice dialect, close, and (in
// the lobby) quit, which asks the lobby to offer a new login.

#include "screens/room/WeChatBQT_DialogScreen.h"

namespace eng::ui {
class Button;
}

class WeChatBQT_LobbySettingLayer : public WeChatBQT_DialogScreen {
  public:
    static constexpr const char* kName = "WeChatBQT_SettingLayer";
    static constexpr const char* kLayout = "ORBA_LobbySettingLayer.csb";
    static constexpr const char* kSwitchOn = "BQT_setting_switch_on.png";
    static constexpr const char* kSwitchOff = "BQT_setting_switch_off.png";
    static constexpr const char* kQuitNotice = "CLOSESETTINGANDQIUT";

    ENG_CREATE_FUNC(WeChatBQT_LobbySettingLayer)
    bool init() override;

    // true hides "QuitButton" (the lobby passes false).
    void SetGameMode(bool inGame);

  private:
    WeChatBQT_LobbySettingLayer() = default;
    void refreshSwitches();
    // tag 0 Mandarin, tag 1 dialect.
    void chooseVoice(int tag);
    void refreshVoiceButtons();
    void close(bool quit);

    eng::ui::Button* music_ = nullptr;
    eng::ui::Button* effect_ = nullptr;
    eng::ui::Button* mandarin_ = nullptr;
    eng::ui::Button* dialect_ = nullptr;
    eng::ui::Button* quit_ = nullptr;
};
