#pragma once
// Asynchronous HTTP on one worker thread (libcurl). Completions run on the main thread
// through the scheduler's queue.
//
// Response codes: the HTTP status when one arrived; -1 when the transport did not
// complete (refused, unreachable, unresolvable); a time-out reports the status it got
// (0 when none) with the error text exactly "The request timed out.".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
  public:
    enum class Type { GET, POST, PUT, DELETE };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    static HttpRequest* create();
    HttpRequest() = default;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setRequestData(const char* data, size_t len) { data_.assign(data, data + len); }
    const std::vector<char>& getRequestData() const { return data_; }
    void setHeaders(const std::vector<std::string>& h) { headers_ = h; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getCallback() const { return callback_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }

  private:
    std::string url_;
    Type type_ = Type::GET;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    Callback callback_;
    void* userData_ = nullptr;
};

class HttpResponse : public Ref {
  public:
    explicit HttpResponse(HttpRequest* req);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    std::vector<char>* getResponseData() { return &data_; }
    std::vector<char>* getResponseHeader() { return &header_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    const char* getErrorBuffer() const { return error_.c_str(); }

    void setSucceed(bool s) { succeed_ = s; }
    void setResponseCode(long c) { code_ = c; }
    void setErrorBuffer(const std::string& e) { error_ = e; }

  private:
    HttpRequest* request_;
    bool succeed_ = false;
    long code_ = -1;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string error_;
};

class HttpClient {
  public:
    static constexpr const char* kTimeoutText = "The request timed out.";

    static HttpClient* getInstance();
    // Cancels outstanding requests (their callbacks do not run) and joins the worker.
    static void destroyInstance();

    // The request is retained until its completion has run.
    void send(HttpRequest* request);
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }
    // Requests sent whose completion has not yet run on the main thread.
    int pendingCount() const { return pending_.load(); }
    // Of those, the ones the worker has finished, waiting for a frame of the main thread.
    int finishedCount() const { return finished_.load(); }

  private:
    HttpClient();
    ~HttpClient();
    void workerLoop();

    struct Job;
    std::thread worker_;
    std::mutex mutex_;
    std::deque<Job*> incoming_;
    std::atomic<bool> stop_{false};
    std::atomic<int> pending_{0};
    std::atomic<int> finished_{0};
    std::atomic<int> connectTimeout_{30};
    std::atomic<int> readTimeout_{60};
    void* multi_ = nullptr;
    unsigned id_ = 0;
};

}  // namespace eng
