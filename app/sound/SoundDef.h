#pragma once
// The sound table: what a numeric sound id is (music, common effect or spoken line) and which
// file name it stands for. Spoken lines depend on the speaker's gender and, through the variant
// flag, on the voice pack (the Mandarin pack has the random variants).

#include <cstdint>
#include <functional>
#include <string>

typedef int SoundDef;

enum class SoundType { Music, Effect, Voice };

SoundType getSoundType(SoundDef id);
// "backmusic1".."backmusic3" for ids 0..2, else "".
std::string getBgSoundName(SoundDef id);
// The common effect's name, else "".
std::string getEffectSoundName(SoundDef id);
// "M_" (gender 1) or "W_" (otherwise) and the table name; "" when the id has none.
std::string getGameSoundName(SoundDef id, int gender, bool variant);

// The voice id of a tile (colour in the high nibble, face in the low one); -1 for no tile.
SoundDef getCardSoundId(uint8_t card);

// The draw behind the random variants: 0..n-1 (GetRandom by default). Tests replace it; null
// restores GetRandom.
void setSoundRandom(std::function<unsigned(unsigned)> draw);
std::function<unsigned(unsigned)> currentSoundRandom();
