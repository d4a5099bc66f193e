/*
 * Builds the list of sound files by running the naming functions used for playback over ranges of
 * ids and types, so no second list has to be kept in step. Entries collect in a map keyed by
 * shipped path, which drops duplicates and gives the sorted order. For the voice lines the shared
 * random draw is replaced for a while and then put back, so sounds should not be chosen elsewhere
 * during the call.
 */
#include "app/sound/SoundCatalogue.h"

#include <algorithm>
#include <map>

#include "app/sound/LB_AudioManager.h"
#include "app/sound/PlaySound.h"
#include "app/sound/SoundDef.h"

namespace {

// Past the highest id of the table, with room to spare.
constexpr int kLastId = 255;
// No line of the table draws from more than three variants.
constexpr unsigned kDraws = 3;

// Strips directory and extension: "LB_GoldDown.mp3" gives "LB_GoldDown".
std::string stem(const std::string& file) {
    const size_t slash = file.rfind('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

std::vector<CataloguedSound> soundCatalogue() {
    std::map<std::string, CataloguedSound> byPath;
    auto add = [&](CataloguedSound s) {
        if (s.file.empty()) return;
        // Only bare names get the prefix: "Alert_Open.mp3" is shipped as "res/Alert_Open.mp3",
        // while a name with a slash is already a full path.
        if (s.shipped.empty())
            s.shipped = s.file.find('/') == std::string::npos ? kLooseSoundDir + s.file : s.file;
        // emplace does nothing when the path is already there, so the entry added first wins.
        byPath.emplace(s.shipped, std::move(s));
    };

    for (SoundDef id = 0; id <= kLastId; ++id) {
        if (getSoundType(id) == SoundType::Music) {
            const std::string name = getBgSoundName(id);
            if (!name.empty()) add({kCommonSoundDir + name + ".mp3", "", SoundUse::Music, name});
        } else if (getSoundType(id) == SoundType::Effect) {
            const std::string name = getEffectSoundName(id);
            if (!name.empty()) add({kCommonSoundDir + name + ".mp3", "", SoundUse::Effect, name});
        }
    }

    // Every variant a voice line can draw, through the table's own naming.
    const auto saved = currentSoundRandom();
    for (unsigned draw = 0; draw < kDraws; ++draw) {
        // Each pass fixes the draw. Pass 2 gives 2 of three variants but 0 of two, so passes 0 to
        // 2 reach every variant of both sizes. The test for zero avoids a division by zero.
        setSoundRandom([draw](unsigned n) { return n ? draw % n : 0; });
        for (SoundDef id = 0; id <= kLastId; ++id) {
            if (getSoundType(id) != SoundType::Voice) continue;
            for (int language : {1, 0}) {
                for (int gender : {1, 2}) {
                    const std::string voiceName = getGameSoundName(id, gender, language == 1);
                    if (voiceName.empty()) continue;
                    // Drops the "M_" or "W_" prefix; the empty name was skipped above, so there
                    // are always two characters to drop.
                    add({getVoiceFile(voiceName, gender, language), "", SoundUse::Voice, voiceName.substr(2),
                         language, gender});
                }
            }
        }
    }
    setSoundRandom(saved);

    // One range covers both tables: button types 1 to 8 and account effects 13 to 16. The types
    // between and around them yield "" or null and add nothing.
    for (int type = 0; type <= 16; ++type) {
        const std::string file = getButtonEffectFile(type);
        if (!file.empty()) add({file, "", SoundUse::Button, stem(file)});
        if (const char* f = LB_AudioManager::effectFile(type)) add({f, "", SoundUse::AccountEffect, stem(f)});
    }
    add({LB_AudioManager::musicFile(), "", SoundUse::AccountMusic, stem(LB_AudioManager::musicFile())});

    std::vector<CataloguedSound> out;
    out.reserve(byPath.size());
    for (auto& [path, s] : byPath) out.push_back(std::move(s));
    return out;
}
