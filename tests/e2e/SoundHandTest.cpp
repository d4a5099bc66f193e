// A whole hand heard by four real clients against the real room server: every client mixes
// its sounds through SDL_mixer on SDL's dummy driver, two of them in Mandarin and two in the
// dialect, and journals each sound it asks for. Hand 1 must sound the way the table says: the
// table music, the deal, draws, every played tile spoken in the player's gender and the
// listener's language, a peng called by the claimer's voice, the win called by the winner's,
// and every file found and decoded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

// The walls of this seed give hand 1 a peng and a win.
constexpr uint64_t kWallSeed = 7;

int genderOfUser(uint32_t userId) {
    return (userId - MatchHarness::kFirstUser) % 2 ? 2 : 1;
}

// The folder of a voice pack: 1 Mandarin, 0 dialect.
std::string packDir(int language) {
    return language == 1 ? "res/BQT/SoundEffect_PUTONG/" : "res/BQT/SoundEffect_Varnel/";
}

// Where a voice line of this gender and language lives, with its file prefix.
std::string voicePrefix(int gender, int language) {
    const bool man = gender == 1;
    if (language == 1) return packDir(1) + (man ? "man/PT_M_" : "woman/PT_W_");
    return packDir(0) + (man ? "man/VR_M_" : "woman/VR_W_");
}

// The voice names a played tile may be called by.
std::vector<std::string> tileNames(int tile) {
    const int colour = tile >> 4, face = tile & 0x0F;
    static const char* const kStem[] = {"W_", "S_", "T_", "F_"};
    std::vector<std::string> names{kStem[colour] + std::to_string(face) + "_0"};
    if (colour == 3 && face == 6) names.push_back("F_6_1");
    return names;
}

struct Journal {
    std::vector<std::string> lines;             // the whole events file
    size_t handStart = 0, handEnd = 0;          // hand 1: from its deal sound to the next deal sound
    std::vector<std::string> sounds;            // "playEffect <file>" of hand 1, in order
    std::vector<std::string> allSounds;         // every sound line of the run
    std::vector<std::pair<int, int>> discards;  // hand 1: (chair, tile)
    std::vector<int> pengs;                     // hand 1: chairs that laid down a peng
    std::vector<int> gangs;                     // hand 1: chairs that laid down or completed a gang
    std::string audioLine;
};

std::vector<int> meldTiles(const std::string& line) {
    std::vector<int> out;
    std::istringstream in(line.substr(line.find('[') + 1));
    std::string t;
    while (in >> t && t != "]") out.push_back(std::stoi(t.substr(0, 2), nullptr, 16));
    return out;
}

Journal readJournal(const std::string& path) {
    Journal j;
    std::istringstream in(readWholeFile(path));
    for (std::string l; std::getline(in, l);) j.lines.push_back(l);
    const std::string deal = "sound playEffect res/BQT/SoundEffect_Common/GAME_START0.mp3";
    size_t deals = 0;
    j.handEnd = j.lines.size();
    for (size_t i = 0; i < j.lines.size(); ++i) {
        if (j.lines[i] != deal) continue;
        if (deals++ == 0)
            j.handStart = i;
        else {
            j.handEnd = i;
            break;
        }
    }
    std::map<int, size_t> meldSize;
    for (size_t i = 0; i < j.lines.size(); ++i) {
        const std::string& l = j.lines[i];
        if (l.rfind("sound ", 0) == 0) j.allSounds.push_back(l.substr(6));
        if (l.rfind("audio on the ", 0) == 0) j.audioLine = l;
        if (i < j.handStart || i >= j.handEnd) continue;
        if (l.rfind("sound ", 0) == 0) j.sounds.push_back(l.substr(6));
        int chair = -1, tile = 0;
        if (sscanf(l.c_str(), "chair %d discards %x", &chair, &tile) == 2)
            j.discards.push_back({chair, tile});
        // sscanf counts the chair of any "chair N ..." line, so the word is checked on its own.
        if (l.find(" melds [") != std::string::npos && sscanf(l.c_str(), "chair %d melds", &chair) == 1) {
            const std::vector<int> tiles = meldTiles(l);
            const size_t grown = tiles.size() - std::min(tiles.size(), meldSize[chair]);
            if (grown == 3 && tiles[tiles.size() - 1] == tiles[tiles.size() - 3]) j.pengs.push_back(chair);
            if (grown == 4 || grown == 1) j.gangs.push_back(chair);
            meldSize[chair] = tiles.size();
        }
    }
    return j;
}

size_t countOf(const std::vector<std::string>& sounds, const std::string& line) {
    size_t n = 0;
    for (const auto& s : sounds) n += s == line;
    return n;
}

size_t firstOf(const std::vector<std::string>& sounds, const std::string& prefix) {
    for (size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].rfind(prefix, 0) == 0) return i;
    return sounds.size();
}

}  // namespace

