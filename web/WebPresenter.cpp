/*
 * Keeps one process-wide presenter pointer and falls back to a built-in presenter while it is
 * null, so current() needs no check by its callers.
 */
#include "web/WebPresenter.h"

#include "app/ui/CommonMethod.h"
#include "engine/Log.h"

namespace {

class DefaultPresenter : public WebPresenter {
  public:
    void showAlert(const std::string& text) override {
        ENG_LOGW("web service alert with no screen to show it: %s", text.c_str());
    }
    void addWaitingLayer(int style) override { CommonMethod::addWaitingLayer(style); }
    void removeWaitingLayer() override { CommonMethod::removeWaitingLayer(); }
};

DefaultPresenter g_default;
WebPresenter* g_installed = nullptr;

}  // namespace

void WebPresenter::install(WebPresenter* presenter) {
    // Install null before destroying the installed presenter, or current() would return a dangling
    // reference.
    g_installed = presenter;
}

WebPresenter& WebPresenter::current() {
    return g_installed ? *g_installed : g_default;
}
