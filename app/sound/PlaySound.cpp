/*
 * Routes a sound id by its type: music and effect ids become files in the common directory, voice
 * ids a file from the pack that matches the language setting and the gender. In the voice and
 * button paths an empty file name means there is nothing to play. Starting music also records its
 * id in the settings and in the audio manager, which is how a repeated request is recognised.
 */
#include "app/sound/PlaySound.h"

#include <cstdio>

#include "app/sound/AudioEngineManager.h"
#include "app/sound/SoundSettings.h"
#include "engine/AudioEngine.h"

namespace {

std::string voiceFile(const char* format, const std::string& name) {
    char buf[256];
    // snprintf stops at the buffer size, so a path of more than 255 characters is cut short, not
    // written past the end.
    std::snprintf(buf, sizeof buf, format, name.c_str());
    return buf;
}

}  // namespace

std::string getVoiceFile(const std::string& voiceName, int gender, int language) {
    const bool male = gender == 1;
    const char* format = nullptr;
    if (language == 1)
        format =
            male ? "res/BQT/SoundEffect_PUTONG/man/PT_%s.mp3" : "res/BQT/SoundEffect_PUTONG/woman/PT_%s.mp3";
    else if (language == 0)
        format =
            male ? "res/BQT/SoundEffect_Varnel/man/VR_%s.mp3" : "res/BQT/SoundEffect_Varnel/woman/VR_%s.mp3";
    // Must come before the formatting, since an unknown language leaves format null. "M_peng_2"
    // with gender 1 and language 1 gives "res/BQT/SoundEffect_PUTONG/man/PT_M_peng_2.mp3".
    if (!format || voiceName.empty()) return "";
    return voiceFile(format, voiceName);
}

std::string getGameSoundFile(SoundDef id, int gender) {
    const int language = BQT_SoundSettings::get()->getSiteID();
    // Tested before the name is built, because building it may use up a random draw.
    if (language != 0 && language != 1) return "";
    // The Mandarin pack has the random variants.
    return getVoiceFile(getGameSoundName(id, gender, language == 1), gender, language);
}

void PlaySoundById(SoundDef id, bool loop, int gender) {
    switch (getSoundType(id)) {
        case SoundType::Music: {
            BQT_SoundSettings* settings = BQT_SoundSettings::get();
            AudioEngineManager* manager = AudioEngineManager::getInstance();
            // The same id alone is not enough to skip: when the manager reports -1, the track is
            // started again.
            if (id == settings->getCurrentMusicId() && manager->getBackgroundMusicId() != -1) return;
            playGameMusic(kCommonSoundDir + getBgSoundName(id) + ".mp3", loop);
            // Both records are needed, as the test above compares the id from the settings and
            // looks for -1 in the manager.
            settings->setCurrentMusicId(id);
            manager->setBackgroundMusicId(id);
            return;
        }
        case SoundType::Effect:
            playGameEffect(kCommonSoundDir + getEffectSoundName(id) + ".mp3", false);
            return;
        case SoundType::Voice: {
            const std::string file = getGameSoundFile(id, gender);
            if (!file.empty()) playGameEffect(file, false);
            return;
        }
    }
}

void playGameEffect(const std::string& file, bool) {
    eng::AudioEngine::getInstance()->playEffect(file, false);
}

void playGameMusic(const std::string& file, bool loop) {
    eng::AudioEngine::getInstance()->playBackgroundMusic(file, loop);
}

std::string getButtonEffectFile(int type) {
    static const char* const kFiles[] = {"Button_Click.mp3", "Button_Switch.mp3", "Button_Number_Click.mp3",
                                         "Alert_Open.mp3",   "Alert_Close.mp3",   "Sence_Change.mp3",
                                         "Music_BG.mp3",     "Button_People.mp3"};
    if (type < 1 || type > 8) return "";
    // Types count from 1 and the array from 0: type 1 is "Button_Click.mp3", type 8
    // "Button_People.mp3".
    return kFiles[type - 1];
}

void playButtonEffect(int type) {
    if (BQT_SoundSettings::get()->isCloseEffect()) return;
    const std::string file = getButtonEffectFile(type);
    if (!file.empty()) playGameEffect(file, false);
}
