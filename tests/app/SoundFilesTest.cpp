// The shipped sound set against the sound tables: every file the client can ask for is there,
// found where the client looks, nothing else is shipped, and each one decodes (through the
// mixer, on SDL's dummy driver) to a sound that is not silent and has a sensible length.

#include <filesystem>
#include <map>
#include <set>

#include "AppFixture.h"
#include "app/sound/PlaySound.h"
#include "app/sound/SoundCatalogue.h"
#include "app/startup/AppDelegate.h"
#include "engine/audio/SdlAudioBackend.h"

namespace fs = std::filesystem;

namespace {

// Limits for one kind of sound. Both ends count as inside, because the length test compares with
// GE and LE.
struct Range {
    double shortest, longest;  // seconds
};

// Picks the limits by use, not by file. Both music uses share one case, and a use without a case
// of its own, such as Button, gets the shortest limits, 0.05 to 1.5 seconds.
Range rangeOf(SoundUse use) {
    switch (use) {
        case SoundUse::Music:
        case SoundUse::AccountMusic:
            return {5.0, 60.0};
        case SoundUse::Voice:
            return {0.2, 5.0};
        case SoundUse::Effect:
            return {0.1, 3.0};
        default:
            return {0.05, 1.5};
    }
}

// Being a set, the result holds a path once even if several catalogue entries name it, and lookups
// by relative path stay simple for the tests below.
std::set<std::string> shippedPaths(const std::vector<CataloguedSound>& all) {
    std::set<std::string> out;
    for (const auto& s : all) out.insert(s.shipped);
    return out;
}

}  // namespace

class SoundFilesTest : public AppTest {
  protected:
    // The search paths go in after the base fixture is set up. fullPathForFilename resolves
    // against them, so the tests see the same folders as the client.
    void SetUp() override {
        AppTest::SetUp();
        eng::FileUtils::getInstance()->setSearchPaths(AppDelegate::resourceSearchPaths());
    }
};

TEST_F(SoundFilesTest, TheCatalogueCoversBothPacksBothGendersAndEveryVariant) {
    const auto all = soundCatalogue();
    std::map<std::string, int> voices;  // folder -> lines
    int music = 0, effects = 0, buttons = 0, account = 0;
    for (const auto& s : all) {
        switch (s.use) {
            case SoundUse::Voice:
                // Voice lines are counted per folder, so a line missing for one gender shows up in
                // that folder's count instead of vanishing in a total.
                ++voices[fs::path(s.shipped).parent_path().string()];
                break;
            case SoundUse::Music:
                ++music;
                break;
            case SoundUse::Effect:
                ++effects;
                break;
            case SoundUse::Button:
                ++buttons;
                break;
            default:
                // Takes each use without a case above, so a new kind of sound would raise this
                // count and fail the check for 5.
                ++account;
        }
    }
    // Mandarin: the variant names (mingci_0/1, gang, F_6_1); dialect: mingci, gang_0/1.
    EXPECT_EQ(voices["res/BQT/SoundEffect_PUTONG/man"], 60);
    EXPECT_EQ(voices["res/BQT/SoundEffect_PUTONG/woman"], 60);
    // One fewer than Mandarin: the dialect has one mingci where Mandarin has two and no F_6_1, but
    // two gang lines where Mandarin has one, so 60 - 2 + 1 = 59.
    EXPECT_EQ(voices["res/BQT/SoundEffect_Varnel/man"], 59);
    EXPECT_EQ(voices["res/BQT/SoundEffect_Varnel/woman"], 59);
    EXPECT_EQ(music, 3);
    EXPECT_EQ(effects, 9);
    EXPECT_EQ(buttons, 8);
    EXPECT_EQ(account, 5);

    const std::set<std::string> paths = shippedPaths(all);
    for (const char* p :
         {"res/BQT/SoundEffect_PUTONG/woman/PT_W_peng_2.mp3",
          "res/BQT/SoundEffect_PUTONG/man/PT_M_quyu_4.mp3", "res/BQT/SoundEffect_PUTONG/man/PT_M_F_6_1.mp3",
          "res/BQT/SoundEffect_Varnel/woman/VR_W_gang_1.mp3",
          "res/BQT/SoundEffect_Varnel/man/VR_M_mingci.mp3", "res/BQT/SoundEffect_Common/backmusic1.mp3",
          "res/Button_People.mp3", "res/LB_BGMusic.mp3", "res/click_btn.mp3"})
        EXPECT_TRUE(paths.count(p)) << p;
    // Names that exist in the other pack's scheme only. They catch a catalogue that mixes up the
    // variants while its counts still add up.
    for (const char* p :
         {"res/BQT/SoundEffect_Varnel/man/VR_M_F_6_1.mp3", "res/BQT/SoundEffect_PUTONG/woman/PT_W_gang_0.mp3",
          "res/BQT/SoundEffect_PUTONG/man/PT_M_mingci.mp3",
          "res/BQT/SoundEffect_Varnel/man/VR_M_mingci_0.mp3"})
        EXPECT_FALSE(paths.count(p)) << p << " is never asked for";
}

