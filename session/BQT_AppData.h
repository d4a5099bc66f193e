#pragma once
// The table's shared state for the whole run: flags that several screens read, the sound
// and voice-language settings, the quick-chat phrases, the replay cache and the tile
// validity test for the current room rule.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Value.h"

// One cached replay: what the history screens fetched for a round.
struct BQT_ReplayCacheEntry {
    std::string gameNumber;
    int round = 0;
    eng::ValueMap data;
};

class BQT_AppData {
  public:
    static BQT_AppData* getInstance();
    static void destroyInstance();

    // --- Flags ---
    int currentMusicId = -1;
    bool connectionLost = false;  // touches on the hand are refused while set
    bool dialogOpen = false;      // an alert is showing
    bool serverDroppedNotice = false;
    bool replayRunning = false;
    int reconnect = 0;    // log on directly instead of creating or joining
    int privateRoom = 0;  // set once the private-room lobby was entered
    int entryMode = 0;    // 1 create a room, 2 join a room
    int gameKind = 0;     // 106 for private rooms
    uint16_t currentServerId = 0;
    uint16_t relogonServerId = 0;
    bool preloaded = false;
    uint32_t baseValue = 0;

    // The message hold stops the room connection's receive pump while a deal or a
    // played tile is animated.
    bool getMessageHold() const;
    void setMessageHold(bool hold);

    // --- Stored settings ---
    int getSiteID() const { return siteId_; }  // voice language: 1 Mandarin, other values dialect
    bool getCloseMusic() const { return closeMusic_; }
    bool getCloseEffect() const { return closeEffect_; }
    float getMusicValue() const { return musicValue_; }
    float getEffectValue() const { return effectValue_; }
    int getPiaoIndex() const { return piaoIndex_; }
    bool getClosePrompt() const { return closePrompt_; }
    void setCloseMusic(bool off);
    void setCloseEffect(bool off);
    void setSiteID(int site);
    // Writes the settings and rebuilds the phrase list for the voice language.
    void saveSetting();

    // --- Quick chat ---
    void setChatMessageList();
    // Phrase k (from 1) travels as chat code 200 + k.
    const std::vector<std::string>& getChatMessageList() const { return phrases_; }
    // The nine phrases of a voice language (1 Mandarin, other values the dialect).
    static std::vector<std::string> chatPhrases(int language);

    void preload();

    // A tile the current room deals (0 is never valid).
    bool isValidValue(uint8_t tile) const;

    // --- Replays fetched in this run ---
    void addReplay(const BQT_ReplayCacheEntry& entry);
    // On a hit the replay opener runs with a copy of the record and the answer is true.
    bool isReplayExist(const std::string& gameNumber, int round);
    void setReplayOpener(std::function<void(const BQT_ReplayCacheEntry&)> opener) {
        replayOpener_ = std::move(opener);
    }
    size_t replayCount() const { return replays_.size(); }

    // --- UTF-8 text helpers (the characters as Sundry::parseTextStringUTF8 splits them) ---
    static std::vector<std::string> parseTextStringUTF8(const std::string& text);
    static std::string subTextStringForLenUTF8(const std::string& text, size_t n);

    eng::ValueMap roomList;  // gold-coin room servers (unused by private rooms)

  private:
    BQT_AppData();
    void loadSettings();

    int siteId_ = 1;
    int piaoIndex_ = -1;
    bool closePrompt_ = false;
    bool closeMusic_ = false;
    bool closeEffect_ = false;
    float musicValue_ = 1.0f;
    float effectValue_ = 1.0f;
    std::vector<std::string> phrases_;
    std::vector<BQT_ReplayCacheEntry> replays_;
    std::function<void(const BQT_ReplayCacheEntry&)> replayOpener_;
};
