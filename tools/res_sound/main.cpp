// Writes every sound file the client's sound tables, button sounds and account-screen audio
// name (SoundCatalogue), for both voice languages and both genders:
//   mj_res_sound [-j N] <resource root>
// Spoken lines come from espeak-ng (VoiceLines.h says which voices), effects and music loops
// from sox (Synth.cpp), and everything is encoded to mp3 with lame. Files of the sound folders
// that the tables no longer name are removed. The build never runs this: the files it writes
// are committed resources.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/sound/SoundCatalogue.h"
#include "tools/res_sound/Programs.h"
#include "tools/res_sound/Synth.h"
#include "tools/res_sound/VoiceLines.h"

namespace fs = std::filesystem;

namespace {

// Bit rates (kbit/s) of the mono 22.05 kHz mp3s.
constexpr int kVoiceKbps = 32;
constexpr int kEffectKbps = 48;
constexpr int kMusicKbps = 40;

// Runs before any other work, so a missing program gives one message instead of a failure for each
// sound. The names are collected first so that the message lists all of them.
bool checkPrograms() {
    std::vector<std::string> missing;
    for (const char* p : {"espeak-ng", "sox", "lame"})
        if (findProgram(p).empty()) missing.push_back(p);
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        std::fprintf(stderr,
                     "mj_res_sound needs espeak-ng, sox and lame; missing: %s\n"
                     "  install them with: apt-get install espeak-ng sox lame\n",
                     list.c_str());
        return false;
    }
    // The program can be installed without its voice data, so the voice list is searched as well.
    const RunResult voices = runProgram({"espeak-ng", "--voices=cmn"});
    if (voices.exitCode != 0 || voices.output.find("cmn-latn-pinyin") == std::string::npos) {
        std::fprintf(
            stderr,
            "mj_res_sound: espeak-ng has no Mandarin voice (cmn-latn-pinyin); reinstall espeak-ng-data\n");
        return false;
    }
    return true;
}

int kbpsOf(const CataloguedSound& s) {
    switch (s.use) {
        case SoundUse::Voice:
            return kVoiceKbps;
        case SoundUse::Music:
        case SoundUse::AccountMusic:
            return kMusicKbps;
        default:
            return kEffectKbps;
    }
}

// The commands that make `s` into `wav`; an error text when the generator knows no way.
std::vector<Command> commandsFor(const CataloguedSound& s, const std::string& work, const std::string& wav,
                                 std::string* error) {
    // An empty result always comes with a filled error text, and makeOne() relies on that to tell
    // failure from work to do.
    if (s.use != SoundUse::Voice) {
        auto steps = synthRecipe(s.name, work, wav);
        if (!steps) *error = "no recipe for " + s.name;
        return steps ? *steps : std::vector<Command>{};
    }
    const auto text = voiceLineText(s.name, s.language);
    if (!text) {
        *error = "no text for the voice line " + s.name;
        return {};
    }
    const std::string textFile = work + "/line.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // espeak-ng reads it.
    std::ofstream(textFile) << *text;
    const VoiceSettings v = voiceSettings(s.language, s.gender);
    const std::string raw = work + "/line-raw.wav";
    // The silence effect used here trims only the start, so the clip is reversed, trimmed and
    // reversed back to reach its end. The peak is then set to -1 dB, and 0.02 s is added before
    // the line and 0.06 s after it. With -R sox uses the same random numbers on each run.
    return {
        {"espeak-ng", "-v", v.voice, "-p", std::to_string(v.pitch), "-s", std::to_string(v.rate), "-w", raw,
         "-f", textFile},
        // Silence trimmed at both ends, level evened out, a breath of room around the line.
        {"sox",  "-R",      raw,    "-r",   "22050", "-c",      "1",       "-b", "16",
         wav,    "silence", "1",    "0.01", "0.5%",  "reverse", "silence", "1",  "0.01",
         "0.5%", "reverse", "norm", "-1",   "pad",   "0.02",    "0.06"},
    };
}

