/*
 * Keeps settings in memory and saves each of two stores as one JSON object: a plain one with typed
 * values and a protected one with strings only. A store reads its file when getInstance() builds
 * it; setters change just the map and raise dirty_, and flush() writes the whole map back. The
 * protected store also falls back to the plain one, copies what it finds there, and deletes the
 * plain entry once its own file has been written.
 */
#include "engine/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

UserDefault* g_defaults = nullptr;
SecureStore* g_secure = nullptr;

// False covers a file that is missing, unreadable, malformed or not an object at the top; the
// callers then start with an empty map. A damaged file stays on disk until a flush with changes
// replaces it.
bool readJsonObject(const std::string& path, rapidjson::Document& doc) {
    FileUtils* fu = FileUtils::getInstance();
    if (!fu->isFileExist(path)) return false;
    bool ok = false;
    std::string text = fu->getStringFromFile(path, &ok);
    if (!ok) return false;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        ENG_LOGW("settings file %s is damaged; starting from defaults", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// --- UserDefault ---

UserDefault* UserDefault::getInstance() {
    if (!g_defaults) g_defaults = new UserDefault;
    return g_defaults;
}

// Nothing is flushed here, so changes made since the last flush() are lost, and pointers from
// getInstance() become invalid.
void UserDefault::destroyInstance() {
    delete g_defaults;
    g_defaults = nullptr;
}

UserDefault::UserDefault() : path_(FileUtils::getInstance()->getWritablePath() + "UserDefault.json") { load(); }

void UserDefault::load() {
    rapidjson::Document doc;
    if (!readJsonObject(path_, doc)) return;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        // The order matters because IsNumber() is also true for integers: 5 loads as an integer,
        // 5.0 as a double, and an integer too big for int64 as a double. Nulls, arrays and nested
        // objects are skipped, so the next write drops them from the file.
        if (v.IsBool()) values_[key] = Value(v.GetBool());
        else if (v.IsInt64()) values_[key] = Value(v.GetInt64());
        else if (v.IsNumber()) values_[key] = Value(v.GetDouble());
        else if (v.IsString()) values_[key] = Value(std::string(v.GetString(), v.GetStringLength()));
    }
}

// The default applies only when the key is absent. A value stored as another type is converted by
// Value, so the string "0" reads as false here.
bool UserDefault::getBoolForKey(const char* key, bool def) {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asBool();
}
int UserDefault::getIntegerForKey(const char* key, int def) {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asInt();
}
float UserDefault::getFloatForKey(const char* key, float def) {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asFloat();
}
double UserDefault::getDoubleForKey(const char* key, double def) {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asDouble();
}
std::string UserDefault::getStringForKey(const char* key, const std::string& def) {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asString();
}

void UserDefault::setBoolForKey(const char* key, bool v) {
    values_[key] = Value(v);
    dirty_ = true;
}
void UserDefault::setIntegerForKey(const char* key, int v) {
    values_[key] = Value(v);
    dirty_ = true;
}
void UserDefault::setFloatForKey(const char* key, float v) {
    values_[key] = Value(double(v));
    dirty_ = true;
}
void UserDefault::setDoubleForKey(const char* key, double v) {
    values_[key] = Value(v);
    dirty_ = true;
}
void UserDefault::setStringForKey(const char* key, const std::string& v) {
    values_[key] = Value(v);
    dirty_ = true;
}

bool UserDefault::hasKey(const char* key) const { return values_.count(key) != 0; }

void UserDefault::deleteValueForKey(const char* key) {
    // Deleting an absent key leaves dirty_ alone and so causes no write.
    if (values_.erase(key)) dirty_ = true;
}

bool UserDefault::flush() {
    // A missing file is written even when nothing changed, so the first flush creates it, as an
    // empty object if there are no values.
    if (!dirty_ && FileUtils::getInstance()->isFileExist(path_)) return true;
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    for (const auto& [k, v] : values_) {
        // Passing the length keeps any zero byte inside a key, where a plain C string would end
        // early.
        w.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
        switch (v.getType()) {
            case Value::Type::Bool: w.Bool(v.asBool()); break;
            case Value::Type::Int: w.Int64(v.asInt64()); break;
            case Value::Type::Double: w.Double(v.asDouble()); break;
            // The setters and load() store just four types, so what arrives here is a string.
            default: {
                std::string s = v.asString();
                w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
            }
        }
    }
    w.EndObject();
    if (!FileUtils::writeFileAtomically(path_, sb.GetString(), sb.GetSize(), 0644)) {
        ENG_LOGE("could not save settings to %s", path_.c_str());
        return false;
    }
    // Cleared only after a successful write, so a failed save is tried again by the next flush().
    dirty_ = false;
    return true;
}

// --- SecureStore ---

SecureStore* SecureStore::getInstance() {
    if (!g_secure) g_secure = new SecureStore;
    return g_secure;
}

void SecureStore::destroyInstance() {
    delete g_secure;
    g_secure = nullptr;
}

SecureStore::SecureStore() : path_(FileUtils::getInstance()->getWritablePath() + "protected.json") {
    rapidjson::Document doc;
    if (!readJsonObject(path_, doc)) return;
    // Members that are not strings are ignored, as this store holds text only.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        if (it->value.IsString())
            values_[std::string(it->name.GetString(), it->name.GetStringLength())] =
                std::string(it->value.GetString(), it->value.GetStringLength());
}

// Looks in this store first, then in the plain settings, then uses the default. A plain value of
// another type comes back as text, so the integer 5 gives "5".
std::string SecureStore::getString(const std::string& key, const std::string& def) {
    auto it = values_.find(key);
    if (it != values_.end()) return it->second;
    UserDefault* plain = UserDefault::getInstance();
    if (plain->hasKey(key.c_str())) {
        // Adopt the old plain value so it leaves the plain file on the next flush.
        std::string v = plain->getStringForKey(key.c_str());
        values_[key] = v;
        // Lists the key for deletion from the plain settings; that waits for flush(), when the
        // copy here is on disk. A mere read can therefore make this store dirty.
        migrated_[key] = true;
        dirty_ = true;
        return v;
    }
    return def;
}

void SecureStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    dirty_ = true;
    // The new value replaces any plain one, so the old plain copy is listed for deletion as well.
    if (UserDefault::getInstance()->hasKey(key.c_str())) migrated_[key] = true;
}

bool SecureStore::has(const std::string& key) const {
    return values_.count(key) != 0 || UserDefault::getInstance()->hasKey(key.c_str());
}

void SecureStore::remove(const std::string& key) {
    values_.erase(key);
    dirty_ = true;
    if (UserDefault::getInstance()->hasKey(key.c_str())) migrated_[key] = true;
}

bool SecureStore::flush() {
    if (!dirty_) return true;
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    for (const auto& [k, v] : values_) {
        w.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
        w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
    }
    w.EndObject();
    // Mode 0600 lets only the owner read and write the file, unlike the 0644 of the plain
    // settings.
    if (!FileUtils::writeFileAtomically(path_, sb.GetString(), sb.GetSize(), 0600)) {
        ENG_LOGE("could not save the protected store");
        return false;
    }
    dirty_ = false;
    if (!migrated_.empty()) {
        UserDefault* plain = UserDefault::getInstance();
        // The plain entries go only after the protected file is written; in the other order a
        // failed write could lose the value from both files.
        for (const auto& [k, _] : migrated_) plain->deleteValueForKey(k.c_str());
        migrated_.clear();
        plain->flush();
    }
    return true;
}

}  // namespace eng
