#pragma once
// Avatar pictures: fetched from the configured avatar base URL and cached in the writable
// directory as "<user id>-<size>.jpg"; "DOWNLOAD_FINISHED" is posted when one arrives.

#include <functional>
#include <string>

#include "engine/HttpClient.h"

class LoadWXImg {
  public:
    static constexpr const char* kFinished = "DOWNLOAD_FINISHED";
    static constexpr int kSize = 96;

    static LoadWXImg* getInstance();
    static void destroyInstance();

    // "%s%d/%s-%d.jpg": base URL, user id / 10000, user id, size. Ids that are not decimal
    // digits are refused (they would name a file outside the cache).
    bool LoadWXIcon(const std::string& userIdText, int size = kSize);
    void RequestImage(const std::string& url, const std::string& data, const std::string& tag,
                      const eng::HttpRequest::Callback& callback);
    void onHttpRequestImageCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    static std::string avatarUrl(const std::string& base, const std::string& userIdText, int size);
    // "<writable dir>/<user id>-96.jpg", where screens look for the picture.
    static std::string cachedAvatarPath(unsigned userId);

  private:
    LoadWXImg() = default;
};
