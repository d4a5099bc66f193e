/*
 * Reads the XML configuration into string fields and serves them from one shared object. readCfg
 * loads the file and readCfgText does the parsing, so text from elsewhere can take the same path.
 * The update address in use is kept apart from the configured ones: changeUrlServer switches it,
 * and a mutex guards it.
 */
#include "app/config/LB_GameCfg.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {
LB_GameCfg* g_cfg = nullptr;
}

LB_GameCfg* LB_GameCfg::getInstance() {
    if (!g_cfg) g_cfg = new LB_GameCfg;
    return g_cfg;
}

void LB_GameCfg::destroyInstance() {
    delete g_cfg;
    g_cfg = nullptr;
}

bool LB_GameCfg::readCfg() {
    const std::string text = eng::FileUtils::getInstance()->getStringFromFile(kFile);
    return readCfgText(text);
}

// Both failure returns come before any field is assigned, so earlier values survive a bad file.
// After a good parse, elements that are absent also keep their earlier values, and a repeated
// element takes its last text.
bool LB_GameCfg::readCfgText(const std::string& xml) {
    if (xml.empty()) {
        ENG_LOG("WWXMLManager::%s file data is empty!", "readCfg");
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        ENG_LOG("WWXMLManager::%s Parse data error!", "readCfg");
        return false;
    }
    for (const auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        // GetText gives null for an element without text, such as an empty tag, and a std::string
        // must not be built from null.
        const std::string text = e->GetText() ? e->GetText() : "";
        auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
        if (is("Android_Server"))
            server_ = text;
        else if (is("IOS_Server"))
            iosServer_ = text;
        else if (is("Android_Url"))
            url_ = text;
        else if (is("IOS_Url"))
            iosUrl_ = currentIosUrl_ = text;
        else if (is("AliCarllBackUrl"))
            aliCallBackUrl_ = text;
        else if (is("DefaultNamespace"))
            defaultNamespace_ = text;
        else if (is("BuildTime"))
            buildTime_ = text;
        else if (is("ShowBuild"))
            showBuild_ = text == "1";
        else if (is("UmengID"))
            umengId_ = text;
        else if (is("WeChatHeadUrl"))
            wechatHeadUrl_ = text;
        else if (is("UpdateUrl")) {
            updateUrl_ = text;
            // Reading a configuration puts the main address back in use, undoing an earlier switch
            // to the reserve.
            std::lock_guard<std::mutex> lock(updateMutex_);
            currentUpdateUrl_ = text;
        } else if (is("AndroidReserve_UpdateUrl"))
            reserveUpdateUrl_ = text;
        else if (is("IOSReserve_Url"))
            iosReserveUrl_ = text;
        else if (is("WechatShareImg"))
            shareImg_ = text;
        else if (is("WechatShareUrl"))
            shareUrl_ = text;
        else if (is("DevPlaza_Server"))
            devServer_ = text;
    }
    return true;
}

std::string LB_GameCfg::getServer() const {
    ENG_LOG("-----------------server:%s", server_.c_str());
    return server_;
}

std::string LB_GameCfg::getAndroidUpdateUrl() const {
    // The result is copied before the lock is released, so the caller's string is unaffected by a
    // later switch.
    std::lock_guard<std::mutex> lock(updateMutex_);
    return currentUpdateUrl_;
}

void LB_GameCfg::changeUrlServer(bool reserve) {
    std::lock_guard<std::mutex> lock(updateMutex_);
    currentUpdateUrl_ = reserve ? reserveUpdateUrl_ : updateUrl_;
}
