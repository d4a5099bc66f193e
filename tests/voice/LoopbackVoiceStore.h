/*
 * Serves files from memory to tests that need a real HTTP server. The constructor returns once the
 * server thread is listening or about two seconds have passed, so check running() first. Handlers
 * run on the server's threads and share the map with files(), hence the mutex.
 */
#pragma once
// A file store over HTTP on a loopback ephemeral port: PUT keeps a body, GET returns it.

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackVoiceStore {
  public:
    LoopbackVoiceStore() {
        srv_.Put(R"(/voice/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The key is the whole path, such as /voice/a.wav, and a second PUT to it replaces the
            // body.
            files_[req.path] = req.body;
            res.status = 201;
        });
        srv_.Get(R"(/voice/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = files_.find(req.path);
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "audio/wav");
        });
        srv_.set_keep_alive_max_count(1);
        // Binding before the thread starts means the port is known by the time url() is used.
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !srv_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackVoiceStore() {
        // stop() makes the listening call return; without it join() would wait for ever.
        srv_.stop();
        thread_.join();
    }
    bool running() const { return srv_.is_running(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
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
