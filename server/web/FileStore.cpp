/*
 * Keeps avatars and voice messages as plain files under one folder and answers each request with
 * an HTTP status, a media type and a body. An upload has its address or name, its size and its
 * declared type against its leading bytes checked before writeFile puts it on disk. Avatars may be
 * overwritten, while a voice name can be taken once. Voice uploads first reserve their bytes in
 * voiceBytes_, which mutex_ guards, and give them back if the write fails. Age is judged from the
 * file's modification time, both when a message is read and when old ones are swept.
 */
#include "server/web/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "room/wire/ChatRules.h"
#include "server/web/Params.h"
#include "server/web/WebLog.h"

namespace server::web {

namespace fs = std::filesystem;

namespace {

FileAnswer answer(int status, std::string text) {
    return {status, "text/plain; charset=utf-8", std::move(text)};
}

// substr cuts the length to what is there, so a body shorter than the prefix just compares
// unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The media type without parameters, lowercase.
std::string mediaType(std::string_view contentType) {
    // Without a ';' find gives npos and substr takes the whole text. "Image/PNG ; q=1" ends up as
    // "image/png".
    std::string t(contentType.substr(0, contentType.find(';')));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}

bool isJpeg(std::string_view b) {
    return b.size() > 3 && startsWith(b, "\xFF\xD8\xFF");
}
bool isPng(std::string_view b) {
    return b.size() > 8 && startsWith(b, "\x89PNG\r\n\x1A\n");
}
// Bytes 4 to 7 hold the RIFF length, which is skipped here; "WAVE" has to follow at byte 8.
bool isWav(std::string_view b) {
    return b.size() >= 12 && startsWith(b, "RIFF") && b.substr(8, 4) == "WAVE";
}
// The mark is six bytes long, so a file with nothing after it is refused.
bool isAmr(std::string_view b) {
    return startsWith(b, "#!AMR\n") && b.size() > 6;
}

bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

// Writes the whole body under a temporary name, then moves it in place: a reader never sees
// half a file. With `exclusive`, an existing file is left alone and false returned.
bool writeFile(const std::string& path, std::string_view body, bool exclusive, bool* existed) {
    *existed = false;
    static std::atomic<std::uint64_t> counter{0};
    // Process id and counter keep writers in different threads and processes apart. The temporary
    // file sits beside its target, because link() and rename() work only within one file system.
    const std::string tmp = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) return false;
    size_t done = 0;
    // write() may take fewer bytes than it was offered, so each round goes on from what is already
    // done.
    while (done < body.size()) {
        const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close(), so the file is not put in place
    // until close() has succeeded.
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (exclusive) {
        // link() fails when the name exists: the first upload stays.
        const int rc = ::link(tmp.c_str(), path.c_str());
        ::unlink(tmp.c_str());
        if (rc != 0) *existed = errno == EEXIST;
        return rc == 0;
    }
    // rename() replaces an existing file in one step, which is how a new avatar takes over from
    // the old one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Cuts the text at the slash, the ".jpg" ending and the first dash, then reads the three parts as
// numbers. "1/12345-96.jpg" gives user 12345 and size 96, and the folder fits since 12345 / 10000
// = 1; "2/12345-96.jpg" is refused. The outputs are set only once everything has passed.
bool parseAvatarPath(std::string_view rest, std::uint32_t* userId, std::uint32_t* size) {
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string folder(rest.substr(0, slash));
    std::string name(rest.substr(slash + 1));
    // Five characters are the ending plus at least one more; the length test also keeps size() - 4
    // from wrapping below zero.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".jpg") return false;
    name.resize(name.size() - 4);
    const auto dash = name.find('-');
    if (dash == std::string::npos) return false;
    std::uint64_t f = 0, s = 0;
    std::uint32_t u = 0;
    if (!params::number(folder, 0xFFFFFFFFull, &f) || !params::userId(name.substr(0, dash), &u) ||
        !params::number(name.substr(dash + 1), 1024, &s) || s == 0)
        return false;
    if (f != u / 10000) return false;
    *userId = u;
    *size = static_cast<std::uint32_t>(s);
    return true;
}

bool isVoiceName(std::string_view name) {
    // The room servers relay only addresses of this shape, so both read the one rule.
    return ::room::wire::isVoiceFileName(name);
}

// After a failure to create either folder ok_ stays false and the voice folder is not counted.
FileStore::FileStore(std::string dir, FileLimits limits) : dir_(std::move(dir)), limits_(limits) {
    std::error_code ec;
    fs::create_directories(dir_ + "/avatar", ec);
    if (!ec) fs::create_directories(dir_ + "/voice", ec);
    ok_ = !ec;
    if (!ok_) {
        WEB_ERROR("file store: cannot create %s: %s", dir_.c_str(), ec.message().c_str());
        return;
    }
    // The total lives only in memory, so it is rebuilt from the files on disk; otherwise the store
    // limit would start from zero after each restart.
    for (const auto& e : fs::directory_iterator(dir_ + "/voice", ec))
        if (e.is_regular_file(ec)) voiceBytes_ += e.file_size(ec);
}

// The ending is neutral because the same name may hold a JPEG or a PNG, whatever the address says.
std::string FileStore::avatarFile(std::uint32_t userId, std::uint32_t size) const {
    return dir_ + "/avatar/" + std::to_string(userId) + "-" + std::to_string(size) + ".img";
}

FileAnswer FileStore::getAvatar(std::string_view rest) {
    std::uint32_t user = 0, size = 0;
    if (!parseAvatarPath(rest, &user, &size)) return answer(404, "no such avatar");
    std::string body;
    if (!readFile(avatarFile(user, size), &body)) return answer(404, "no such avatar");
    // The stored name does not tell the format, so the first bytes decide the media type.
    return {200, isPng(body) ? "image/png" : "image/jpeg", std::move(body)};
}

FileAnswer FileStore::putAvatar(std::string_view rest, std::string_view contentType, std::string_view body,
                                std::uint32_t authenticatedUser) {
    std::uint32_t user = 0, size = 0;
    if (!parseAvatarPath(rest, &user, &size)) return answer(400, "bad avatar address");
    if (user != authenticatedUser) return answer(403, "not your avatar");
    if (body.size() > limits_.maxAvatarBytes) return answer(413, "avatar too large");
    const std::string type = mediaType(contentType);
    // The declared type and the leading bytes have to agree: a PNG sent as image/jpeg gets 415.
    if (!((type == "image/jpeg" && isJpeg(body)) || (type == "image/png" && isPng(body))))
        return answer(415, "an avatar is a JPEG or PNG picture");
    bool existed = false;
    if (!writeFile(avatarFile(user, size), body, false, &existed)) {
        WEB_WARN("file store: avatar of user %u not written", user);
        return answer(500, "cannot store the avatar");
    }
    return answer(201, "stored");
}

FileAnswer FileStore::getVoice(std::string_view name, std::int64_t now) {
    // The name becomes part of a path below, so this check has to come first.
    if (!isVoiceName(name)) return answer(404, "no such voice message");
    const std::string path = dir_ + "/voice/" + std::string(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return answer(404, "no such voice message");
    // An expired message is refused here even while its file still waits for a sweep. One exactly
    // voiceKeepSeconds old is still served.
    if (now - static_cast<std::int64_t>(st.st_mtime) > limits_.voiceKeepSeconds)
        return answer(404, "expired");
    std::string body;
    if (!readFile(path, &body)) return answer(404, "no such voice message");
    return {200, name.substr(name.size() - 4) == ".wav" ? "audio/wav" : "audio/amr", std::move(body)};
}

FileAnswer FileStore::putVoice(std::string_view name, std::string_view contentType, std::string_view body,
                               std::int64_t now) {
    if (!isVoiceName(name)) return answer(400, "bad voice name");
    if (body.size() > limits_.maxVoiceBytes) return answer(413, "voice message too large");
    const std::string type = mediaType(contentType);
    // isVoiceName has already made sure of a four-character ending, so size() - 4 cannot wrap.
    const bool wav = name.substr(name.size() - 4) == ".wav";
    const bool typeOk =
        wav ? (type == "audio/wav" || type == "audio/x-wav" || type == "audio/wave") && isWav(body)
            : type == "audio/amr" && isAmr(body);
    if (!typeOk) return answer(415, wav ? "a .wav name takes a WAV file" : "an .amr name takes an AMR file");
    // Space is taken before writing, so two uploads at once cannot both claim the last free bytes.
    // With a limit of 1000 and 800 in use, 300 bytes do not fit; if the sweep frees 400, the total
    // becomes 400 + 300 = 700.
    if (!reserve(body.size())) {
        sweepVoices(now);  // make room from old messages before refusing
        if (!reserve(body.size())) return answer(507, "voice store full");
    }
    bool existed = false;
    if (!writeFile(dir_ + "/voice/" + std::string(name), body, true, &existed)) {
        // Nothing new was stored, so the reservation goes back, also when the name was taken: the
        // earlier file has its own share in the total.
        std::lock_guard<std::mutex> lock(mutex_);
        voiceBytes_ -= body.size();
        if (existed) return answer(409, "a voice message of that name exists");
        WEB_WARN("file store: voice message not written");
        return answer(500, "cannot store the voice message");
    }
    return answer(201, "stored");
}

// Test and addition happen under one lock; apart, two callers could both pass the test and overrun
// the limit. An exact fit is accepted.
bool FileStore::reserve(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (voiceBytes_ + bytes > limits_.maxVoiceStoreBytes) return false;
    voiceBytes_ += bytes;
    return true;
}

// Walks the folder without the lock, so uploads are not held up by disk work, and takes the sum
// off the total at the end. putVoice calls this without holding mutex_, which is not recursive.
void FileStore::sweepVoices(std::int64_t now) {
    std::error_code ec;
    std::uint64_t freed = 0;
    for (const auto& e : fs::directory_iterator(dir_ + "/voice", ec)) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only a successful unlink counts, so two sweeps running together do not subtract the same
        // file twice.
        if (now - static_cast<std::int64_t>(st.st_mtime) > limits_.voiceKeepSeconds &&
            ::unlink(e.path().c_str()) == 0)
            freed += static_cast<std::uint64_t>(st.st_size);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The total is unsigned, so a larger freed sum has to stop at zero instead of wrapping to a
    // huge value.
    voiceBytes_ = freed > voiceBytes_ ? 0 : voiceBytes_ - freed;
}

std::uint64_t FileStore::voiceBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return voiceBytes_;
}

}  // namespace server::web
