#pragma once
// How the effects, button sounds and music loops are synthesised with sox: each sound is a few
// sox commands (tones, noise bursts, note sequences, mixes) that end in one WAV file.

#include <optional>
#include <string>
#include <vector>

using Command = std::vector<std::string>;

// The sox commands that make the sound with this table name ("OUT_CARD0", "Button_Click",
// "backmusic3", ...) into `wav`, with intermediate files under `work`; nullopt for a name that
// has no recipe yet.
std::optional<std::vector<Command>> synthRecipe(const std::string& name, const std::string& work,
                                                const std::string& wav);
