/*
 * Turns resource names into paths and does the file work on them. Reads go through a lookup that
 * tries the search paths in order, then the resource root, then the bare name. Both writers share
 * one routine that fills a temporary file and renames it over the target, taking the path as given
 * with no lookup. Failures come back as return values, and the shared instance holds the root,
 * search list and writable directory.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
FileUtils* g_files = nullptr;

std::string withSlash(std::string p) {
    // An empty path stays empty; adding a slash would turn it into the filesystem root.
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_files) g_files = new FileUtils;
    return g_files;
}

void FileUtils::destroyInstance() {
    delete g_files;
    g_files = nullptr;
}

FileUtils::FileUtils() {
    // The error code keeps a failed lookup of the working directory from throwing; the root is
    // then empty.
    std::error_code ec;
    root_ = withSlash(fs::current_path(ec).string());
}

void FileUtils::setDefaultResourceRootPath(const std::string& root) { root_ = withSlash(root); }

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // With root "/app/", "res" is stored as "/app/res/", so changing the root later does not move
    // paths already added.
    std::string p = withSlash(isAbsolutePath(path) ? path : root_ + path);
    for (const auto& s : searchPaths_)
        if (s == p) return;
    if (front) searchPaths_.insert(searchPaths_.begin(), p);
    else searchPaths_.push_back(p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) addSearchPath(p);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolutePath(name)) return isFileExist(name) ? name : "";
    for (const auto& s : searchPaths_) {
        std::string p = s + name;
        // The first hit wins, so a file in an earlier path hides one of the same name further on.
        if (isFileExist(p)) return p;
    }
    std::string p = root_ + name;
    return isFileExist(p) ? p : "";
}

std::string FileUtils::resolve(const std::string& name) const {
    std::string p = fullPathForFilename(name);
    // Falling back to the bare name lets the caller's own open or stat report the failure.
    return p.empty() ? name : p;
}

bool FileUtils::isFileExist(const std::string& path) const {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name, bool* ok) const {
    std::vector<uint8_t> out;
    if (ok) *ok = false;
    std::string path = resolve(name);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error, so only ferror tells a complete read from a
    // broken one; partial data is discarded. An empty file still sets ok to true.
    const bool err = ferror(f) != 0;
    fclose(f);
    if (err) {
        out.clear();
        return out;
    }
    if (ok) *ok = true;
    return out;
}

std::string FileUtils::getStringFromFile(const std::string& name, bool* ok) const {
    auto d = getDataFromFile(name, ok);
    return std::string(d.begin(), d.end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode) {
    // The temporary file sits beside the target because rename cannot cross filesystems, and the
    // process id keeps two processes from sharing one.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        ENG_LOGW("cannot write %s: %s", path.c_str(), strerror(errno));
        return false;
    }
    fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked for
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ENG_LOGW("write to %s failed: %s", path.c_str(), strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // A write may take fewer bytes than asked: if 4 of 10 are accepted, the next round starts
        // at offset 4 with 6 left.
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name pointing
    // at incomplete contents.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ENG_LOGW("rename to %s failed: %s", path.c_str(), strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeFileAtomically(path, data.data(), data.size(), 0644);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const {
    return writeFileAtomically(path, data.data(), data.size(), 0644);
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Judged by the result, so a directory that already existed counts as success.
    return isDirectoryExist(path);
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    fs::remove_all(path, ec);
    // Removes the whole tree; a path that does not exist is no error and gives true.
    return !ec;
}

long FileUtils::getFileSize(const std::string& path) const {
    struct stat st;
    if (stat(resolve(path).c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

std::string FileUtils::getWritablePath() const {
    if (!writable_.empty()) return writable_;
    std::string dir;
    // A variable that is set but empty is treated as unset.
    if (const char* env = std::getenv("MJ_WRITABLE_DIR"); env && *env) {
        dir = env;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/share/mahjong-core";
    } else {
        dir = "/tmp/mahjong-core";
    }
    dir = withSlash(dir);
    // The first call settles the directory and caches it despite const; later changes to the
    // environment have no effect.
    const_cast<FileUtils*>(this)->writable_ = dir;
    createDirectory(dir);
    return writable_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
    createDirectory(writable_);
}

}  // namespace eng
