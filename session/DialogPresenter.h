#pragma once
// The application's shared dialogs as the layers below the screens see them: the one- and
// two-button alert and the countdown prompt. The screens install the real dialogs; until
// they do (headless tools, tests of a lower layer), every request is logged and dropped.

#include <string>

namespace session {

class DialogPresenter {
  public:
    virtual ~DialogPresenter() = default;
    // A message with one confirm button; `action` is the alert's action word ("null",
    // "closeGame", "GAME_RELOGON", "GAME_LOGON_INFO").
    virtual void showAlert(const std::string& text, const std::string& action) = 0;
    // A question whose confirm raises the custom event `eventName`.
    virtual void askQuestion(const std::string& text, const std::string& eventName) = 0;
    // Takes whatever alert shows off the scene now.
    virtual void closeAlert() = 0;
    // Closes a two-button question if one is showing.
    virtual void closeQuestion() = 0;
    // The countdown prompt: an empty text counts down `seconds`, a text is shown as it is.
    virtual void showCountdown(int seconds, const std::string& text) = 0;
    virtual void closeCountdown() = 0;
};

// Not owned; null removes it.
void setDialogPresenter(DialogPresenter* presenter);
DialogPresenter* dialogPresenter();

// Shorthands that fall back to the log when no presenter is installed.
void showAlert(const std::string& text, const std::string& action = "null");
void askQuestion(const std::string& text, const std::string& eventName);
void closeAlert();
void closeQuestion();
void showCountdown(int seconds, const std::string& text = "");
void closeCountdown();

}  // namespace session