TEST(SoundHandTest, AHandSoundsAsTheTableAsksInEachListenersLanguage) {
    // Never the machine's speakers: the clients inherit this.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MatchHarness harness;
    std::string error;
    ASSERT_TRUE(harness.startServer(&error, kWallSeed)) << error;
    MatchSpec spec;
    spec.speed = 8;
    const int language[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
        spec.extraArgs[i] = {"--sound", "--voice-language", std::to_string(language[i])};
    // Hand 1 is all this test listens to: a dissolve in hand 2 ends the match there.
    spec.extraArgs[0].insert(spec.extraArgs[0].end(), {"--dissolve-in-hand", "2"});
    const auto runs = harness.play(spec);

    int pengsHeard = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1) + ", see " + runs[i].eventsPath);
        ASSERT_EQ(runs[i].exitCode, 0);
        const MatchSummary summary = MatchSummary::parse(runs[i].summaryJson);
        ASSERT_GE(summary.hands.size(), 1u);
        const SummaryHand& hand = summary.hands[0];
        ASSERT_NE(hand.winner, 0xFFFF) << "hand 1 of this seed has a winner";
        std::array<int, 4> gender{};
        for (int c = 0; c < 4; ++c) gender[c] = genderOfUser(summary.players[c].userId);

        const Journal j = readJournal(runs[i].eventsPath);
        ASSERT_FALSE(j.sounds.empty()) << "no deal sound in the journal";
        const std::string common = "playEffect res/BQT/SoundEffect_Common/";
        const std::string own = "playEffect " + packDir(language[i]);
        const std::string other = "playEffect " + packDir(1 - language[i]);

        // The table music before the deal, then the deal, a draw, the first spoken tile.
        const size_t music = firstOf(j.allSounds, "playMusic res/BQT/SoundEffect_Common/backmusic3.mp3");
        const size_t deal = firstOf(j.allSounds, common + "GAME_START0.mp3");
        EXPECT_LT(music, deal);
        EXPECT_EQ(firstOf(j.sounds, common + "GAME_START0.mp3"), 0u);
        const size_t draw = firstOf(j.sounds, common + "SEND_CARD0.mp3");
        const size_t spoken = firstOf(j.sounds, own);
        EXPECT_LT(draw, spoken) << "a tile is drawn before one is played";
        EXPECT_LT(spoken, j.sounds.size());

        // Every played tile is spoken in its player's gender and this client's language, and lands.
        ASSERT_GE(j.discards.size(), 4u);
        std::map<std::string, size_t> expected;
        for (const auto& [chair, tile] : j.discards) {
            const std::vector<std::string> names = tileNames(tile);
            size_t heard = 0;
            for (const auto& n : names)
                heard +=
                    countOf(j.sounds, "playEffect " + voicePrefix(gender[chair], language[i]) + n + ".mp3");
            const std::string key = std::to_string(gender[chair]) + names[0];
            EXPECT_GT(heard, expected[key]++)
                << "chair " << chair << " played " << std::hex << tile << " unheard";
        }
        EXPECT_GE(countOf(j.sounds, common + "OUT_CARD0.mp3"), j.discards.size())
            << "every played tile lands";
        EXPECT_GE(countOf(j.sounds, common + "SEND_CARD0.mp3") + j.pengs.size(), j.discards.size())
            << "every turn but a claim's starts with a draw";

        // A peng is called in the claimer's voice.
        for (int chair : j.pengs) {
            const std::string p = "playEffect " + voicePrefix(gender[chair], language[i]) + "peng_";
            EXPECT_LT(firstOf(j.sounds, p), j.sounds.size()) << "chair " << chair << "'s peng was silent";
        }
        pengsHeard += int(j.pengs.size());
        for (int chair : j.gangs) {
            const std::string g = "playEffect " + voicePrefix(gender[chair], language[i]) + "gang";
            EXPECT_LT(firstOf(j.sounds, g), j.sounds.size()) << "chair " << chair << "'s gang was silent";
        }

        // The win is called by every winner's voice.
        for (int c = 0; c < 4; ++c) {
            if (!hand.winKind[c]) continue;
            size_t calls = 0;
            for (const char* n :
                 {"anci", "mingci", "mingci_0", "mingci_1", "pici_0", "pici_1", "zimo_0", "zimo_1"})
                calls += countOf(j.sounds, "playEffect " + voicePrefix(gender[c], language[i]) + n + ".mp3");
            EXPECT_GE(calls, 1u) << "chair " << c << " won silently";
        }

        // Only this client's voice pack, every file found and mixed on the dummy driver.
        size_t effects = 0, musicStarts = 0;
        for (const auto& s : j.allSounds) {
            EXPECT_EQ(s.rfind(other, 0), std::string::npos) << s;
            EXPECT_EQ(s.find("(missing)"), std::string::npos) << s;
            effects += s.rfind("playEffect ", 0) == 0;
            musicStarts += s.rfind("playMusic ", 0) == 0;
        }
        char expectedAudio[160];
        snprintf(expectedAudio, sizeof expectedAudio,
                 "audio on the dummy driver: %zu music and %zu effects started, 0 undecodable, 0 dropped",
                 musicStarts, effects);
        EXPECT_EQ(j.audioLine, expectedAudio);
    }
    EXPECT_GE(pengsHeard, 4) << "this seed's hand 1 has a peng, heard by all four";
}
