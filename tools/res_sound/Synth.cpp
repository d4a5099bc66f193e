/*
 * Turns the name of a sound into the list of sox commands that make it; nothing is run here.
 * synthRecipe() finds the maker for the name and hands it a Recipe. The maker calls tone, melody,
 * concat and mix, which append a command and return the name of the file it will write, so that
 * name can go into a later step. finish() adds the command that writes the wanted wav. The
 * commands have to run in list order, since later ones read the files of earlier ones.
 */
#include "tools/res_sound/Synth.h"

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

namespace {

// One rate for every file, as sox refuses to join or mix inputs whose rates differ.
constexpr const char* kRate = "22050";

// Four significant digits are plenty for times and gains: 0.85 to the 7th power, 0.320577..., is
// passed as 0.3206.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Builds one sound out of sox commands; every step writes a fresh intermediate file.
class Recipe {
  public:
    // The sound's name is in the prefix, so recipes sharing a work folder don't overwrite each
    // other's files: the first step of OUT_CARD0 writes OUT_CARD0-1.wav.
    Recipe(const std::string& work, const std::string& name) : prefix_(work + "/" + name + "-") {}

    // `seconds` of a synth tone: type "sine", "square", "triangle", "pluck", "whitenoise",
    // "pinknoise", "brownnoise"; freq a frequency, a sweep ("300:900") or a note ("C5").
    std::string tone(double seconds, const std::string& type, const std::string& freq = "",
                     const std::vector<std::string>& effects = {}) {
        const std::string out = next();
        // -n means no input file, since synth makes the signal itself. -R puts sox in repeatable
        // mode, so noise comes out the same on every run. The effects go after synth and are
        // applied in the order given.
        Command c{"sox", "-R", "-n", "-r", kRate, "-c", "1", "-b", "16", out, "synth", num(seconds), type};
        if (!freq.empty()) c.push_back(freq);
        c.insert(c.end(), effects.begin(), effects.end());
        steps.push_back(std::move(c));
        return out;
    }
    // A muted tone rather than a special case, so pauses have the same format as the sounds they
    // are joined to.
    std::string silence(double seconds) { return tone(seconds, "sine", "0", {"vol", "0"}); }
    // One after another.
    std::string concat(const std::vector<std::string>& parts, const std::vector<std::string>& effects = {}) {
        return join(false, parts, effects);
    }
    // On top of each other.
    std::string mix(const std::vector<std::string>& parts, const std::vector<std::string>& effects = {}) {
        return join(true, parts, effects);
    }
    // A melody: one token a beat, "-" holds the note before, "." rests.
    std::string melody(const std::string& notes, double beat, const std::string& type, double gain) {
        // Each entry is a note and its length in beats. "C5 E5 G5 C6 - - -" gives three notes of 1
        // beat and C6 with 4. A "-" after a rest lengthens the rest, but one at the very start has
        // nothing to hold, so a tune must begin with a note or a rest.
        std::vector<std::pair<std::string, int>> seq;
        std::istringstream in(notes);
        std::string t;
        while (in >> t) {
            if (t == "-" && !seq.empty())
                ++seq.back().second;
            else
                seq.push_back({t, 1});
        }
        std::vector<std::string> parts;
        for (const auto& [note, beats] : seq) {
            // A held note is a single long tone, not several struck again: 4 beats of 0.12 make
            // 0.48 s. It fades in over 0.005 s and out over its last half, here 0.24 s, so
            // neighbouring notes meet at silence and don't click.
            const double len = beat * beats;
            if (note == ".")
                parts.push_back(silence(len));
            else
                parts.push_back(
                    tone(len, type, note, {"fade", "0.005", num(len), num(len * 0.5), "vol", num(gain)}));
        }
        return concat(parts);
    }
    // Has to be the maker's last call: it writes the wav itself, outside the numbered intermediate
    // files, and sets the final level through its effects.
    void finish(const std::string& in, const std::string& wav, const std::vector<std::string>& effects) {
        Command c{"sox", "-R", in, "-r", kRate, "-c", "1", "-b", "16", wav};
        c.insert(c.end(), effects.begin(), effects.end());
        steps.push_back(std::move(c));
    }

