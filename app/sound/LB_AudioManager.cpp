/*
 * Turns three stored switches (music, effects, click sound) into decisions about what the audio
 * engine plays. The switches are read from the store at each query, so the object holds no copy
 * and a change counts from the next call. The setters write and flush; only the music setter also
 * starts or stops sound at once. Play calls check the switches first, while the pause, resume and
 * stop calls go straight to the engine.
 */
#include "app/sound/LB_AudioManager.h"

#include "engine/AudioEngine.h"
#include "engine/UserDefault.h"

namespace {

LB_AudioManager* g_audio = nullptr;

constexpr const char* kFirstStart = "IS_FIRST_START";
constexpr const char* kMusic = "LB_MUSIC";
constexpr const char* kEffect = "LB_EFFECT";
constexpr const char* kClick = "LB_EFFECT_CLICK_BTN";
constexpr const char* kMusicFile = "LB_BGMusic.mp3";

eng::UserDefault* store() {
    return eng::UserDefault::getInstance();
}
eng::AudioEngine* audio() {
    return eng::AudioEngine::getInstance();
}

}  // namespace

LB_AudioManager* LB_AudioManager::getInstance() {
    if (!g_audio) g_audio = new LB_AudioManager;
    return g_audio;
}

void LB_AudioManager::destroyInstance() {
    delete g_audio;
    // Back to null, so the next getInstance builds a new object instead of returning the deleted
    // one.
    g_audio = nullptr;
}

LB_AudioManager::LB_AudioManager() {
    // The marker key, not the switches, tells a first run. Later launches skip this block and so
    // keep what the player chose.
    if (!store()->hasKey(kFirstStart)) {
        store()->setBoolForKey(kFirstStart, true);
        store()->setBoolForKey(kMusic, true);
        store()->setBoolForKey(kEffect, true);
        store()->setBoolForKey(kClick, true);
        store()->flush();
    }
    // Runs whenever getInstance builds the object: sound that is already playing is cut if its
    // switch is off.
    if (!isOpenBackMusic()) audio()->stopBackgroundMusic();
    if (!isOpenEffect()) audio()->stopAllEffects();
}

bool LB_AudioManager::isOpenBackMusic() const {
    return store()->getBoolForKey(kMusic);
}
bool LB_AudioManager::isOpenEffect() const {
    return store()->getBoolForKey(kEffect);
}
bool LB_AudioManager::isOpenButtonEffect() const {
    return store()->getBoolForKey(kClick);
}

void LB_AudioManager::playBackMusic() {
    // playGameMusic tests the switch again; this earlier test keeps the volumes untouched while
    // music is off.
    if (!isOpenBackMusic()) return;
    audio()->setBackgroundMusicVolume(1.0f);
    audio()->setEffectsVolume(1.0f);
    playGameMusic();
}

void LB_AudioManager::playGameMusic() {
    if (!isOpenBackMusic()) return;
    audio()->preloadBackgroundMusic(kMusicFile);
    audio()->playBackgroundMusic(kMusicFile, true);
}

void LB_AudioManager::setIsOpenBackMusic(bool on, int which) {
    // Stored before anything is played, because both play methods read the switch back and would
    // return early on the old value.
    store()->setBoolForKey(kMusic, on);
    store()->flush();
    if (on) {
        if (which == 1)
            playBackMusic();
        else
            playGameMusic();
    } else if (audio()->isBackgroundMusicPlaying()) {
        audio()->stopBackgroundMusic();
    }
}

void LB_AudioManager::setIsOpenEffect(bool on) {
    store()->setBoolForKey(kEffect, on);
    // One-way link: switching effects on again leaves the click off until
    // setIsPLayClickBtnEffect(true) is called.
    if (!on) store()->setBoolForKey(kClick, false);
    store()->flush();
}

void LB_AudioManager::setIsPLayClickBtnEffect(bool on) {
    store()->setBoolForKey(kClick, on);
    store()->flush();
}

const char* LB_AudioManager::musicFile() {
    return kMusicFile;
}

const char* LB_AudioManager::effectFile(int type) {
    switch (type) {
        case kClickButton:
            return "click_btn.mp3";
        case kGoldDown:
            return "LB_GoldDown.mp3";
        case kOpenAnima:
            return "LB_OpenAnima.mp3";
        case kCloseAnima:
            return "LB_CloseAnima.mp3";
        default:
            return nullptr;
    }
}

void LB_AudioManager::playGameEffect(int type, bool) {
    // Effects follow the effect switches, not the music switch.
    if (!isOpenEffect()) return;
    const char* file = effectFile(type);
    // A type without a file, such as 12, ends here and never reaches the engine.
    if (!file) return;
    if (type == kClickButton && !isOpenButtonEffect()) return;
    audio()->playEffect(file, false);
}

void LB_AudioManager::pauseMusic() {
    audio()->pauseBackgroundMusic();
}
void LB_AudioManager::resumeMusic() {
    audio()->resumeBackgroundMusic();
}
void LB_AudioManager::stopMusic() {
    audio()->stopBackgroundMusic();
}
void LB_AudioManager::pauseEffect() {
    audio()->pauseAllEffects();
}
void LB_AudioManager::resumeEffect() {
    audio()->resumeAllEffects();
}
void LB_AudioManager::stopEffect() {
    audio()->stopAllEffects();
}
