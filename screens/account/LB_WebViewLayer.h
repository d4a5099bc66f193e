#pragma once
// A full-window web page in the engine's web view, with a title picture, a back button and a
// close button, pushed as a scene of its own. On the start page "BackButton" closes; after the
// player followed a link it goes back in the page history and "CloseButton" shows.

#include <string>

#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/ui/Layer.h"

namespace eng::ui {
class WebView;
class Widget;
}  // namespace eng::ui

class LB_WebViewLayer : public eng::Layer {
  public:
    static constexpr const char* kLayout = "LB_WebViewLayer.csb";
    static constexpr const char* kWebViewName = "WebView";
    static constexpr const char* kActivityTitle = "LB_ActiveTittle.png";
    static constexpr float kTitleBarShare = 0.09375f;
    static constexpr float kBackKeyDelay = 0.5f;

    ENG_CREATE_FUNC(LB_WebViewLayer)
    static eng::Scene* createScene();
    ~LB_WebViewLayer() override;
    bool init() override;

    // Kind 3: the activity page's title.
    void setTittleImage(int kind);
    void loadWebView(const std::string& url);

    // The web view's callbacks.
    bool onShouldStartLoading(eng::ui::WebView* view, const std::string& url);
    void displayImage(eng::ui::WebView* view, const std::string& url);
    // Close button, back button on the start page, back key.
    void closeAction();

    eng::ui::WebView* getWebView() const;
    const std::string& getStartAddress() const { return startAddress_; }
    bool isFirstPageShown() const { return firstShown_; }
    // Whether "BackButton" goes back in the page history (else it closes).
    bool backGoesBack() const { return backGoesBack_; }

  private:
    void back();
    void addOverlay();
    void removeOverlay();

    eng::Node* root_ = nullptr;
    eng::ui::Widget* close_ = nullptr;
    eng::ui::Widget* back_ = nullptr;
    eng::EventListenerKeyboard* keys_ = nullptr;
    std::string startAddress_;
    bool firstShown_ = false;
    bool backGoesBack_ = false;
    bool closed_ = false;
};
