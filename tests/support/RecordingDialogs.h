#pragma once
// The session's dialogs as a recorder: what a layer below the screens asked to show, in order.
// Installs itself while it lives.

#include <string>
#include <vector>

#include "session/DialogPresenter.h"

namespace mjtest {

class RecordingDialogs : public session::DialogPresenter {
  public:
    RecordingDialogs();
    ~RecordingDialogs() override;
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    void showAlert(const std::string& text, const std::string& action) override;
    void askQuestion(const std::string& text, const std::string& eventName) override;
    void closeAlert() override { ++alertsClosed; }
    void closeQuestion() override { ++questionsClosed; }
    void showCountdown(int seconds, const std::string& text) override;
    void closeCountdown() override { ++countdownsClosed; }

    struct Shown {
        std::string text;
        std::string action;  // the action word, or the question's event name
    };
    std::vector<Shown> alerts;
    std::vector<Shown> questions;
    std::vector<int> countdowns;
    int alertsClosed = 0;
    int questionsClosed = 0;
    int countdownsClosed = 0;

    std::vector<std::string> alertTexts() const;
};

}  // namespace mjtest
