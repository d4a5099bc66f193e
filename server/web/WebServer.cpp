/*
 * Runs the web service on cpp-httplib. start opens the connection pool and the file store before
 * the service that uses both, then registers the handlers, binds the port and listens on a thread
 * of its own. Requests reach Impl::serve on the library's worker threads; it puts them into an
 * HttpRequest, lets WebService::handle decide, and copies the answer back. The handlers hold a
 * plain pointer to Impl, so stop must end the listening thread before Impl goes, which the
 * destructor sees to.
 */
#include "server/web/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "server/web/FileStore.h"
#include "server/web/StorePool.h"
#include "server/web/WebLog.h"
#include "server/web/WebService.h"

namespace server::web {

namespace {

std::string header(const httplib::Request& req, const char* name) {
    return req.has_header(name) ? req.get_header_value(name) : std::string();
}

}  // namespace

// The order of the fields matters: members are destroyed from last to first, so http and service
// go before the files and the pool that service was built on.
struct WebServer::Impl {
    WebSettings settings;
    std::unique_ptr<StorePool> pool;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<WebService> service;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::mutex stopMutex;
    bool stopped = false;

    void serve(const httplib::Request& req, httplib::Response& res) {
        // The header values stay in locals for the whole call, so they remain valid while handle
        // works on r.
        const std::string contentType = header(req, "Content-Type");
        const std::string action = header(req, "SOAPAction");
        const std::string user = header(req, "X-Mj-User");
        const std::string password = header(req, "X-Mj-Password");
        HttpRequest r;
        r.method = req.method;
        r.path = req.path;
        r.contentType = contentType;
        // Kept apart from the value, since an absent SOAPAction skips the check in
        // WebService::soap while an empty one is compared and refused.
        r.haveSoapAction = req.has_header("SOAPAction");
        r.soapAction = action;
        r.body = req.body;
        r.userHeader = user;
        r.passwordHeader = password;
        r.peer = req.remote_addr;
        HttpAnswer a = service->handle(r);
        res.status = a.status;
        res.set_content(std::move(a.body), a.contentType.c_str());
    }
};

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WebServer> WebServer::start(const WebSettings& settings, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    // A reference to the copy in impl, so the default folder chosen below is also what fileDir()
    // returns and the service gets.
    WebSettings& s = impl->settings;
    if (s.storePath.empty()) {
        *error = "no store";
        return nullptr;
    }
    if (s.fileDir.empty()) {
        // Beside an SQLite file by default; a database server has no folder to put them in.
        if (store::backendOf(s.storePath) == store::Backend::Postgres) {
            *error = "a PostgreSQL store needs a folder for the files (--files)";
            return nullptr;
        }
        // A store at /tmp/mj.sqlite puts its files in /tmp/mj.sqlite.files.
        s.fileDir = s.storePath + ".files";
    }
    store::OpenOptions o;
    o.busyTimeoutMs = s.busyTimeoutMs;
    o.vfs = s.storeVfs;
    o.now = s.now;
    std::string storeError;
    impl->pool = StorePool::open(s.storePath, std::max(1, s.storeConnections), o, &storeError);
    if (!impl->pool) {
        *error = "cannot open store " + store::redactedAddress(s.storePath) + ": " + storeError;
        return nullptr;
    }
    FileLimits limits;
    limits.maxAvatarBytes = s.maxAvatarBytes;
    limits.maxVoiceBytes = s.maxVoiceBytes;
    limits.maxVoiceStoreBytes = s.maxVoiceStoreBytes;
    limits.voiceKeepSeconds = s.voiceKeepSeconds;
    impl->files = std::make_unique<FileStore>(s.fileDir, limits);
    if (!impl->files->ok()) {
        *error = "cannot create the file folders under " + s.fileDir;
        return nullptr;
    }
    impl->service = std::make_unique<WebService>(impl->settings, *impl->pool, *impl->files);
    // Done before the port is bound, so no request runs at the same time.
    impl->files->sweepVoices(impl->service->now());

    // Impl stays at the same address when the unique_ptr moves into the WebServer, so the handlers
    // may keep this pointer.
    Impl* p = impl.get();
    auto& http = impl->http;
    const int threads = std::max(1, s.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // The largest body any route takes; each route checks its own limit.
    http.set_payload_max_length(std::max({s.maxSoapBytes, s.maxAvatarBytes, s.maxVoiceBytes}) + 1024);
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    // A kept-alive connection occupies a worker thread while it waits, so the wait is short.
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(1000);
    // An answer goes out in two writes (head, body): without this the second waits for the
    // client's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    // A body announced larger than its route takes is refused before it is read: the library
    // would otherwise read (and drop) all of it, or wait for it until the read time-out.
    http.set_pre_routing_handler([p](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
        const std::string text = req.get_header_value("Content-Length");
        const unsigned long long length = std::strtoull(text.c_str(), nullptr, 10);
        // bodyLimit is 0 for a path it does not know, so a body announced for one is refused here
        // with 413, while a length of 0 goes on to the routes.
        if (length <= p->service->bodyLimit(req.path)) return httplib::Server::HandlerResponse::Unhandled;
        WEB_INFO("%s %s from %s: a body of %s bytes refused", req.method.c_str(), req.path.c_str(),
                 req.remote_addr.c_str(), text.c_str());
        const HttpAnswer a = req.path == kServicePath
                                 ? soapFault(413, 2 /* Client */, "The request is too large")
                                 : HttpAnswer{413, "text/plain; charset=utf-8", "too large"};
        res.status = a.status;
        // The body stays unread, and on a kept connection its bytes would be taken for the next
        // request.
        res.set_header("Connection", "close");
        res.set_content(a.body, a.contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    auto handler = [p](const httplib::Request& req, httplib::Response& res) { p->serve(req, res); };
    http.Post(kServicePath, handler);
    // GET is routed too, so the service can answer it with its own 405 fault.
    http.Get(kServicePath, handler);
    http.Post("/pay/notify", handler);
    http.Post(kAlipayNotifyPath, handler);
    http.Get(R"(/avatar/.*)", handler);
    http.Put(R"(/avatar/.*)", handler);
    http.Post(R"(/avatar/.*)", handler);
    http.Get(R"(/voice/.*)", handler);
    http.Put(R"(/voice/.*)", handler);
    // Answers the library makes itself (a body too large, a path nobody serves) in the service's
    // own form.
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // Called for error answers from the routes as well; those that have a body already keep
        // it.
        if (!res.body.empty()) return;
        if (req.path == kServicePath) {
            HttpAnswer a =
                soapFault(res.status, 2 /* Client */,
                          res.status == 413 ? "The request is too large" : "The request was refused");
            res.set_content(a.body, a.contentType.c_str());
        } else {
            res.set_content(res.status == 413 ? "too large" : "not found", "text/plain; charset=utf-8");
        }
    });
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        WEB_ERROR("request %s %s failed inside the server", req.method.c_str(), req.path.c_str());
        res.status = 500;
        res.set_content("internal error", "text/plain; charset=utf-8");
    });
    // Port 0 lets the system choose, and the chosen number is kept; a fixed port is kept as given,
    // or becomes -1 when the bind fails.
    impl->port =
        s.port == 0 ? http.bind_to_any_port(s.host) : (http.bind_to_port(s.host, s.port) ? s.port : -1);
    if (impl->port <= 0) {
        *error = "cannot listen on " + s.host + ":" + std::to_string(s.port);
        return nullptr;
    }
    impl->thread = std::thread([p] { p->http.listen_after_bind(); });
    // Waits in steps of 1 ms, for about 5 s at least, until the server is running, so that a stop
    // called right after start finds something to stop.
    for (int i = 0; i < 5000 && !impl->http.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!impl->http.is_running()) {
        impl->http.stop();
        // Destroying a std::thread that is still joinable ends the process, so it is joined before
        // impl goes.
        impl->thread.join();
        *error = "the HTTP server did not start";
        return nullptr;
    }
    WEB_INFO("web service listening on %s:%d (store %s)", s.host.c_str(), impl->port,
             store::redactedAddress(s.storePath).c_str());
    return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::~WebServer() {
    stop();
}

std::uint16_t WebServer::port() const {
    return static_cast<std::uint16_t>(impl_->port);
}

std::string WebServer::serviceUrl() const {
    return "http://" + impl_->settings.host + ":" + std::to_string(impl_->port) + kServicePath;
}

const std::string& WebServer::fileDir() const {
    return impl_->settings.fileDir;
}

void WebServer::stop() {
    // A second caller waits here until the first has finished stopping, then sees stopped and
    // returns.
    std::lock_guard<std::mutex> lock(impl_->stopMutex);
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->http.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    WEB_INFO("web service on port %d stopped", impl_->port);
}

}  // namespace server::web
