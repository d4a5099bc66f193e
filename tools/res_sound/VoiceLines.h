#pragma once
// What the voice packs say and in which voice. Both packs are spoken by espeak-ng's Mandarin
// voice "cmn-latn-pinyin" (its plain "cmn" reads the characters' pinyin out as English); the
// packs and genders differ by espeak-ng variant, pitch and rate:
//   Mandarin, man:    variant m3, pitch 45, 150 words a minute
//   Mandarin, woman:  variant f2, pitch 62, 150 words a minute
//   dialect,  man:    variant m1, pitch 30, 130 words a minute
//   dialect,  woman:  variant f4, pitch 78, 135 words a minute
// espeak-ng has no voice for the region's own dialect, so the dialect pack is the same
// language spoken lower and slower (men) or higher and slower (women); its quick-chat lines
// are the dialect phrases of the table's quick chat.

#include <optional>
#include <string>
#include <vector>

struct VoiceSettings {
    std::string voice;  // espeak-ng -v
    int pitch = 50;     // espeak-ng -p, 0..99
    int rate = 150;     // espeak-ng -s, words a minute
};

// language: 1 Mandarin, 0 dialect; gender: 1 man, 2 woman.
VoiceSettings voiceSettings(int language, int gender);

// The text of a voice line by its table name ("peng_2", "quyu_4", "S_3_0"); nullopt for a name
// that has no text yet.
std::optional<std::string> voiceLineText(const std::string& name, int language);
