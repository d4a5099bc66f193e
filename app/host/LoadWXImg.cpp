/*
 * Downloads avatar pictures into the writable directory. LoadWXIcon checks the id, builds the URL
 * and a tag, and RequestImage sends the request; the completion callback takes the tag back from
 * the request to name the file, so no table of pending downloads is needed. The finished
 * notification follows a successful write and carries no id, so observers look for their own
 * picture through cachedAvatarPath.
 */
#include "app/host/LoadWXImg.h"

#include <cstdio>
#include <cstdlib>

#include "app/config/LB_GameCfg.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"

namespace {

LoadWXImg* g_loader = nullptr;

bool isDecimal(const std::string& s) {
    // Ten digits are enough for the largest 32-bit id, 4294967295. An empty id is refused as well.
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

LoadWXImg* LoadWXImg::getInstance() {
    if (!g_loader) g_loader = new LoadWXImg;
    return g_loader;
}

void LoadWXImg::destroyInstance() {
    delete g_loader;
    g_loader = nullptr;
}

std::string LoadWXImg::avatarUrl(const std::string& base, const std::string& userIdText, int size) {
    const long id = std::strtol(userIdText.c_str(), nullptr, 10);
    char buf[512];
    // The folder is the id divided by 10000, rounded down: base "B/", id 1234567 and size 96 give
    // "B/123/1234567-96.jpg". Ids below 10000 fall in folder 0. Text beyond 511 characters is cut
    // off.
    std::snprintf(buf, sizeof buf, "%s%d/%s-%d.jpg", base.c_str(), static_cast<int>(id / 10000),
                  userIdText.c_str(), size);
    return buf;
}

std::string LoadWXImg::cachedAvatarPath(unsigned userId) {
    std::string dir = eng::FileUtils::getInstance()->getWritablePath();
    // One trailing slash is removed because the format adds its own.
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s/%u-96.jpg", dir.c_str(), userId);
    return buf;
}

bool LoadWXImg::LoadWXIcon(const std::string& userIdText, int size) {
    if (!isDecimal(userIdText)) {
        ENG_LOGW("avatar request refused: the user id is not a number");
        return false;
    }
    const std::string url = avatarUrl(LB_GameCfg::getInstance()->getWechatHeadUrl(), userIdText, size);
    const std::string tag = userIdText + "-" + std::to_string(size);
    // True means the request was handed over, not that a picture arrived. The callback holds this
    // pointer, so the loader must outlive its pending requests.
    RequestImage(url, "", tag,
                 [this](eng::HttpClient* c, eng::HttpResponse* r) { onHttpRequestImageCompleted(c, r); });
    return true;
}

void LoadWXImg::RequestImage(const std::string& url, const std::string& data, const std::string& tag,
                             const eng::HttpRequest::Callback& callback) {
    auto* req = eng::HttpRequest::create();
    req->setUrl(url);
    req->setRequestType(eng::HttpRequest::Type::GET);
    if (!data.empty()) req->setRequestData(data.data(), data.size());
    req->setTag(tag);
    req->setResponseCallback(callback);
    eng::HttpClient::getInstance()->send(req);
}

void LoadWXImg::onHttpRequestImageCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response) return;
    if (!response->isSucceed()) {
        ENG_LOG("error buffer: %s", response->getErrorBuffer());
        return;
    }
    const std::string& tag = response->getHttpRequest()->getTag();
    const auto* body = response->getResponseData();
    // The tag is "<id>-<size>", so size 96 gives the file name cachedAvatarPath builds.
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + tag + ".jpg";
    if (!eng::FileUtils::getInstance()->writeDataToFile(std::vector<uint8_t>(body->begin(), body->end()),
                                                        path)) {
        ENG_LOGW("cannot write the avatar %s", path.c_str());
        return;
    }
    eng::NotificationCenter::getInstance()->postNotification(kFinished);
}
