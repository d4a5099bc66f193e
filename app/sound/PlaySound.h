#pragma once
// The one entry point for the sounds of the table and the private-room screens, and the button
// clicks. Missing files play nothing (the engine ignores them).

#include <string>

#include "app/sound/SoundDef.h"

inline constexpr const char* kCommonSoundDir = "res/BQT/SoundEffect_Common/";

// Music: started unless it is already the current music. Effects: played once. Spoken lines:
// by the voice language (1 Mandarin, 0 dialect, other values nothing) and the gender (1 male).
void PlaySoundById(SoundDef id, bool loop, int gender);
// The file a spoken line would play now (random variants drawn); "" when none.
std::string getGameSoundFile(SoundDef id, int gender);
// The file of a spoken line by its voice name ("M_peng_2"), the gender (1 male) and the voice
// language (1 Mandarin, 0 dialect); "" for other languages or an empty name.
std::string getVoiceFile(const std::string& voiceName, int gender, int language);

// Once, through the effect player (the loop flag is not used).
void playGameEffect(const std::string& file, bool loop);
void playGameMusic(const std::string& file, bool loop);

// Types 1..8; nothing when the effects are switched off.
void playButtonEffect(int type);
// The file of a button sound type, "" outside 1..8.
std::string getButtonEffectFile(int type);
