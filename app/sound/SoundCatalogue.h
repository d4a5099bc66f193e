#pragma once
// Every sound file the client can ask for, worked out from the sound tables themselves (every
// id, both genders, both voice languages, every random variant), the button sounds and the
// account-screen audio. The sound generator writes exactly these files; a test holds the
// shipped set to it.

#include <string>
#include <vector>

enum class SoundUse {
    Music,          // table and lobby music (ids 0..2)
    Effect,         // common table effects
    Voice,          // spoken lines of a voice pack
    Button,         // playButtonEffect
    AccountMusic,   // LB_AudioManager's music
    AccountEffect,  // LB_AudioManager's effects
};

struct CataloguedSound {
    std::string file;  // as the client asks for it ("res/BQT/...", or a bare name found on the search paths)
    std::string shipped;  // where it is shipped, relative to the resource root
    SoundUse use = SoundUse::Effect;
    // The table name: "backmusic3", "GAME_WIN0", "Button_Click", "LB_GoldDown"; for a voice
    // line the name without its gender prefix ("peng_2", "quyu_4", "S_3_0").
    std::string name;
    int language = -1;  // voice lines: 1 Mandarin, 0 dialect
    int gender = 0;     // voice lines: 1 male, 2 female
};

// Bare file names (button and account-screen sounds) are shipped here, found through the
// "res" search path.
inline constexpr const char* kLooseSoundDir = "res/";

// Sorted by shipped path, each file once.
std::vector<CataloguedSound> soundCatalogue();
