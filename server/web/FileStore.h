#pragma once
// The files players exchange over HTTP: avatars and voice messages. A file's path on disk is
// made only from what the checks below let through (numbers read as numbers, names of a fixed
// alphabet), never from the request's text as it came.
//
//   avatars  GET/PUT /avatar/<user id / 10000>/<user id>-<size>.jpg   (JPEG or PNG)
//   voices   GET/PUT /voice/<name>.wav|.amr                          (WAV or AMR)
//
// A voice file is written once (a second upload of a name is refused) and forgotten after the
// keep time; the voice folder as a whole has a size limit.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace server::web {

struct FileAnswer {
    int status = 200;
    std::string contentType;  // of the body
    std::string body;
};

struct FileLimits {
    std::size_t maxAvatarBytes = 256 * 1024;
    std::size_t maxVoiceBytes = 512 * 1024;
    std::uint64_t maxVoiceStoreBytes = 256ull * 1024 * 1024;
    std::int64_t voiceKeepSeconds = 7 * 24 * 3600;
};

// "<user id / 10000>/<user id>-<size>.jpg": the user id and size, or false.
bool parseAvatarPath(std::string_view rest, std::uint32_t* userId, std::uint32_t* size);
// A voice name: 1..64 letters, digits, '-' or '_', then ".wav" or ".amr".
bool isVoiceName(std::string_view name);

class FileStore {
  public:
    // Creates the folders; ok() says whether that worked.
    FileStore(std::string dir, FileLimits limits);
    bool ok() const { return ok_; }
    const std::string& dir() const { return dir_; }

    FileAnswer getAvatar(std::string_view rest);
    // The caller has checked that the request comes from `authenticatedUser`.
    FileAnswer putAvatar(std::string_view rest, std::string_view contentType, std::string_view body,
                         std::uint32_t authenticatedUser);
    FileAnswer getVoice(std::string_view name, std::int64_t now);
    FileAnswer putVoice(std::string_view name, std::string_view contentType, std::string_view body,
                        std::int64_t now);
    // Removes voice files older than the keep time.
    void sweepVoices(std::int64_t now);
    std::uint64_t voiceBytes() const;

  private:
    std::string avatarFile(std::uint32_t userId, std::uint32_t size) const;
    // Counts `bytes` against the voice folder's limit; false when they do not fit.
    bool reserve(std::uint64_t bytes);

    std::string dir_;
    FileLimits limits_;
    bool ok_ = false;
    mutable std::mutex mutex_;
    std::uint64_t voiceBytes_ = 0;
};

}  // namespace server::web
