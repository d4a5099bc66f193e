#pragma once
// Where voice files go between players: a web file store over HTTP, or a local directory when
// no service is configured. Completions run on the main thread, never inside the call.

#include <functional>
#include <string>
#include <vector>

namespace YVSDK {

class VoiceFileStore {
  public:
    // (0, address or path) on success; (non-zero, reason) on failure.
    using Done = std::function<void(int result, const std::string& detail)>;
    virtual ~VoiceFileStore() = default;
    virtual void upload(const std::vector<uint8_t>& data, const std::string& name, Done done) = 0;
    // Fetches the file at `address` into destPath.
    virtual void download(const std::string& address, const std::string& destPath, Done done) = 0;
};

// PUT <base>/<name> to store, GET <address> to fetch (http and https addresses only).
class HttpVoiceFileStore : public VoiceFileStore {
  public:
    explicit HttpVoiceFileStore(std::string baseUrl);
    void upload(const std::vector<uint8_t>& data, const std::string& name, Done done) override;
    void download(const std::string& address, const std::string& destPath, Done done) override;

  private:
    std::string base_;
};

// Files kept in a directory; addresses are "local:<name>", and only plain names inside the
// directory are served.
class LocalVoiceFileStore : public VoiceFileStore {
  public:
    static constexpr const char* kScheme = "local:";
    explicit LocalVoiceFileStore(std::string dir);
    void upload(const std::vector<uint8_t>& data, const std::string& name, Done done) override;
    void download(const std::string& address, const std::string& destPath, Done done) override;
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
};

// True for a name of letters, digits, '.', '-' and '_' that is not "." or "..".
bool isPlainFileName(const std::string& name);

}  // namespace YVSDK
