#pragma once
// The social-sharing kit: registered once at start-up, then asked to share a text, a picture or
// a web page to a platform; the result comes back through a callback on the main thread.

#include <functional>
#include <map>
#include <string>

namespace platform {

class ShareKit {
  public:
    // Platform numbers of the kit.
    static constexpr int kWeChatSession = 22;  // a WeChat chat
    static constexpr int kWeChatMoments = 23;
    static constexpr int kWeChatConfig = 997;  // registration entries
    static constexpr int kQQConfig = 998;
    // Content "type" values.
    static constexpr const char* kTypeText = "1";
    static constexpr const char* kTypeImage = "2";
    static constexpr const char* kTypeWebPage = "4";
    // Result states.
    static constexpr int kStateSuccess = 1;
    static constexpr int kStateFail = 2;
    static constexpr int kStateCancel = 3;

    using Fields = std::map<std::string, std::string>;
    // (request code, state, platform, info).
    using Callback = std::function<void(int, int, int, const Fields&)>;

    virtual ~ShareKit() = default;
    // platforms: "997" -> {"app_id", "app_secret"}, "998" -> {"app_id", "app_key"}.
    virtual void registerApp(const std::string& appKey, const std::map<std::string, Fields>& platforms) = 0;
    virtual void shareContent(int platform, const Fields& content, Callback callback) = 0;
};

// Records every registration and share in "sharekit.jsonl" (secrets redacted) and reports
// success on the next frame.
class FileShareKit : public ShareKit {
  public:
    static constexpr const char* kRecordFile = "sharekit.jsonl";
    void registerApp(const std::string& appKey, const std::map<std::string, Fields>& platforms) override;
    void shareContent(int platform, const Fields& content, Callback callback) override;
    // The state the next shares report (tests of the failure path).
    void setNextState(int state) { nextState_ = state; }

  private:
    int nextState_ = kStateSuccess;
    int requests_ = 0;
};

}  // namespace platform
