/*
 * Drives the HTTP client against a small in-process server on the loopback address. Transfers
 * finish on a worker, but their callbacks run only inside a frame, so the tests send requests and
 * then step the clock until each result is marked done. The callbacks write through references or
 * pointers into results owned by the test, which must stay in place until the callback has run or
 * the client is destroyed.
 */
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "EngineFixture.h"
#include "engine/HttpClient.h"

using namespace eng;

namespace {

// A loopback HTTP server on an ephemeral port.
class TestServer {
  public:
    TestServer() {
        srv_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        srv_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        srv_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The reply joins one request header and the body with a bar, so a single string
            // comparison checks that both arrived.
            res.set_content(req.get_header_value("SOAPAction") + "|" + req.body, "text/xml");
        });
        srv_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Tells the test it has the request, then holds it until the test ends (bounded), so the
            // client's read time-out fires first.
            std::unique_lock<std::mutex> lock(mutex_);
            ++slowEntered_;
            changed_.notify_all();
            // Waiting gives up the mutex, so the destructor can take it to set the flag; if the
            // flag is already set, the wait ends at once.
            changed_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; });
            res.set_content("late", "text/plain");
        });
        srv_.set_keep_alive_max_count(1);  // no idle keep-alive holding up stop()
        // The port is known before the thread starts, and the constructor returns only once the
        // server is running, so a test may build a URL and send straight away.
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        while (!srv_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: the flag is set and the slow handler woken before the server stops and
    // the thread is joined. Otherwise the join could sit out the handler's full five seconds.
    ~TestServer() {
        {
            // The flag changes under the mutex so that a handler between its check and its sleep
            // cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        srv_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Waits (bounded) until a request to /slow has reached its handler.
    bool waitForSlowRequest() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition looks at a counter, so a request that arrived before this call is noticed
        // too.
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return slowEntered_ > 0; });
    }

  private:
    httplib::Server srv_;
    std::thread thread_;
    // Guards stopping_ and slowEntered_, which the handler threads and the test thread share.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int slowEntered_ = 0;
    int port_ = 0;
};

// What a callback copied out of a response. done tells a failed request from one whose callback
// has not run, since both leave succeed false.
struct Result {
    bool done = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
};

// A loopback port that nobody listens on: bound once, then closed.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, which makes the system pick a free port; getsockname then reads back
    // which one it was.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

class HttpClientTest : public EngineTest {
  protected:
    void TearDown() override {
        // The client goes first, while the director and the rest of the engine still exist.
        HttpClient::destroyInstance();
        EngineTest::TearDown();
    }
    void get(const std::string& url, const std::string& tag, Result& r) {
        auto* req = HttpRequest::create();
        req->setUrl(url);
        req->setTag(tag);
        // The strings are copied into r, so the test keeps nothing of the response after the
        // callback returns.
        req->setResponseCallback([&r](HttpClient*, HttpResponse* resp) {
            r.done = true;
            r.succeed = resp->isSucceed();
            r.code = resp->getResponseCode();
            r.body = resp->getResponseDataString();
            r.error = resp->getErrorBuffer();
            r.tag = resp->getHttpRequest()->getTag();
        });
        HttpClient::getInstance()->send(req);
    }
    // Steps frames until each result is done or the limit of 20 is reached. Sleeping would not do,
    // because no callback runs without a frame.
    bool wait(const std::vector<Result*>& rs) {
        return clock().runUntil(
            [&] {
                for (auto* r : rs)
                    if (!r->done) return false;
                return true;
            },
            20);
    }
};

TEST_F(HttpClientTest, OkNotFoundAndRefused) {
    TestServer server;
    Result ok, missing, refused;
    get(server.url("/ok"), "a", ok);
    get(server.url("/missing"), "b", missing);
    get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "c", refused);
    ASSERT_TRUE(wait({&ok, &missing, &refused}));
    EXPECT_TRUE(ok.succeed);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(ok.body, "hello");
    // A 404 is a completed transfer but not a success: its code and body are still delivered. A
    // refused connection has no status at all, so it reports -1 and an error text.
    EXPECT_FALSE(missing.succeed);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.body, "nope");
    EXPECT_FALSE(refused.succeed);
    EXPECT_EQ(refused.code, -1);
    EXPECT_FALSE(refused.error.empty());
}

TEST_F(HttpClientTest, TimeOutHasItsExactText) {
    TestServer server;
    // Set before the request is sent, and far shorter than the time the handler holds its reply.
    HttpClient::getInstance()->setTimeoutForRead(1);
    Result slow;
    get(server.url("/slow"), "slow", slow);
    ASSERT_TRUE(wait({&slow}));
    EXPECT_FALSE(slow.succeed);
    EXPECT_EQ(slow.error, "The request timed out.");
    // Unlike a refused connection, a time-out does not report -1.
    EXPECT_NE(slow.code, -1);
}

TEST_F(HttpClientTest, PostWithHeadersAndManyOutstandingByTag) {
    TestServer server;
    // Sized up front and not grown later, so the pointers to its elements stay valid while
    // requests are outstanding.
    std::vector<Result> results(8);
    for (int i = 0; i < 8; ++i) {
        auto* req = HttpRequest::create();
        req->setUrl(server.url("/echo"));
        req->setRequestType(HttpRequest::Type::POST);
        req->setHeaders({"SOAPAction: op" + std::to_string(i), "Content-Type: text/xml; charset=utf-8"});
        std::string body = "<body>" + std::to_string(i) + "</body>";
        req->setRequestData(body.data(), body.size());
        req->setTag("tag" + std::to_string(i));
        Result* r = &results[i];
        req->setResponseCallback([r](HttpClient*, HttpResponse* resp) {
            r->done = true;
            r->succeed = resp->isSucceed();
            r->body = resp->getResponseDataString();
            r->tag = resp->getHttpRequest()->getTag();
        });
        HttpClient::getInstance()->send(req);
    }
    // No frame has run since the first send, so all eight still count as pending even if the
    // worker has finished some of them.
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 8);
    std::vector<Result*> ptrs;
    for (auto& r : results) ptrs.push_back(&r);
    ASSERT_TRUE(wait(ptrs));
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(results[i].succeed);
        EXPECT_EQ(results[i].tag, "tag" + std::to_string(i));
        // For i = 3 this is "op3|<body>3</body>" under the tag "tag3"; a header, body or tag
        // swapped between requests would show here.
        EXPECT_EQ(results[i].body, "op" + std::to_string(i) + "|<body>" + std::to_string(i) + "</body>");
    }
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0);
}

TEST_F(HttpClientTest, CompletionRunsOnlyOnTheMainThreadFrame) {
    TestServer server;
    Result ok;
    get(server.url("/ok"), "a", ok);
    // No frame runs while the worker finishes the transfer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (HttpClient::getInstance()->finishedCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(HttpClient::getInstance()->finishedCount(), 1);
    EXPECT_FALSE(ok.done);  // finished on the worker, but waits for a frame
    ASSERT_TRUE(wait({&ok}));
    // Delivering the callback takes the response off the finished count.
    EXPECT_EQ(HttpClient::getInstance()->finishedCount(), 0);
}

TEST_F(HttpClientTest, ShutdownWithRequestsOutstandingIsClean) {
    TestServer server;
    Result slow;
    get(server.url("/slow"), "slow", slow);
    // Makes sure the transfer is really under way, not just queued, when the client is destroyed.
    ASSERT_TRUE(server.waitForSlowRequest());
    HttpClient::destroyInstance();
    // These frames would deliver a callback that had been left behind; the result must stay
    // untouched.
    clock().step(5);
    EXPECT_FALSE(slow.done);
}
