/*
 * Moves voice files between the game and a store, either by HTTP PUT and GET or by copying within
 * a directory. In both stores a successful upload reports an address, and download of the same
 * kind of store turns that address back into a file. Names and addresses are checked before a
 * request or disk access. Refusals and all local outcomes are queued through later; network
 * outcomes come from the HTTP client's callback.
 */
#include "voice/VoiceFileStore.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Scheduler.h"

namespace YVSDK {

namespace {

// The callback and its arguments move into the queued closure, so they outlive the caller's
// locals; an empty callback queues nothing.
void later(VoiceFileStore::Done done, int result, std::string detail) {
    if (!done) return;
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [done = std::move(done), result, detail = std::move(detail)] { done(result, detail); });
}

bool startsWith(const std::string& s, const char* prefix) {
    // rfind limited to position 0 tests the start alone and does not search the rest of the
    // string.
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

bool isPlainFileName(const std::string& name) {
    // Both dot names consist of permitted characters, so the loop would let them through although
    // they name directories.
    if (name.empty() || name == "." || name == "..") return false;
    // Slashes, backslashes and colons fail here, so an accepted name is a single path component:
    // a..b passes, a/b does not.
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// --- HTTP ---

HttpVoiceFileStore::HttpVoiceFileStore(std::string baseUrl) : base_(std::move(baseUrl)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

void HttpVoiceFileStore::upload(const std::vector<uint8_t>& data, const std::string& name, Done done) {
    if (!isPlainFileName(name)) {
        later(std::move(done), 1, "bad file name");
        return;
    }
    // This string is both the PUT target and the address reported on success, which download
    // accepts only if the base starts with http or https.
    const std::string url = base_ + "/" + name;
    auto* req = eng::HttpRequest::create();
    req->setUrl(url);
    req->setRequestType(eng::HttpRequest::Type::PUT);
    req->setRequestData(reinterpret_cast<const char*>(data.data()), data.size());
    req->setHeaders({"Content-Type: audio/wav"});
    req->setResponseCallback([done, url](eng::HttpClient*, eng::HttpResponse* resp) {
        if (!done) return;
        if (resp && resp->isSucceed())
            done(0, url);
        else
            done(1, resp ? resp->getErrorBuffer() : "no response");
    });
    eng::HttpClient::getInstance()->send(req);
}

void HttpVoiceFileStore::download(const std::string& address, const std::string& destPath, Done done) {
    if (!startsWith(address, "http://") && !startsWith(address, "https://")) {
        later(std::move(done), 1, "not an http address");
        return;
    }
    auto* req = eng::HttpRequest::create();
    req->setUrl(address);
    req->setRequestType(eng::HttpRequest::Type::GET);
    req->setResponseCallback([done, destPath](eng::HttpClient*, eng::HttpResponse* resp) {
        if (!done) return;
        if (!resp || !resp->isSucceed()) {
            done(1, resp ? resp->getErrorBuffer() : "no response");
            return;
        }
        const auto* body = resp->getResponseData();
        std::vector<uint8_t> bytes(body->begin(), body->end());
        if (!eng::FileUtils::getInstance()->writeDataToFile(bytes, destPath))
            done(1, "cannot write " + destPath);
        else
            done(0, destPath);
    });
    eng::HttpClient::getInstance()->send(req);
}

// --- Local directory ---

LocalVoiceFileStore::LocalVoiceFileStore(std::string dir) : dir_(std::move(dir)) {
    // An empty dir stays empty; adding a slash would turn it into the file system root.
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
    eng::FileUtils::getInstance()->createDirectory(dir_);
}

void LocalVoiceFileStore::upload(const std::vector<uint8_t>& data, const std::string& name, Done done) {
    if (!isPlainFileName(name)) {
        later(std::move(done), 1, "bad file name");
        return;
    }
    if (!eng::FileUtils::getInstance()->writeDataToFile(data, dir_ + name)) {
        later(std::move(done), 1, "cannot store " + name);
        return;
    }
    // For a.wav this gives local:a.wav, from which download cuts the six scheme characters to get
    // a.wav back.
    later(std::move(done), 0, kScheme + name);
}

void LocalVoiceFileStore::download(const std::string& address, const std::string& destPath, Done done) {
    // A foreign scheme becomes an empty name, so the one check below refuses it along with
    // local:../x.
    const std::string name =
        startsWith(address, kScheme) ? address.substr(std::char_traits<char>::length(kScheme)) : "";
    if (!isPlainFileName(name)) {
        later(std::move(done), 1, "not an address of this store");
        return;
    }
    bool ok = false;
    auto* fu = eng::FileUtils::getInstance();
    const auto data = fu->getDataFromFile(dir_ + name, &ok);
    if (!ok) {
        later(std::move(done), 1, "no such file");
        return;
    }
    if (!fu->writeDataToFile(data, destPath)) {
        later(std::move(done), 1, "cannot write " + destPath);
        return;
    }
    later(std::move(done), 0, destPath);
}

}  // namespace YVSDK
