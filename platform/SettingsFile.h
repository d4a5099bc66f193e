#pragma once
// A flat settings file: <Settings><Name>value</Name>...</Settings>. Values may be secrets, so
// nothing here ever logs a value; only file names and element names are logged.

#include <map>
#include <string>
#include <vector>

namespace platform {

class SettingsFile {
  public:
    // Loads the first of `candidates` that exists (absolute paths, or names found through the
    // resource search paths). Returns false when none could be read and parsed.
    bool loadFirst(const std::vector<std::string>& candidates);
    bool loadFromText(const std::string& xml);

    std::string get(const std::string& name, const std::string& def = "") const;
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    void set(const std::string& name, const std::string& value) { values_[name] = value; }
    // The file that was loaded ("" when none).
    const std::string& source() const { return source_; }

  private:
    std::map<std::string, std::string> values_;
    std::string source_;
};

// The kit ids and secrets ("KitCfg.xml"): the writable directory's copy wins over the one
// shipped under res/GameCfg, so a deployment can supply its own without rebuilding.
class KitSettings {
  public:
    static KitSettings* getInstance();
    static void destroyInstance();
    // Reads the file again.
    bool reload();
    std::string get(const std::string& name) const { return file_.get(name); }
    // Tests and tools can set a value in memory.
    void set(const std::string& name, const std::string& value) { file_.set(name, value); }

  private:
    KitSettings();
    SettingsFile file_;
};

}  // namespace platform