// Makes one sound from start to finish: the commands build final.wav, lame turns it into out.mp3,
// and only then is the target touched. The file names inside `work` are fixed, so calls running at
// the same time need a folder each.
bool makeOne(const CataloguedSound& s, const fs::path& root, const fs::path& work, std::string* error) {
    fs::create_directories(work);
    const std::string wav = (work / "final.wav").string();
    std::vector<Command> steps = commandsFor(s, work.string(), wav, error);
    if (steps.empty()) return false;
    const fs::path target = root / s.shipped;
    fs::create_directories(target.parent_path());
    const std::string partial = (work / "out.mp3").string();
    steps.push_back({"lame", "--quiet", "-m", "m", "-b", std::to_string(kbpsOf(s)), "--resample", "22.05",
                     "-q", "2", wav, partial});
    // Each command reads what an earlier one wrote, so the first failure ends the run and leaves
    // an existing target as it was.
    for (const Command& c : steps) {
        const RunResult r = runProgram(c);
        if (r.exitCode != 0) {
            *error = c[0] + " failed (" + std::to_string(r.exitCode) + "): " + r.output;
            return false;
        }
    }
    std::error_code ec;
    // The work folder may be on another file system, where a rename would fail, so the mp3 is
    // first copied next to its target. The rename then swaps it in as a whole, and the target
    // never holds half a file.
    fs::copy_file(partial, target.string() + ".part", fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(target.string() + ".part", target, ec);
    if (ec) {
        *error = "cannot write " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// mp3 files in the sound folders that the tables do not name.
std::vector<fs::path> strayFiles(const fs::path& root, const std::vector<CataloguedSound>& all) {
    // Both sets are built from `root` in the same way as the paths the directory listing returns,
    // so they can be compared directly. Only folders that hold a catalogued sound are searched,
    // without their subfolders.
    std::set<fs::path> wanted, folders;
    for (const auto& s : all) {
        wanted.insert(root / s.shipped);
        folders.insert((root / s.shipped).parent_path());
    }
    std::vector<fs::path> stray;
    for (const auto& dir : folders) {
        // With an error code, a folder that cannot be opened counts as empty instead of throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".mp3" && !wanted.count(e.path()))
                stray.push_back(e.path());
    }
    return stray;
}

}  // namespace

int main(int argc, char** argv) {
    int jobs = 4;
    std::string rootArg;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The number is held to 1..16: "-j 99" gives 16, and "-j x" gives 1 because atoi returns
        // 0. An unknown option, a second root or a "-j" without a number clears the root and ends
        // the loop, which leads to the usage text.
        if (a == "-j" && i + 1 < argc)
            jobs = std::clamp(std::atoi(argv[++i]), 1, 16);
        else if (rootArg.empty() && a[0] != '-')
            rootArg = a;
        else
            rootArg.clear(), i = argc;
    }
    if (rootArg.empty()) {
        std::fprintf(stderr, "usage: %s [-j N] <resource root>\n", argv[0]);
        return 2;
    }
    if (!checkPrograms()) return 1;
    const fs::path root = rootArg;
    const std::vector<CataloguedSound> all = soundCatalogue();

    // Every sound needs a recipe or a text before any work starts.
    int unknown = 0;
    // Only the existence of a recipe matters here, so the /tmp paths merely fill the parameters.
    // All unknown names are printed before giving up.
    for (const auto& s : all) {
        const bool known = s.use == SoundUse::Voice ? voiceLineText(s.name, s.language).has_value()
                                                    : synthRecipe(s.name, "/tmp", "/tmp/x.wav").has_value();
        if (!known) {
            std::fprintf(stderr, "no way to make %s (%s)\n", s.shipped.c_str(), s.name.c_str());
            ++unknown;
        }
    }
    if (unknown) return 1;

    // mkdtemp writes the real name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/mj-res-sound-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = tmpl;
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex printing;
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker. Every worker stops at
            // its first index past the end, so with 10 sounds and 4 workers the counter finishes
            // at 14.
            for (size_t i; (i = next++) < all.size();) {
                std::string error;
                if (!makeOne(all[i], root, work / std::to_string(i), &error)) {
                    // Keeps the messages of different workers from mixing.
                    std::lock_guard<std::mutex> l(printing);
                    std::fprintf(stderr, "%s: %s\n", all[i].shipped.c_str(), error.c_str());
                    ++failed;
                }
            }
        });
    }
    // The workers use `work`, `next` and `failed` by reference, so they must all have ended before
    // the folder is deleted and the failures are counted.
    for (auto& t : workers) t.join();
    std::error_code ec;
    fs::remove_all(work, ec);

    int removed = 0;
    // A sound that failed is still named by the catalogue, so its earlier file is not removed as a
    // stray.
    for (const auto& p : strayFiles(root, all)) {
        if (fs::remove(p, ec)) {
            std::printf("removed %s (no table names it)\n", p.string().c_str());
            ++removed;
        }
    }
    uintmax_t bytes = 0;
    for (const auto& s : all) bytes += fs::file_size(root / s.shipped, ec);
    std::printf("%zu sound files, %.2f MB in all, %d failed, %d stray removed\n", all.size(),
                bytes / 1048576.0, failed.load(), removed);
    // The exit status is 2 for wrong arguments, 1 when a check or any sound failed, and 0
    // otherwise.
    return failed ? 1 : 0;
}
