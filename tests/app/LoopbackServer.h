/*
 * The handlers run on the server's own threads while a test calls put() and files() from its
 * thread, so the map from path to body is shared under one mutex. The constructor binds, starts
 * the listening thread and waits for it; the destructor undoes this in reverse.
 */
#pragma once
// A small HTTP server on a loopback ephemeral port, serving and storing files in memory.

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
  public:
    LoopbackServer() {
        // The key is the request path with its leading slash, so put() needs "/a.txt", not
        // "a.txt".
        srv_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = files_.find(req.path);
            if (it == files_.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        srv_.Put(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            files_[req.path] = req.body;
            res.status = 201;
        });
        srv_.set_keep_alive_max_count(1);
        // Binding before the thread starts makes the port known to url() as soon as the
        // constructor returns.
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        // Gives up after 2000 waits of at least 1 ms; running() tells whether the server came up.
        for (int i = 0; i < 2000 && !srv_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Must precede the join, since the thread ends only when listening does.
        srv_.stop();
        thread_.join();
    }
    bool running() const { return srv_.is_running(); }
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void put(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = body;
    }
    // Returns a copy, so the caller can walk it without the lock while requests go on.
    std::map<std::string, std::string> files() {
        std::lock_guard<std::mutex> lock(mutex_);
        return files_;
    }

  private:
    httplib::Server srv_;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    int port_ = 0;
};