    std::vector<Command> steps;

  private:
    std::string next() { return prefix_ + std::to_string(++n_) + ".wav"; }
    std::string join(bool mixed, const std::vector<std::string>& parts,
                     const std::vector<std::string>& effects) {
        // A single part without effects needs no command; its own file is the result. parts must
        // not be empty.
        if (parts.size() == 1 && effects.empty()) return parts[0];
        const std::string out = next();
        Command c{"sox", "-R"};
        // sox mixes only two or more inputs, so one part with effects goes through as a plain
        // conversion. Without -m the inputs are played one after another.
        if (mixed && parts.size() > 1) c.push_back("-m");
        c.insert(c.end(), parts.begin(), parts.end());
        c.push_back(out);
        c.insert(c.end(), effects.begin(), effects.end());
        steps.push_back(std::move(c));
        return out;
    }
    std::string prefix_;
    int n_ = 0;
};

// A short percussive burst: `seconds` of noise or tone with a sharp attack and a quick decay.
std::string knock(Recipe& r, double seconds, const std::string& type, const std::string& freq,
                  std::vector<std::string> filter, double gain) {
    // The filter comes first so that the fade shapes the filtered sound. Of a 0.05 s knock, 0.002
    // s is attack and 0.045 s decay. gain only sets the balance against other parts of the same
    // sound, because the makers' finish() normalises the whole.
    std::vector<std::string> fx = std::move(filter);
    for (const auto& s : {std::string("fade"), std::string("q"), std::string("0.002"), num(seconds),
                          num(seconds * 0.9), std::string("vol"), num(gain)})
        fx.push_back(s);
    return r.tone(seconds, type, freq, fx);
}

// Effect levels: game effects near full scale, interface clicks quieter.
const std::vector<std::string> kLoud{"norm", "-1"};
const std::vector<std::string> kSoft{"norm", "-6"};
// The stop position -0 means the end of the audio, so the length needn't be known here. The short
// fades bring both ends to silence, and the loop can repeat without a click.
const std::vector<std::string> kMusic{"norm", "-4", "fade", "0.01", "-0", "0.03"};

using Maker = std::function<void(Recipe&, const std::string& wav)>;

void click(Recipe& r, const std::string& wav, const std::string& freq, double seconds) {
    const std::string a = knock(r, seconds, "sine", freq, {}, 1.0);
    r.finish(r.concat({a, r.silence(0.04)}), wav, kSoft);
}

void sweep(Recipe& r, const std::string& wav, const std::string& type, const std::string& freqs,
           double seconds) {
    // freqs is a "from:to" pair, so the tone glides; the pairs below rise for opening and fall for
    // closing.
    const std::string a =
        r.tone(seconds, type, freqs, {"fade", "h", "0.02", num(seconds), num(seconds * 0.5)});
    r.finish(a, wav, kSoft);
}

void arpeggio(Recipe& r, const std::string& wav, const std::string& notes, double beat) {
    // The tail of silence comes on top of the beats: 7 beats of 0.12 s plus 0.1 s make GAME_START0
    // 0.94 s long.
    const std::string m = r.melody(notes, beat, "pluck", 1.0);
    r.finish(r.concat({m, r.silence(0.1)}), wav, kLoud);
}

// A music loop: the melody over a bass line (one token a beat each), about ten seconds.
void loop(Recipe& r, const std::string& wav, const std::string& tune, const std::string& bass, double beat) {
    // Tune and bass need the same number of tokens, or one voice ends before the other. The four
    // loops below have 32 in each, so at 0.3 s a beat they last 9.6 s.
    const std::string lead = r.melody(tune, beat, "pluck", 0.9);
    const std::string low = r.melody(bass, beat, "triangle", 0.35);
    r.finish(r.mix({lead, low}), wav, kMusic);
}

const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> m{
        // --- The table's effects ---
        {"DWAR_SICE0",  // dice rattling to rest
         [](Recipe& r, const std::string& wav) {
             std::vector<std::string> parts;
             // The gaps tend to widen and each hit has 85 percent of the gain before it, so the
             // last of the eight is at about 0.32. Hits and gaps together take 0.99 s.
             const double gaps[] = {0.05, 0.07, 0.04, 0.09, 0.06, 0.12, 0.16, 0.2};
             double gain = 1.0;
             for (double g : gaps) {
                 parts.push_back(
                     knock(r, 0.025, "whitenoise", "", {"highpass", "1800", "lowpass", "6000"}, gain));
                 parts.push_back(r.silence(g));
                 gain *= 0.85;
             }
             r.finish(r.concat(parts), wav, kLoud);
         }},
        {"OUT_CARD0",  // a tile lands on the table
         [](Recipe& r, const std::string& wav) {
             const std::string body = knock(r, 0.09, "brownnoise", "", {"lowpass", "900"}, 1.0);
             const std::string tap = knock(r, 0.05, "sine", "330", {}, 0.6);
             r.finish(r.concat({r.mix({body, tap}), r.silence(0.05)}), wav, kLoud);
         }},
        {"SEND_CARD0",  // a tile is drawn from the wall
         [](Recipe& r, const std::string& wav) {
             // The fade's stop time, 0.14, repeats the length of the tone; change both together or
             // the sound is cut short or ends abruptly.
             const std::string slide =
                 r.tone(0.14, "pinknoise", "",
                        {"highpass", "1200", "fade", "h", "0.04", "0.14", "0.09", "vol", "0.7"});
             const std::string tick = knock(r, 0.03, "sine", "1400", {}, 0.4);
             r.finish(r.concat({slide, tick, r.silence(0.04)}), wav, kLoud);
         }},
        {"GAME_START0",
         [](Recipe& r, const std::string& wav) { arpeggio(r, wav, "C5 E5 G5 C6 - - -", 0.12); }},
        {"GAME_WIN0",
         [](Recipe& r, const std::string& wav) { arpeggio(r, wav, "G4 C5 E5 G5 . E5 C6 - - - -", 0.11); }},
        {"GAME_END0", [](Recipe& r, const std::string& wav) { arpeggio(r, wav, "G5 E5 D5 C5 - - -", 0.15); }},
        {"GAME_LOSS0",
         [](Recipe& r, const std::string& wav) { arpeggio(r, wav, "E5 D#5 D5 C#5 - - -", 0.2); }},
        {"GAME_LOST0",  // a drawn hand
         [](Recipe& r, const std::string& wav) {
             const std::string m = r.melody("A3 - E3 - - -", 0.15, "triangle", 1.0);
             r.finish(r.concat({m, r.silence(0.1)}), wav, kLoud);
         }},
        {"GAME_WARN0",
         [](Recipe& r, const std::string& wav) {
             // The beep is made once, and its file is then listed twice in the join.
             const std::string beep =
                 r.tone(0.12, "square", "880", {"fade", "0.005", "0.12", "0.02", "vol", "0.5"});
             r.finish(r.concat({beep, r.silence(0.08), beep, r.silence(0.05)}), wav, kLoud);
         }},
        // --- Buttons and dialogs ---
        {"Button_Click", [](Recipe& r, const std::string& wav) { click(r, wav, "1500", 0.05); }},
        {"Button_Number_Click", [](Recipe& r, const std::string& wav) { click(r, wav, "2100", 0.05); }},
        {"click_btn", [](Recipe& r, const std::string& wav) { click(r, wav, "1200", 0.06); }},
        {"Button_Switch",
         [](Recipe& r, const std::string& wav) {
             const std::string a = knock(r, 0.05, "sine", "900", {}, 1.0);
             const std::string b = knock(r, 0.05, "sine", "1300", {}, 1.0);
             r.finish(r.concat({a, r.silence(0.03), b, r.silence(0.04)}), wav, kSoft);
         }},
        {"Alert_Open", [](Recipe& r, const std::string& wav) { sweep(r, wav, "sine", "500:1200", 0.18); }},
        {"Alert_Close", [](Recipe& r, const std::string& wav) { sweep(r, wav, "sine", "1200:500", 0.18); }},
        {"LB_OpenAnima",
         [](Recipe& r, const std::string& wav) { sweep(r, wav, "triangle", "400:1000", 0.25); }},
        {"LB_CloseAnima",
         [](Recipe& r, const std::string& wav) { sweep(r, wav, "triangle", "1000:400", 0.25); }},
        {"Button_People",  // a playful boing
         [](Recipe& r, const std::string& wav) {
             const std::string a =
                 r.tone(0.3, "sine", "260:780", {"tremolo", "18", "60", "fade", "h", "0.01", "0.3", "0.15"});
             r.finish(a, wav, kSoft);
         }},
        {"Sence_Change",  // a whoosh between scenes
         [](Recipe& r, const std::string& wav) {
             const std::string a =
                 r.tone(0.4, "pinknoise", "",
                        {"lowpass", "3000", "highpass", "300", "fade", "h", "0.15", "0.4", "0.2"});
             r.finish(a, wav, kSoft);
         }},
        {"Music_BG",  // the music switch's chime
         [](Recipe& r, const std::string& wav) {
             // A fade-in of 0 keeps the sharp start of the pluck. Both notes start together, a
             // fifth apart.
             const std::string a = r.tone(0.5, "pluck", "C5", {"fade", "0", "0.5", "0.4"});
             const std::string b = r.tone(0.5, "pluck", "G5", {"fade", "0", "0.5", "0.4"});
             r.finish(r.mix({a, b}), wav, kSoft);
         }},
        {"LB_GoldDown",  // coins
         [](Recipe& r, const std::string& wav) { arpeggio(r, wav, "E6 G6 E6 B6 - -", 0.07); }},
        // --- Music loops (pentatonic, a beat a token) ---
        {"backmusic1",
         [](Recipe& r, const std::string& wav) {
             loop(r, wav,
                  "D5 E5 F#5 A5 B5 - A5 F#5 E5 - D5 E5 F#5 - E5 . "
                  "A4 B4 D5 E5 F#5 - E5 D5 B4 - A4 B4 D5 - - .",
                  "D3 - - - A2 - - - B2 - - - A2 - - - D3 - - - A2 - - - G2 - - - D3 - - -", 0.3);
         }},
        {"backmusic2",
         [](Recipe& r, const std::string& wav) {
             loop(r, wav,
                  "C5 D5 E5 G5 A5 G5 E5 D5 C5 D5 E5 - D5 - C5 . "
                  "A4 C5 D5 E5 G5 - E5 D5 C5 A4 G4 A4 C5 - - .",
                  "C3 - - - A2 - - - G2 - - - C3 - - - A2 - - - F2 - - - G2 - - - C3 - - -", 0.28);
         }},
        {"backmusic3",
         [](Recipe& r, const std::string& wav) {
             loop(r, wav,
                  "G4 . B4 D5 E5 - D5 B4 A4 - G4 A4 B4 - - . "
                  "D5 E5 G5 - E5 D5 B4 - A4 B4 A4 G4 E4 - G4 -",
                  "G2 - - - E2 - - - D2 - - - G2 - - - B2 - - - E2 - - - D2 - - - G2 - - -", 0.32);
         }},
        {"LB_BGMusic",
         [](Recipe& r, const std::string& wav) {
             loop(r, wav,
                  "F5 G5 A5 C6 D6 - C6 A5 G5 - F5 G5 A5 - G5 . "
                  "D5 F5 G5 A5 C6 - A5 G5 F5 D5 C5 D5 F5 - - .",
                  "F2 - - - D3 - - - C3 - - - F2 - - - D3 - - - A2 - - - C3 - - - F2 - - -", 0.3);
         }},
    };
    return m;
}

}  // namespace

// Returns the commands for the caller to run in order, or nullopt for a name without a maker. work
// is used as a path prefix and isn't created here.
std::optional<std::vector<Command>> synthRecipe(const std::string& name, const std::string& work,
                                                const std::string& wav) {
    auto it = makers().find(name);
    if (it == makers().end()) return std::nullopt;
    Recipe r(work, name);
    it->second(r, wav);
    return r.steps;
}