TEST_F(SoundFilesTest, WorkingOutTheCatalogueLeavesTheRandomDrawAlone) {
    // This draw picks the last variant: for the three peng names n is 3, so it gives 2 and
    // W_peng_2. Had soundCatalogue() left a draw of its own installed, the name could differ.
    setSoundRandom([](unsigned n) { return n - 1; });
    soundCatalogue();
    EXPECT_EQ(getGameSoundName(14, 2, true), "W_peng_2");
}

TEST_F(SoundFilesTest, EveryNamedFileIsShippedWhereTheClientFindsItAndNothingElse) {
    const auto all = soundCatalogue();
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    for (const auto& s : all) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(sourceDir_) / s.shipped)) << s.shipped << " is missing";
        // Compares the full path, so a file of the same name in an earlier search folder fails
        // too.
        EXPECT_EQ(fu->fullPathForFilename(s.file), sourceDir_ + "/" + s.shipped)
            << s.file << " resolves elsewhere";
    }
    const std::set<std::string> wanted = shippedPaths(all);
    std::vector<std::string> extra;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(sourceDir_) / "res")) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".mp3" && ext != ".wav" && ext != ".ogg")) continue;
        // Made relative to the source folder so that it has the "res/..." form of the catalogue
        // paths.
        const std::string rel = fs::relative(e.path(), sourceDir_).string();
        if (!wanted.count(rel)) extra.push_back(rel);
    }
    // front() is safe on this line because the message is built only when the check fails, and
    // then the list has an entry.
    EXPECT_TRUE(extra.empty()) << extra.size() << " sound files no table names, first " << extra.front();
}

TEST_F(SoundFilesTest, EveryShippedFileDecodesToASoundOfASensibleLength) {
    // Must be set before the mixer opens, since SDL picks its driver at that point.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = eng::SdlAudioBackend::open();
    ASSERT_TRUE(mixer);
    uintmax_t bytes = 0;
    for (const auto& s : soundCatalogue()) {
        const std::string path = sourceDir_ + "/" + s.shipped;
        std::error_code ec;
        // With an error_code a missing file does not throw here; the decode check below then
        // reports it by name.
        bytes += fs::file_size(path, ec);
        auto pcm = mixer->decode(path);
        ASSERT_TRUE(pcm) << s.shipped << " does not decode";
        const Range r = rangeOf(s.use);
        EXPECT_GE(pcm->seconds(), r.shortest) << s.shipped;
        EXPECT_LE(pcm->seconds(), r.longest) << s.shipped;
        // Peak and RMS are both needed: a lone click in an otherwise empty file passes the peak
        // check but has a low RMS.
        EXPECT_GT(pcm->peak(), 0.2) << s.shipped << " is (nearly) silent";
        EXPECT_GT(pcm->rms(), 0.02) << s.shipped << " is (nearly) silent";
    }
    // Recorded before the limit of 3 MiB (3145728 bytes) is checked, so the report has the size on
    // failure as well.
    RecordProperty("sound_set_bytes", std::to_string(bytes));
    EXPECT_LT(bytes, 3u << 20) << "the sound set stays small";
}
