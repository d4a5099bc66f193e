#pragma once
// What the web client needs from the screens above it: the shared one-button alert (action
// "null") and the waiting overlay. The screens install their presenter; until one is installed
// the overlay is the application's own (CommonMethod) and an alert is only logged.

#include <string>

class WebPresenter {
  public:
    virtual ~WebPresenter() = default;
    virtual void showAlert(const std::string& text) = 0;
    // style 0 or 1 (the two circle animations).
    virtual void addWaitingLayer(int style) = 0;
    // Harmless when no overlay is shown.
    virtual void removeWaitingLayer() = 0;

    // Not owned; null goes back to the default.
    static void install(WebPresenter* presenter);
    static WebPresenter& current();
};
