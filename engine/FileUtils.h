#pragma once
// File access: resource search paths (searched in the order they were added), full-path
// lookup, reading and writing, and the writable directory for settings and caches.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Relative search paths are resolved against the resource root.
    void setDefaultResourceRootPath(const std::string& root);
    const std::string& getDefaultResourceRootPath() const { return root_; }
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // The first existing match among the search paths, then the root; "" when none.
    std::string fullPathForFilename(const std::string& name) const;

    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // Empty string / empty vector when the file cannot be read; `ok` tells the difference.
    std::string getStringFromFile(const std::string& name, bool* ok = nullptr) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name, bool* ok = nullptr) const;
    // Writes through a temporary file and a rename, so a crash never leaves half a file.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    bool createDirectory(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;
    long getFileSize(const std::string& path) const;

    // Ends with '/'. Defaults to $MJ_WRITABLE_DIR or ~/.local/share/mahjong-core/.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    static bool writeFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode);

private:
    FileUtils();
    std::string resolve(const std::string& name) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace eng
