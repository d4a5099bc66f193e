/*
 * Runs a web view against a small HTTP server on a thread of this process, and against local
 * files. The callbacks that view() installs append to log_, so a test can check the order of
 * starts, finishes and failures as one list of strings. Loads end after loadURL has returned, so a
 * test steps the clock, mostly through settle(), before it looks at the page or the log.
 */
#include <httplib.h>

#include <thread>

#include "UiFixture.h"
#include "engine/HttpClient.h"
#include "engine/web/WebView.h"

using namespace eng;

namespace {

// Two pages and a missing one on a loopback port.
class PageServer {
  public:
    PageServer() {
        srv_.Get("/Mobile/newslist.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>news</html>", "text/html");
        });
        srv_.Get("/Mobile/item.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>item</html>", "text/html");
        });
        srv_.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // One request per connection, so no idle kept-alive connection occupies a server worker
        // when the destructor stops the server.
        srv_.set_keep_alive_max_count(1);
        port_ = srv_.bind_to_any_port("127.0.0.1");
        // The port is bound before the thread starts, so port_ is already set. The wait below
        // keeps requests, and the destructor's stop(), from coming before the listen loop runs.
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        while (!srv_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer() {
        // Makes listen_after_bind() return, without which join() would wait forever.
        srv_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server srv_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace

class WebViewTest : public UiTest {
  protected:
    void TearDown() override {
        HttpClient::destroyInstance();
        UiTest::TearDown();
    }
    ui::WebView* view() {
        ui::WebView* w = ui::WebView::create();
        // Returning true lets the load go ahead.
        w->setOnShouldStartLoading([this](ui::WebView*, const std::string& url) {
            log_.push_back("start " + url);
            return true;
        });
        w->setOnDidFinishLoading(
            [this](ui::WebView*, const std::string& url) { log_.push_back("finish " + url); });
        w->setOnDidFailLoading(
            [this](ui::WebView*, const std::string& url) { log_.push_back("fail " + url); });
        scene_->addChild(w);
        return w;
    }
    void settle(ui::WebView* w) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(clock().runUntil([w] { return !w->isLoading(); }, 5.0));
    }
    std::vector<std::string> log_;
};

TEST_F(WebViewTest, LoadsFollowsLinksAndGoesBack) {
    PageServer server;
    ui::WebView* w = view();
    const std::string start = server.url("/Mobile/newslist.html"), item = server.url("/Mobile/item.html");
    w->loadURL(start);
    settle(w);
    EXPECT_EQ(w->getPageContent(), "<html>news</html>");
    w->followLink(item);
    settle(w);
    EXPECT_TRUE(w->canGoBack());
    EXPECT_EQ(w->getUrl(), item);
    w->goBack();
    settle(w);
    EXPECT_EQ(w->getUrl(), start);
    EXPECT_TRUE(w->canGoForward());
    EXPECT_EQ(w->getPageContent(), "<html>news</html>");
    // Going back is a full load: it asks for permission and reports its finish again.
    EXPECT_EQ(log_, (std::vector<std::string>{"start " + start, "finish " + start, "start " + item,
                                              "finish " + item, "start " + start, "finish " + start}));
}

TEST_F(WebViewTest, FailuresAndRefusalsAreReported) {
    PageServer server;
    ui::WebView* w = view();
    w->loadURL(server.url("/gone"));
    settle(w);
    w->loadURL("http://127.0.0.1:1/unreachable");
    settle(w);
    // The log alternates start and fail, so the two failures sit at 1 and 3.
    EXPECT_EQ(log_[1], "fail " + server.url("/gone"));
    EXPECT_EQ(log_[3], "fail http://127.0.0.1:1/unreachable");
    log_.clear();
    w->setOnShouldStartLoading([](ui::WebView*, const std::string&) { return false; });
    w->loadURL(server.url("/Mobile/item.html"));
    clock().step(3);
    EXPECT_TRUE(log_.empty());
    // Both failed loads entered the history; the refused one did not.
    EXPECT_EQ(w->getHistory().size(), 2u);
}

TEST_F(WebViewTest, LocalPagesLoadOnTheNextFrame) {
    writeFile("agreement.html", "<p>协议</p>");
    ui::WebView* w = view();
    w->loadURL("file://" + res_ + "agreement.html");
    // The one entry is the start; the result comes with the next step.
    EXPECT_EQ(log_.size(), 1u) << "nothing reported inside loadURL";
    clock().step();
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(w->getPageContent(), "<p>协议</p>");
    w->loadURL("file:///nonexistent.html");
    clock().step();
    EXPECT_EQ(log_.back(), "fail file:///nonexistent.html");
}
