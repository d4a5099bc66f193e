#pragma once
// A loopback HTTP server that records every POST to "/MahjongService.asmx" and answers it as
// told per SOAP method (status and body; by default 200 with an empty result). It can also hold
// answers back until the test releases them (a latch, for time-outs).

#include <httplib.h>

#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WebFixture.h"

class SoapTestServer {
  public:
    struct Request {
        std::string httpMethod, path, body;
        std::multimap<std::string, std::string> headers;
        std::string header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? "" : it->second;
        }
        size_t headerCount(const std::string& name) const { return headers.count(name); }
    };
    struct Answer {
        int status = 200;
        std::string body;
    };

    SoapTestServer() {
        srv_.Post("/MahjongService.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            std::shared_ptr<std::latch> hold;
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                Request r{req.method, req.path, req.body, {}};
                for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
                requests_.push_back(std::move(r));
                hold = hold_;
                const std::string action = req.get_header_value("SOAPAction");
                const std::string method = action.rfind(kTestNamespace, 0) == 0
                                               ? action.substr(std::string(kTestNamespace).size())
                                               : action;
                auto it = answers_.find(method);
                answer = it != answers_.end() ? it->second : Answer{200, soapAnswer(method, "")};
            }
            if (hold) hold->wait();
            res.status = answer.status;
            res.set_content(answer.body, "text/xml; charset=utf-8");
        });
        srv_.Get("/ready", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        srv_.set_tcp_nodelay(true);
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        // The listening socket queues connections already; the answer to this request comes once
        // the server loop runs, so stop() below always finds it running.
        httplib::Client ready("127.0.0.1", port_);
        ready_ = static_cast<bool>(ready.Get("/ready"));
    }
    ~SoapTestServer() {
        release();
        srv_.stop();
        thread_.join();
    }

    bool ready() const { return ready_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/MahjongService.asmx"; }
    void answer(const std::string& method, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[method] = Answer{status, body};
    }
    // Later requests wait until release().
    void hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = std::make_shared<std::latch>(1);
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hold_ && !hold_->try_wait()) hold_->count_down();
        hold_.reset();
    }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

  private:
    httplib::Server srv_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::map<std::string, Answer> answers_;
    std::shared_ptr<std::latch> hold_;
    int port_ = 0;
    bool ready_ = false;
};
