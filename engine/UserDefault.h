#pragma once
// The key-value settings store: typed values with defaults, kept in memory and written
// to "UserDefault.json" in the writable directory on flush. Values are never logged.

#include <map>
#include <string>

#include "engine/Value.h"

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Forgets the in-memory state (the next getInstance reads the file again).
    static void destroyInstance();

    bool getBoolForKey(const char* key, bool def = false);
    int getIntegerForKey(const char* key, int def = 0);
    float getFloatForKey(const char* key, float def = 0);
    double getDoubleForKey(const char* key, double def = 0);
    std::string getStringForKey(const char* key, const std::string& def = "");
    void setBoolForKey(const char* key, bool v);
    void setIntegerForKey(const char* key, int v);
    void setFloatForKey(const char* key, float v);
    void setDoubleForKey(const char* key, double v);
    void setStringForKey(const char* key, const std::string& v);
    bool hasKey(const char* key) const;
    void deleteValueForKey(const char* key);
    // Writes the file if anything changed; false when it could not be written.
    bool flush();
    std::string getFilePath() const { return path_; }

private:
    UserDefault();
    void load();
    std::map<std::string, Value> values_;
    std::string path_;
    bool dirty_ = false;
};

// The protected store for passwords and login secrets: its own file, readable by the
// owner only. A value that an older build kept in the plain settings under the same
// key is still found, and moves here on the next flush.
class SecureStore {
public:
    static SecureStore* getInstance();
    static void destroyInstance();

    std::string getString(const std::string& key, const std::string& def = "");
    void setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;
    void remove(const std::string& key);
    bool flush();
    std::string getFilePath() const { return path_; }

private:
    SecureStore();
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> migrated_;
    std::string path_;
    bool dirty_ = false;
};

}  // namespace eng
