/*
 * Passes dialog requests on to the one presenter held in a global pointer. Without a presenter,
 * requests to show something are logged and requests to close something do nothing.
 */
#include "session/DialogPresenter.h"

#include "engine/Log.h"

namespace session {
namespace {
DialogPresenter* g_presenter = nullptr;
}

// A new call replaces the previous presenter without deleting it. The installer must pass null
// before its presenter is destroyed, or later requests would use a dangling pointer.
void setDialogPresenter(DialogPresenter* presenter) {
    g_presenter = presenter;
}
DialogPresenter* dialogPresenter() {
    return g_presenter;
}

void showAlert(const std::string& text, const std::string& action) {
    if (g_presenter)
        g_presenter->showAlert(text, action);
    else
        ENG_LOGW("alert (no dialogs installed): %s [%s]", text.c_str(), action.c_str());
}

void askQuestion(const std::string& text, const std::string& eventName) {
    if (g_presenter)
        g_presenter->askQuestion(text, eventName);
    else
        ENG_LOGW("question (no dialogs installed): %s [%s]", text.c_str(), eventName.c_str());
}

// Silent without a presenter, since then no dialog was opened through this path.
void closeAlert() {
    if (g_presenter) g_presenter->closeAlert();
}

void closeQuestion() {
    if (g_presenter) g_presenter->closeQuestion();
}

void showCountdown(int seconds, const std::string& text) {
    if (g_presenter)
        g_presenter->showCountdown(seconds, text);
    else
        ENG_LOG("countdown (no dialogs installed): %d s %s", seconds, text.c_str());
}

void closeCountdown() {
    if (g_presenter) g_presenter->closeCountdown();
}

}  // namespace session
