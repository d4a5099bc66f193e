// Chat and voice at a real table: four client runners, the room server and the web service with
// its voice file store, all on loopback. Two players talk through the table's own chat panel and
// push-to-talk button (a phrase, an emoji, a free text, one longer than the field, a voice
// message each way); the others show the bubbles and play the files they fetched. A third client
// misbehaves: a voice address outside the file store, one of a file that does not exist, and a
// burst of phrases, which the server holds back and tells him so.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "session/BQT_AppData.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

constexpr uint64_t kWallSeed = 7;
constexpr const char* kTooFast = "您发言太频繁了，请稍后再说";

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(readWholeFile(path));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

size_t count(const std::vector<std::string>& lines, const std::string& line) {
    size_t n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    size_t n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

std::vector<std::string> played(const std::vector<std::string>& lines) {
    std::vector<std::string> files;
    const std::string p = "voice played ";
    for (const auto& l : lines)
        if (l.rfind(p, 0) == 0) files.push_back(l.substr(p.size()));
    return files;
}

std::string bytesOf(const std::string& path) {
    return readWholeFile(path);
}

// The voice files the web service stores, by their bytes.
std::map<std::string, std::string> storedVoices(const std::string& dir) {
    std::map<std::string, std::string> byBytes;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        byBytes[bytesOf(e.path().string())] = e.path().filename().string();
    return byBytes;
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(ChatMatchTest, PhrasesEmojiTextsAndVoiceReachTheOthersAndBadInputDoesNot) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MatchHarness harness;
    harness.withVoiceStore();
    std::string error;
    ASSERT_TRUE(harness.startServer(&error, kWallSeed)) << error;
    const std::string store = harness.voiceUrl();
    ASSERT_FALSE(store.empty());

    MatchSpec spec;
    spec.speed = 8;
    // Client 1 (chair 0, a man) speaks Mandarin, client 2 (chair 1, a woman) the dialect. The
    // table holds its messages while the deal is animated, so the talk starts after it: a text
    // and the emoji after it arriving in one frame would show only the emoji.
    spec.extraArgs[0] = {"--voice-language",
                         "1",
                         "--dissolve-in-hand",
                         "2",
                         "--chat",
                         "wait:3;phrase:3;emoji:12;text:你好，来一局;longtext:100;voice:2.5"};
    spec.extraArgs[1] = {"--voice-language", "0", "--chat", "wait:3;voice:1.5;phrase:7"};
    // Client 3 (chair 2, a man) speaks the dialect: his phrases sound unlike client 1's.
    spec.extraArgs[2] = {
        "--voice-language", "0", "--chat",
        "badvoice:http://127.0.0.1:9/elsewhere/x.wav;badvoice:" + store + "/missing.wav;wait:1;flood:12"};
    const auto runs = harness.play(spec);

    std::array<std::vector<std::string>, 4> j;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1) + ", see " + runs[i].eventsPath);
        ASSERT_EQ(runs[i].exitCode, 0);
        EXPECT_EQ(MatchSummary::parse(runs[i].summaryJson).outcome, "dissolved");
        j[i] = linesOf(runs[i].eventsPath);
    }

    const std::vector<std::string> mandarin = BQT_AppData::chatPhrases(1),
                                   dialect = BQT_AppData::chatPhrases(0);
    const std::string longText = repeated("中", 84);  // 100 typed, cut to the field's 254 bytes
    const auto voices = storedVoices(harness.web()->fileDir() + "/voice");
    EXPECT_EQ(voices.size(), 2u) << "one message of each speaker in the file store";

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1) + ", see " + runs[i].eventsPath);
        const auto& l = j[i];
        // Phrases are heard and read in each listener's own language (clients 2 and 3 speak the
        // dialect, 1 and 4 Mandarin), in the sender's gender.
        const bool ownMandarin = i == 0 || i == 3;
        const std::vector<std::string>& own = ownMandarin ? mandarin : dialect;
        const std::string pack = ownMandarin ? "res/BQT/SoundEffect_PUTONG/" : "res/BQT/SoundEffect_Varnel/";
        const std::string prefix = ownMandarin ? "PT_" : "VR_";
        // Client 1's phrase, emoji and texts, on every table including his own.
        EXPECT_EQ(count(l, "bubble chair 0 text " + own[2]), 1u);
        EXPECT_EQ(count(l, "sound playEffect " + pack + "man/" + prefix + "M_quyu_2.mp3"), 1u);
        EXPECT_EQ(count(l, "bubble chair 0 emoji emotion_012.png"), 1u);
        EXPECT_EQ(count(l, "bubble chair 0 text 你好，来一局"), 1u);
        EXPECT_EQ(count(l, "bubble chair 0 text " + longText), 1u);
        EXPECT_EQ(countPrefix(l, "bubble chair 0 text " + repeated("中", 85)), 0u);
        // Client 2's phrase, in her voice.
        EXPECT_EQ(count(l, "bubble chair 1 text " + own[6]), 1u);
        EXPECT_EQ(count(l, "sound playEffect " + pack + "woman/" + prefix + "W_quyu_6.mp3"), 1u);

        // Voice: each speaker hears his own message once from his file, the others fetch it from
        // the file store and play it with the speaker's horn shown.
        const std::vector<std::string> files = played(l);
        ASSERT_EQ(files.size(), 2u) << "his own message and the other speaker's";
        const bool speaker = i == 0 || i == 1;
        for (const std::string& f : files) {
            const std::string bytes = bytesOf(f);
            ASSERT_FALSE(bytes.empty()) << f;
            EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0) << f << " is a WAV file";
            EXPECT_EQ(voices.count(bytes), 1u) << f << " is a message of the store";
        }
        size_t fetched = 0;
        for (const std::string& f : files) fetched += f.find("/voice_cache/") != std::string::npos;
        EXPECT_EQ(fetched, speaker ? 1u : 2u);
        EXPECT_EQ(count(l, "horn chair 0"), i == 0 ? 0u : 1u);
        EXPECT_EQ(count(l, "horn chair 1"), i == 1 ? 0u : 1u);

        // Client 3's voice addresses: the one outside the store never arrives, the missing file is
        // fetched in vain and plays nothing; either way no horn of his shows.
        EXPECT_EQ(count(l, "horn chair 2"), 0u);
        std::ifstream log(runs[i].logPath);
        std::stringstream text;
        text << log.rdbuf();
        size_t refusals = 0;
        for (size_t at = text.str().find("voice: message 2 not fetched"); at != std::string::npos;
             at = text.str().find("voice: message 2 not fetched", at + 1))
            ++refusals;
        EXPECT_EQ(refusals, i == 2 ? 0u : 1u);
        // His burst: some phrases get through before the limit.
        EXPECT_GE(countPrefix(l, "bubble chair 2 text "), 1u);
    }
    // He alone is told to slow down, once, and plays on.
    EXPECT_EQ(count(j[2], std::string("alert \"") + kTooFast + "\" (null)"), 1u);
    for (int i : {0, 1, 3}) EXPECT_EQ(countPrefix(j[i], std::string("alert \"") + kTooFast), 0u);
}
