/*
 * Reads a flat XML file into a name-to-value map and keeps one shared instance for the kits.
 * loadFirst() turns candidate names into paths and passes the text of each to loadFromText() until
 * one parses. KitSettings loads on the first getInstance() call and again on reload().
 */
#include "platform/SettingsFile.h"

#include <tinyxml2.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace platform {

bool SettingsFile::loadFirst(const std::vector<std::string>& candidates) {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    for (const auto& name : candidates) {
        const std::string path = fu->isAbsolutePath(name) ? name : fu->fullPathForFilename(name);
        if (path.empty() || !fu->isFileExist(path)) continue;
        bool ok = false;
        const std::string text = fu->getStringFromFile(path, &ok);
        if (!ok) continue;
        if (!loadFromText(text)) {
            ENG_LOGW("settings file %s cannot be parsed", path.c_str());
            continue;
        }
        source_ = path;
        return true;
    }
    return false;
}

bool SettingsFile::loadFromText(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    std::map<std::string, std::string> values;
    for (const auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // GetText() is null for an empty element, which is stored as ""; get() then returns that
        // "" and not the default.
        const char* text = e->GetText();
        values[e->Name()] = text ? text : "";
    }
    // The new map replaces the old one whole, so names missing from this text are gone; a failed
    // parse returns earlier and leaves the old values.
    values_ = std::move(values);
    return true;
}

std::string SettingsFile::get(const std::string& name, const std::string& def) const {
    auto it = values_.find(name);
    return it == values_.end() ? def : it->second;
}

namespace {
KitSettings* g_kit = nullptr;
}

KitSettings* KitSettings::getInstance() {
    if (!g_kit) g_kit = new KitSettings;
    return g_kit;
}

void KitSettings::destroyInstance() {
    delete g_kit;
    g_kit = nullptr;
}

KitSettings::KitSettings() {
    reload();
}

bool KitSettings::reload() {
    const std::string writable = eng::FileUtils::getInstance()->getWritablePath() + "KitCfg.xml";
    // Starting from an empty object drops values put in with set(), and after a failed load no old
    // ones remain.
    file_ = SettingsFile();
    if (!file_.loadFirst({writable, "res/GameCfg/KitCfg.xml"})) {
        ENG_LOGW("no kit settings file; the kits start without ids");
        return false;
    }
    return true;
}

}  // namespace platform
