/*
 * Runs page loads and the back and forward history of a web view that fetches text but draws no
 * page. A load asks the should-start callback first, so a refusal changes neither the history nor
 * the running load. Once allowed, it takes a new number from loadId_, fetches the page, and ends
 * in finish(), which stores the text and reports the outcome. A result whose number is no longer
 * the newest is dropped there.
 */
#include "engine/web/WebView.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace eng::ui {

namespace {
bool isHttp(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
}  // namespace

bool WebView::init() {
    Widget::init();
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    return true;
}

void WebView::loadURL(const std::string& url) {
    if (shouldStart_ && !shouldStart_(this, url)) return;
    // A new page drops the forward history.
    if (index_ + 1 < int(history_.size())) history_.resize(size_t(index_ + 1));
    history_.push_back(url);
    index_ = int(history_.size()) - 1;
    navigate(url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    const std::string url = baseURL.empty() ? "about:blank" : baseURL;
    if (shouldStart_ && !shouldStart_(this, url)) return;
    if (index_ + 1 < int(history_.size())) history_.resize(size_t(index_ + 1));
    history_.push_back(url);
    index_ = int(history_.size()) - 1;
    // Takes a number as navigate() does, so this load supersedes a running one and can be
    // superseded itself.
    const unsigned id = ++loadId_;
    loading_ = true;
    RefPtr<WebView> keep(this);
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [keep, id, url, html] { keep->finish(id, url, true, html); });
}

void WebView::loadFile(const std::string& file) {
    loadURL(file);
}

void WebView::reload() {
    // index_ stays at -1 until the first load, and then there is nothing to reload.
    if (index_ < 0 || (shouldStart_ && !shouldStart_(this, history_[size_t(index_)]))) return;
    navigate(history_[size_t(index_)]);
}

void WebView::stopLoading() {
    // Makes the running load stale: if load 3 is under way, loadId_ becomes 4, and finish() for 3
    // returns without a callback.
    ++loadId_;
    loading_ = false;
}

void WebView::goBack() {
    // Asks about the target entry before index_ moves, so a refusal leaves the current entry in
    // place.
    if (!canGoBack() || (shouldStart_ && !shouldStart_(this, history_[size_t(index_ - 1)]))) return;
    --index_;
    navigate(history_[size_t(index_)]);
}

void WebView::goForward() {
    if (!canGoForward() || (shouldStart_ && !shouldStart_(this, history_[size_t(index_ + 1)]))) return;
    ++index_;
    navigate(history_[size_t(index_)]);
}

void WebView::navigate(const std::string& url) {
    const unsigned id = ++loadId_;
    loading_ = true;
    RefPtr<WebView> keep(this);  // the answer may come after the screen let go of us
    if (isHttp(url)) {
        HttpRequest* req = HttpRequest::create();
        req->setUrl(url);
        req->setRequestType(HttpRequest::Type::GET);
        req->setResponseCallback([keep, id, url](HttpClient*, HttpResponse* r) {
            // A null response counts as a failure, with code -1 and empty text.
            const long code = r ? r->getResponseCode() : -1;
            const bool ok = r && r->isSucceed() && code >= 200 && code < 400;
            keep->finish(id, url, ok, r ? r->getResponseDataString() : "");
        });
        HttpClient::getInstance()->send(req);
        return;
    }
    // Local pages: "file://" addresses or resource names.
    std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    bool ok = false;
    std::string content = FileUtils::getInstance()->getStringFromFile(path, &ok);
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [keep, id, url, ok, content = std::move(content)]() mutable {
            keep->finish(id, url, ok, std::move(content));
        });
}

void WebView::finish(unsigned id, const std::string& url, bool ok, std::string content) {
    if (id != loadId_) return;  // superseded by a newer load
    // Cleared before the callbacks run, because a callback may start another load that sets it
    // again.
    loading_ = false;
    if (ok) {
        content_ = std::move(content);
        if (didFinish_) didFinish_(this, url);
    } else {
        ENG_LOGW("web view: %s did not load", url.c_str());
        if (didFail_) didFail_(this, url);
    }
}

}  // namespace eng::ui
