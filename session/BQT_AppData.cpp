/*
 * Holds one object for the run that combines stored settings, screen flags, chat phrases and
 * fetched replays. Construction reads the settings from UserDefault and then builds the phrases
 * for the stored voice language. The setters change the member and UserDefault together, while
 * saveSetting also flushes and rebuilds the phrases. The tile test depends on the room rule held
 * by WeChatBQT_GameControl.
 */
#include "session/BQT_AppData.h"

#include "app/text/SundryText.h"
#include "engine/AudioEngine.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "net/BQT_MessageHold.h"
#include "session/WeChatBQT_GameControl.h"

namespace {
BQT_AppData* g_appData = nullptr;

// The position of a phrase is its chat code: entry 0 travels as 201, entry 8 as 209. Both tables
// must keep the same length and order.
const char* const kMandarinPhrases[] = {
    "怎么那么慢啊？", "怎么回事啊，今天郁闷死了", "你这不是乱打吗！", "你牌技真好！", "你简直是赌神啊！",
    "今天运气真好！", "我去，你会不会打？",       "今天点儿真背！",   "哈哈哈，爽！",
};
const char* const kDialectPhrases[] = {
    "你在干什么玩意呢",    "咋回事啊，今个儿，郁闷死了", "你这胡求弄勒吧！",
    "你牌技真不让啊！",    "你简直是赌神啊！",           "呀~带劲得很",
    "哇，对啊 你会不会打", "今天点儿真背啊！",           "哈哈哈，爽！",
};
}  // namespace

BQT_AppData* BQT_AppData::getInstance() {
    if (!g_appData) g_appData = new BQT_AppData;
    return g_appData;
}

// The next getInstance builds a fresh object: settings are read again, while flags, replays and
// the replay opener start empty. Pointers obtained earlier are no longer valid.
void BQT_AppData::destroyInstance() {
    delete g_appData;
    g_appData = nullptr;
}

BQT_AppData::BQT_AppData() {
    // Must come first, since the phrase list is chosen by siteId_.
    loadSettings();
    setChatMessageList();
}

void BQT_AppData::loadSettings() {
    // The second argument is the value used while a key has never been stored. Only members are
    // filled here; the audio volumes are not touched.
    auto* ud = eng::UserDefault::getInstance();
    siteId_ = ud->getIntegerForKey("SiteID", 1);
    piaoIndex_ = ud->getIntegerForKey("PiaoIndex", -1);
    closePrompt_ = ud->getBoolForKey("ClosePrompt", false);
    closeMusic_ = ud->getBoolForKey("CloseMusic", false);
    closeEffect_ = ud->getBoolForKey("CloseEffect", false);
    musicValue_ = ud->getFloatForKey("MusicValue", 1.0f);
    effectValue_ = ud->getFloatForKey("EffectValue", 1.0f);
}

bool BQT_AppData::getMessageHold() const {
    // The hold lives in BQT_MessageHold, not in this object, so destroyInstance doesn't reset it.
    return BQT_MessageHold::isSet();
}
void BQT_AppData::setMessageHold(bool hold) {
    BQT_MessageHold::set(hold);
}

// Silences music through the volume, with no stop call. The choice goes to UserDefault at once,
// but the flush is left to saveSetting.
void BQT_AppData::setCloseMusic(bool off) {
    closeMusic_ = off;
    eng::UserDefault::getInstance()->setBoolForKey("CloseMusic", off);
    eng::AudioEngine::getInstance()->setBackgroundMusicVolume(off ? 0.0f : 1.0f);
}

void BQT_AppData::setCloseEffect(bool off) {
    closeEffect_ = off;
    eng::UserDefault::getInstance()->setBoolForKey("CloseEffect", off);
    eng::AudioEngine::getInstance()->setEffectsVolume(off ? 0.0f : 1.0f);
}

// The phrases stay in the old language until saveSetting or setChatMessageList runs.
void BQT_AppData::setSiteID(int site) {
    siteId_ = site;
    eng::UserDefault::getInstance()->setIntegerForKey("SiteID", site);
}

void BQT_AppData::saveSetting() {
    auto* ud = eng::UserDefault::getInstance();
    ud->setIntegerForKey("SiteID", siteId_);
    ud->setBoolForKey("CloseMusic", closeMusic_);
    ud->setBoolForKey("CloseEffect", closeEffect_);
    ud->setFloatForKey("MusicValue", musicValue_);
    ud->setFloatForKey("EffectValue", effectValue_);
    ud->flush();
    setChatMessageList();
}

void BQT_AppData::setChatMessageList() {
    phrases_ = chatPhrases(siteId_);
}

std::vector<std::string> BQT_AppData::chatPhrases(int language) {
    const char* const* list = language == 1 ? kMandarinPhrases : kDialectPhrases;
    // The 9 must match the length of both tables, as the pointer carries no size.
    return std::vector<std::string>(list, list + 9);
}

void BQT_AppData::preload() {
    if (preloaded) return;
    preloaded = true;
    ENG_LOG("Preload finished!");
}

// The rule is read on every call, so the answer follows the current room. Tile 0x31 is refused
// with honour 0 (last tile 0x29) and accepted with honour 1 (last tile 0x37); any other honour
// value accepts every tile but 0.
bool BQT_AppData::isValidValue(uint8_t tile) const {
    if (tile == 0) return false;
    const uint16_t honour = WeChatBQT_GameControl::getInstance()->getCreateTableRule().honour;
    if (honour == 0) return tile >= 0x01 && tile <= 0x29;
    if (honour == 1) return tile >= 0x01 && tile <= 0x37;
    return true;
}

// Game number and round together identify a replay. A second fetch overwrites the entry in place,
// so the cache holds no duplicates.
void BQT_AppData::addReplay(const BQT_ReplayCacheEntry& entry) {
    for (auto& r : replays_) {
        if (r.gameNumber == entry.gameNumber && r.round == entry.round) {
            r = entry;
            return;
        }
    }
    replays_.push_back(entry);
}

bool BQT_AppData::isReplayExist(const std::string& gameNumber, int round) {
    for (const auto& r : replays_) {
        if (r.gameNumber == gameNumber && r.round == round) {
            // The opener may call addReplay, which can overwrite this entry or move the vector's
            // storage; the copy stays intact.
            BQT_ReplayCacheEntry copy = r;
            if (replayOpener_) replayOpener_(copy);
            return true;
        }
    }
    return false;
}

std::vector<std::string> BQT_AppData::parseTextStringUTF8(const std::string& text) {
    return Sundry::parseTextStringUTF8(text);
}

// Counts characters, not bytes, so none is cut in the middle. An n beyond the length returns the
// whole text.
std::string BQT_AppData::subTextStringForLenUTF8(const std::string& text, size_t n) {
    auto chars = parseTextStringUTF8(text);
    std::string out;
    for (size_t i = 0; i < chars.size() && i < n; ++i) out += chars[i];
    return out;
}
