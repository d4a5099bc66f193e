/*
 * Maps sound ids to a type and to the name part of a file. The music and effect functions answer
 * only for their own ids and return "" otherwise; a spoken line is put together from a gender
 * prefix, a table name and, for some ids, a drawn variant number. getCardSoundId goes from a tile
 * byte to an id that the spoken-line table turns into that tile's name. The random numbers come
 * from one replaceable function, shared by all callers.
 */
#include "app/sound/SoundDef.h"

#include "rules/GetRandom.h"

namespace {

// A static inside a function is built on first use, so the draw is ready even when another file's
// static initialisation asks for it.
std::function<unsigned(unsigned)>& randomDraw() {
    static std::function<unsigned(unsigned)> draw = [](unsigned n) { return GetRandom(n); };
    return draw;
}

unsigned draw(unsigned n) {
    return randomDraw()(n);
}

// pick("peng", 3) gives "peng_0", "peng_1" or "peng_2".
std::string pick(const char* stem, unsigned n) {
    return std::string(stem) + "_" + std::to_string(draw(n));
}

// The table name of a spoken line, "" for none.
std::string voiceName(SoundDef id, bool variant) {
    switch (id) {
        case 10:
            return "anci";
        case 11:
            return variant ? pick("mingci", 2) : "mingci";
        case 12:
            return pick("pici", 2);
        case 13:
            return pick("zimo", 2);
        case 14:
            return pick("peng", 3);
        case 15:
            return variant ? "gang" : pick("gang", 2);
        case 16:
            return "angang";
        case 17:
            return pick("kaiju", 2);
        case 18:
            return "likai";
        case 19:
            return "ready";
        default:
            break;
    }
    // Ids 27 to 35 give "quyu_0" to "quyu_8".
    if (id >= 27 && id <= 35) return "quyu_" + std::to_string(id - 27);
    auto tile = [](const char* colour, int face) {
        return std::string(colour) + std::to_string(face) + "_0";
    };
    // Two neighbouring ids share one face through the integer division: 50 and 51 both give
    // "S_1_0", and 67 gives "S_9_0". The next two ranges work the same way.
    if (id >= 50 && id <= 67) return tile("S_", (id - 50) / 2 + 1);
    if (id >= 69 && id <= 86) return tile("T_", (id - 69) / 2 + 1);
    if (id >= 87 && id <= 104) return tile("W_", (id - 87) / 2 + 1);
    // One id per face here: 105 gives "F_1_0" and 109 "F_5_0".
    if (id >= 105 && id <= 109) return tile("F_", id - 104);
    if (id == 111) return "F_7_0";
    // Face 6 has a second recording. Without the variant flag the draw is not called at all.
    if (id == 110) return (variant && draw(2) == 1) ? "F_6_1" : "F_6_0";
    return "";
}

}  // namespace

SoundType getSoundType(SoundDef id) {
    if (id >= 0 && id <= 2) return SoundType::Music;
    if ((id >= 3 && id <= 9) || id == 20 || id == 21) return SoundType::Effect;
    // The catch-all, also for negative and unassigned ids. Voice therefore does not promise a
    // name; getGameSoundName returns "" for such ids.
    return SoundType::Voice;
}

std::string getBgSoundName(SoundDef id) {
    if (id < 0 || id > 2) return "";
    return "backmusic" + std::to_string(id + 1);
}

std::string getEffectSoundName(SoundDef id) {
    switch (id) {
        case 3:
            return "DWAR_SICE0";
        case 4:
            return "GAME_END0";
        case 5:
            return "GAME_LOSS0";
        case 6:
            return "GAME_LOST0";
        case 7:
            return "GAME_START0";
        case 8:
            return "GAME_WARN0";
        case 9:
            return "GAME_WIN0";
        case 20:
            return "OUT_CARD0";
        case 21:
            return "SEND_CARD0";
        default:
            return "";
    }
}

std::string getGameSoundName(SoundDef id, int gender, bool variant) {
    const std::string name = voiceName(id, variant);
    if (name.empty()) return "";
    return (gender == 1 ? "M_" : "W_") + name;
}

SoundDef getCardSoundId(uint8_t card) {
    // Byte 0x15 is colour 1, face 5, and gives 50 + 2 * 4 = 58, which voiceName reads back as (58
    // - 50) / 2 + 1 = 5, "S_5_0".
    const int colour = card >> 4;
    const int face = card & 0x0F;
    if (face == 0) return -1;
    switch (colour) {
        case 0:
            // The step of 2 lands on the first id of each pair.
            return face <= 9 ? 87 + 2 * (face - 1) : -1;
        case 1:
            return face <= 9 ? 50 + 2 * (face - 1) : -1;
        case 2:
            return face <= 9 ? 69 + 2 * (face - 1) : -1;
        case 3:
            // One id per face, up to 7: 0x37 gives 105 + 7 - 1 = 111, "F_7_0".
            return face <= 7 ? 105 + face - 1 : -1;
        default:
            return -1;
    }
}

void setSoundRandom(std::function<unsigned(unsigned)> d) {
    // Calling an empty std::function throws, so null is swapped for the default draw.
    randomDraw() = d ? std::move(d) : [](unsigned n) { return GetRandom(n); };
}

std::function<unsigned(unsigned)> currentSoundRandom() {
    return randomDraw();
}
