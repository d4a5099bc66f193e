#pragma once
// The embedded web view's stand-in. There is no browser: a page load asks the
// should-start callback, then fetches the page with the HTTP client (or reads a local
// file) and reports did-finish (status 200-399) or did-fail on the main thread. It keeps
// the page text, a history with back / forward, and the scripts it was asked to run.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace eng::ui {

class WebView : public Widget {
  public:
    using ccWebViewCallback = std::function<void(WebView*, const std::string&)>;
    using ccShouldStartCallback = std::function<bool(WebView*, const std::string&)>;

    ENG_CREATE_FUNC(WebView)
    bool init() override;

    void loadURL(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void loadFile(const std::string& file);
    // What a tap on a link inside the page does: a new history entry.
    void followLink(const std::string& url) { loadURL(url); }
    void reload();
    void stopLoading();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < int(history_.size()); }
    void goBack();
    void goForward();
    void evaluateJS(const std::string& js) { scripts_.push_back(js); }
    void setScalesPageToFit(bool on) { scalesToFit_ = on; }
    bool getScalesPageToFit() const { return scalesToFit_; }
    void setBounces(bool) {}

    void setOnShouldStartLoading(ccShouldStartCallback cb) { shouldStart_ = std::move(cb); }
    void setOnDidFinishLoading(ccWebViewCallback cb) { didFinish_ = std::move(cb); }
    void setOnDidFailLoading(ccWebViewCallback cb) { didFail_ = std::move(cb); }

    // The address of the current history entry.
    std::string getUrl() const { return index_ >= 0 ? history_[size_t(index_)] : ""; }
    const std::string& getPageContent() const { return content_; }
    const std::vector<std::string>& getHistory() const { return history_; }
    int getHistoryIndex() const { return index_; }
    const std::vector<std::string>& getEvaluatedScripts() const { return scripts_; }
    bool isLoading() const { return loading_; }

  protected:
    // Loads `url` (the should-start callback has already agreed).
    void navigate(const std::string& url);
    void finish(unsigned id, const std::string& url, bool ok, std::string content);

    std::vector<std::string> history_;
    int index_ = -1;
    std::string content_;
    std::vector<std::string> scripts_;
    bool scalesToFit_ = false;
    bool loading_ = false;
    unsigned loadId_ = 0;
    ccShouldStartCallback shouldStart_;
    ccWebViewCallback didFinish_, didFail_;
};

}  // namespace eng::ui
