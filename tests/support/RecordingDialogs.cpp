/*
 * Stores dialog requests in lists instead of showing them, acting as the session's presenter from
 * construction to destruction.
 */
#include "tests/support/RecordingDialogs.h"

namespace mjtest {

RecordingDialogs::RecordingDialogs() {
    session::setDialogPresenter(this);
}

RecordingDialogs::~RecordingDialogs() {
    // A presenter installed later is left in place.
    if (session::dialogPresenter() == this) session::setDialogPresenter(nullptr);
}

void RecordingDialogs::showAlert(const std::string& text, const std::string& action) {
    alerts.push_back({text, action});
}

void RecordingDialogs::askQuestion(const std::string& text, const std::string& eventName) {
    questions.push_back({text, eventName});
}

void RecordingDialogs::showCountdown(int seconds, const std::string& text) {
    // Expected countdowns carry no text; one that does is stored as -1.
    countdowns.push_back(text.empty() ? seconds : -1);
}

std::vector<std::string> RecordingDialogs::alertTexts() const {
    std::vector<std::string> out;
    for (const auto& a : alerts) out.push_back(a.text);
    return out;
}

}  // namespace mjtest
