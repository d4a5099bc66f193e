/*
 * Runs HTTP transfers on one worker thread and reports each result on the main thread. A sent
 * request is wrapped in a job and put on a mutex-guarded queue; the worker takes it, drives it
 * through a curl multi handle and hands the outcome to the scheduler as a completion. References
 * to the request and response travel with the job and then the completion. Destroying the client
 * joins the worker, abandons unfinished transfers and leaves queued completions to be dropped
 * without a callback.
 */
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <map>
#include <memory>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {
HttpClient* g_http = nullptr;
// Numbers the clients, since a new client could be allocated at the address of a deleted one and a
// pointer alone would not tell them apart.
std::atomic<unsigned> g_generation{0};

size_t appendBody(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* v = static_cast<std::vector<char>*>(userdata);
    v->insert(v->end(), ptr, ptr + size * nmemb);
    // Curl aborts the transfer if the returned count differs from the bytes it passed in.
    return size * nmemb;
}
}  // namespace

namespace {
// Holds the references a completion carries to the main thread.
struct Completion {
    // Takes over references the job already held, so nothing is retained here.
    Completion(HttpRequest* req, HttpResponse* resp) : request(req), response(resp) {}
    ~Completion() {
        response->release();
        request->release();
    }
    // A copy would release the same two references a second time.
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;
    HttpRequest* request;
    HttpResponse* response;
};
}  // namespace

struct HttpClient::Job {
    HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Curl writes into this buffer during the transfer, so the job must outlive its easy handle.
    char error[CURL_ERROR_SIZE] = {0};
};

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest;
    r->autorelease();
    return r;
}

HttpResponse::HttpResponse(HttpRequest* req) : request_(req) {
    // The response keeps its request alive for as long as it exists itself.
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

HttpClient* HttpClient::getInstance() {
    if (!g_http) g_http = new HttpClient;
    return g_http;
}

void HttpClient::destroyInstance() {
    delete g_http;
    g_http = nullptr;
}

HttpClient::HttpClient() : id_(++g_generation) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Started last, because the worker reads the multi handle as soon as it runs.
    worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    stop_ = true;
    // Cuts short a poll in progress, so the join need not wait for its timeout. The multi handle
    // may be cleaned up only after the join, as the worker uses it until then.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // These jobs were never picked up, so they have no response or curl handle to free.
    for (Job* j : incoming_) {
        j->request->release();
        delete j;
    }
    incoming_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    // Completions already queued for the main thread hold their own references and
    // find no client; they drop the response without calling back.
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    // This reference keeps the request alive until its completion is destroyed or the job is
    // abandoned.
    request->retain();
    auto* job = new Job;
    job->request = request;
    ++pending_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(job);
    }
    // Wakes the worker after the push, so that it finds the job at once; curl allows this call
    // from another thread.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::workerLoop() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, Job*> running;

    auto finish = [this](Job* job, CURLcode rc) {
        HttpResponse* resp = job->response;
        long status = 0;
        curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
        // Here curl only says that the exchange worked; a 404 arrives with this code, keeps its
        // status and is marked as failed.
        if (rc == CURLE_OK) {
            resp->setResponseCode(status);
            resp->setSucceed(status >= 200 && status < 300);
            if (!resp->isSucceed()) resp->setErrorBuffer("HTTP status " + std::to_string(status));
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            resp->setResponseCode(status);
            resp->setSucceed(false);
            resp->setErrorBuffer(kTimeoutText);
        } else {
            // No usable HTTP result, so -1 stands in for the status. Curl's detailed message is
            // preferred over its generic text.
            resp->setResponseCode(-1);
            resp->setSucceed(false);
            resp->setErrorBuffer(job->error[0] ? job->error : curl_easy_strerror(rc));
        }
        curl_slist_free_all(job->headers);
        curl_easy_cleanup(job->easy);
        HttpRequest* req = job->request;
        delete job;
        const unsigned id = id_;
        // The request and response go with the completion; they are released on the main thread
        // whether it runs or is dropped unrun (the queue is cleared at shutdown).
        auto owned = std::make_shared<Completion>(req, resp);
        ++finished_;
        // The id is captured by value because the client may be gone when this runs; `this` is
        // used only once the id has matched. The shared pointer lets copies of the function share
        // one completion.
        Director::getInstance()->getScheduler()->performFunctionInMainThread([this, id, owned] {
            // A completion that outlives its client (shutdown) is dropped without a callback.
            if (g_http && g_http->id_ == id) {
                --finished_;
                // Counted down before the callback, which therefore no longer sees its own request
                // as pending.
                --pending_;
                if (owned->request->getCallback()) owned->request->getCallback()(this, owned->response);
            }
        });
    };

    while (!stop_) {
        std::deque<Job*> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping the whole queue out keeps the lock short; curl setup then runs without
            // blocking senders.
            fresh.swap(incoming_);
        }
        for (Job* job : fresh) {
            HttpRequest* req = job->request;
            job->response = new HttpResponse(req);
            CURL* e = curl_easy_init();
            job->easy = e;
            curl_easy_setopt(e, CURLOPT_URL, req->getUrl().c_str());
            // Stops curl from using signals for timeouts, which is unsuitable in a multi-threaded
            // program.
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(connectTimeout_.load()));
            // Limits the whole transfer in seconds, not the gap between two reads.
            curl_easy_setopt(e, CURLOPT_TIMEOUT, long(readTimeout_.load()));
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, job->response->getResponseData());
            // Header lines of followed redirects are appended too, so the buffer can hold more
            // than one header block.
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, appendBody);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, job->response->getResponseHeader());
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            for (const auto& h : req->getHeaders()) job->headers = curl_slist_append(job->headers, h.c_str());
            if (job->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
            switch (req->getRequestType()) {
                case HttpRequest::Type::POST:
                case HttpRequest::Type::PUT:
                    curl_easy_setopt(e, CURLOPT_POST, 1L);
                    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(req->getRequestData().size()));
                    // Curl keeps this pointer without copying the data, so the request body must
                    // stay unchanged until the transfer ends. The explicit size allows zero bytes
                    // in it.
                    curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->getRequestData().data());
                    if (req->getRequestType() == HttpRequest::Type::PUT)
                        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                    break;
                case HttpRequest::Type::DELETE:
                    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
                    break;
                default:
                    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                    break;
            }
            running[e] = job;
            curl_multi_add_handle(multi, e);
        }

        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            // The result is copied first, because the message is no longer valid once the handle
            // has been removed.
            CURLcode rc = msg->data.result;
            curl_multi_remove_handle(multi, e);
            auto it = running.find(e);
            if (it == running.end()) continue;
            Job* job = it->second;
            running.erase(it);
            finish(job, rc);
        }
        // Sleeps until there is socket activity, a wakeup or 100 ms have passed, then checks the
        // stop flag again.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }

    // Shutdown: abandon transfers still running; their callbacks never run.
    for (auto& [e, job] : running) {
        // A handle has to leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi, e);
        curl_slist_free_all(job->headers);
        curl_easy_cleanup(e);
        job->response->release();
        job->request->release();
        delete job;
    }
}

}  // namespace eng
