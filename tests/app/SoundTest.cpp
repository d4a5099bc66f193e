/*
 * Checks which sound file is chosen for an id and when it is really played. The fixture replaces
 * the application's settings with FixedSettings and can pin the random draw, so language, gender
 * and variant are fixed by the test. File choice is checked on the returned names; playing is
 * checked on the audio engine's log of calls, which callsOf filters by operation. That log grows
 * during a test, so the expected counts are running totals unless clearCalls() comes first. The
 * tests of the account screen's manager work on the switches stored in UserDefault instead of
 * FixedSettings.
 */
#include <set>

#include "AppFixture.h"
#include "app/sound/PlaySound.h"

namespace {

// Settings held in plain fields that a test may change between calls. It starts with site 1
// (Mandarin), effects on and -1 as the music id, and setCurrentMusicId writes to the field, so a
// test can read back what the player stored.
class FixedSettings : public BQT_SoundSettings {
  public:
    int site = 1;
    bool closeEffect = false;
    int music = -1;
    int getSiteID() const override { return site; }
    bool isCloseEffect() const override { return closeEffect; }
    int getCurrentMusicId() const override { return music; }
    void setCurrentMusicId(int id) override { music = id; }
};

// Returns copies in the order of the calls. A result is a snapshot: after further playing a test
// has to call this again to see the new entries.
std::vector<eng::AudioEngine::Call> callsOf(const std::string& op) {
    std::vector<eng::AudioEngine::Call> out;
    for (const auto& c : eng::AudioEngine::getInstance()->calls())
        if (c.op == op) out.push_back(c);
    return out;
}

}  // namespace

// The settings are a member, so the installed pointer stays valid through the test body, and each
// test starts with fresh defaults because GoogleTest builds a new fixture object for it.
class SoundTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        BQT_SoundSettings::install(&settings_);
    }
    // The draw behind every random variant returns `value`.
    void drawAlways(unsigned value) {
        // The modulo keeps the draw below n whatever the caller asks for: a value of 2 gives 2
        // among three variants but 0 among two.
        setSoundRandom([value](unsigned n) { return value % n; });
    }
    FixedSettings settings_;
};

// Site 1 reads the PUTONG folder and site 0 the Varnel folder; gender 1 is the man, while 2 and 0
// both give the woman. The draw matters only where the pack has variants: id 15 with draw 1 is
// W_gang_1 in the dialect but plain W_gang in Mandarin. Ids without a sound (36, 68) and an
// unknown site (2) give an empty name.
TEST_F(SoundTest, VoiceFilesByLanguageGenderAndDraw) {
    const struct {
        int id, site, gender;
        unsigned draw;
        const char* file;
    } cases[] = {
        {31, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_quyu_4.mp3"},
        {31, 1, 2, 0, "res/BQT/SoundEffect_PUTONG/woman/PT_W_quyu_4.mp3"},
        {31, 0, 1, 0, "res/BQT/SoundEffect_Varnel/man/VR_M_quyu_4.mp3"},
        {31, 0, 0, 0, "res/BQT/SoundEffect_Varnel/woman/VR_W_quyu_4.mp3"},
        {15, 1, 2, 1, "res/BQT/SoundEffect_PUTONG/woman/PT_W_gang.mp3"},
        {15, 0, 2, 1, "res/BQT/SoundEffect_Varnel/woman/VR_W_gang_1.mp3"},
        {14, 1, 2, 2, "res/BQT/SoundEffect_PUTONG/woman/PT_W_peng_2.mp3"},
        {11, 1, 1, 1, "res/BQT/SoundEffect_PUTONG/man/PT_M_mingci_1.mp3"},
        {11, 0, 1, 1, "res/BQT/SoundEffect_Varnel/man/VR_M_mingci.mp3"},
        {10, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_anci.mp3"},
        {27, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_quyu_0.mp3"},
        {50, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_S_1_0.mp3"},
        {66, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_S_9_0.mp3"},
        {69, 0, 2, 0, "res/BQT/SoundEffect_Varnel/woman/VR_W_T_1_0.mp3"},
        {103, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_W_9_0.mp3"},
        {105, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_F_1_0.mp3"},
        {111, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_F_7_0.mp3"},
        {110, 1, 1, 1, "res/BQT/SoundEffect_PUTONG/man/PT_M_F_6_1.mp3"},
        {110, 1, 1, 0, "res/BQT/SoundEffect_PUTONG/man/PT_M_F_6_0.mp3"},
        {110, 0, 1, 1, "res/BQT/SoundEffect_Varnel/man/VR_M_F_6_0.mp3"},
        {68, 1, 1, 0, ""},
        {36, 1, 1, 0, ""},
        {31, 2, 1, 0, ""},
    };
    for (const auto& c : cases) {
        settings_.site = c.site;
        drawAlways(c.draw);
        EXPECT_EQ(getGameSoundFile(c.id, c.gender), c.file) << "id " << c.id << " site " << c.site;
    }
}

// No draw is pinned here. Fifty tries per id check that a name never falls outside its set, not
// that each variant turns up. The last argument false selects the dialect's names, hence gang_0
// and gang_1.
TEST_F(SoundTest, RandomVariantsStayWithinTheirNames) {
    const struct {
        int id;
        std::set<std::string> names;
    } cases[] = {{12, {"W_pici_0", "W_pici_1"}},
                 {13, {"W_zimo_0", "W_zimo_1"}},
                 {14, {"W_peng_0", "W_peng_1", "W_peng_2"}},
                 {15, {"W_gang_0", "W_gang_1"}},
                 {17, {"W_kaiju_0", "W_kaiju_1"}}};
    for (const auto& c : cases) {
        for (int i = 0; i < 50; ++i) {
            const std::string name = getGameSoundName(c.id, 2, false);
            EXPECT_EQ(c.names.count(name), 1u) << name;
        }
    }
}

// The second argument tells voice lines (false) from the common music and effects (true). The
// language comes from the settings, here site 1, and the gender from the last argument.
TEST_F(SoundTest, PlayingAVoiceLineAsksTheEffectPlayer) {
    PlaySoundById(31, false, 1);
    const auto effects = callsOf("playEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].file, "res/BQT/SoundEffect_PUTONG/man/PT_M_quyu_4.mp3");
    EXPECT_FALSE(effects[0].loop);
    EXPECT_TRUE(effects[0].found) << "the Mandarin pack ships the line";
}

// The repeated id is dropped, while another id starts at once without a stop in between. Starting
// music leaves the id in two places, the manager and the settings, and both are checked. The file
// number is one above the id: 2 plays backmusic3, 1 plays backmusic2.
TEST_F(SoundTest, TheSameMusicTwiceStartsOnce) {
    PlaySoundById(2, true, 1);
    PlaySoundById(2, true, 1);
    auto music = callsOf("playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].file, "res/BQT/SoundEffect_Common/backmusic3.mp3");
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(AudioEngineManager::getInstance()->getBackgroundMusicId(), 2);
    EXPECT_EQ(settings_.music, 2);
    PlaySoundById(1, true, 1);
    music = callsOf("playMusic");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[1].file, "res/BQT/SoundEffect_Common/backmusic2.mp3");
}

TEST_F(SoundTest, TheCurrentIdAloneDoesNotBlockMusicNobodyStarted) {
    settings_.music = 2;  // the application data remembers it, the manager does not
    // Unlike the repeat in the test above, only one of the two records holds id 2, so the music
    // has to start.
    PlaySoundById(2, true, 1);
    EXPECT_EQ(callsOf("playMusic").size(), 1u);
}

TEST_F(SoundTest, CommonEffectsPlayOnceFromTheCommonFolder) {
    const struct {
        int id;
        const char* file;
    } cases[] = {{3, "DWAR_SICE0"}, {4, "GAME_END0"},   {5, "GAME_LOSS0"},
                 {6, "GAME_LOST0"}, {7, "GAME_START0"}, {8, "GAME_WARN0"},
                 {9, "GAME_WIN0"},  {20, "OUT_CARD0"},  {21, "SEND_CARD0"}};
    for (const auto& c : cases) {
        // Empties the log so that the single call expected below belongs to this id alone.
        eng::AudioEngine::getInstance()->clearCalls();
        PlaySoundById(c.id, true, 1);
        const auto effects = callsOf("playEffect");
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].file, std::string("res/BQT/SoundEffect_Common/") + c.file + ".mp3");
        EXPECT_FALSE(effects[0].loop);
    }
}

// Valid button ids run from 1 to 8, so of the four calls 0 and 9 on either side play nothing and
// two remain. With effects closed the total stays at two. The names have no folder, as the search
// paths find them.
TEST_F(SoundTest, ButtonSoundsFollowTheEffectsSwitch) {
    playButtonEffect(1);
    playButtonEffect(8);
    playButtonEffect(0);
    playButtonEffect(9);
    auto effects = callsOf("playEffect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].file, "Button_Click.mp3");
    EXPECT_EQ(effects[1].file, "Button_People.mp3");
    settings_.closeEffect = true;
    playButtonEffect(1);
    EXPECT_EQ(callsOf("playEffect").size(), 2u);
}

// With nothing installed, get() answers from UserDefault. The values are read at the time of the
// call, so a choice stored later takes effect without installing anything again.
TEST_F(SoundTest, StoredSettingsAnswerUntilTheApplicationDataInstallsItself) {
    BQT_SoundSettings::install(nullptr);
    EXPECT_EQ(BQT_SoundSettings::get()->getSiteID(), 1) << "Mandarin without a stored choice";
    eng::UserDefault::getInstance()->setIntegerForKey("SiteID", 0);
    eng::UserDefault::getInstance()->setBoolForKey("CloseEffect", true);
    EXPECT_EQ(BQT_SoundSettings::get()->getSiteID(), 0);
    EXPECT_TRUE(BQT_SoundSettings::get()->isCloseEffect());
}

// The high hex digit is the suit and the low one the rank. In the suits 0 to 2 the ids go up by
// two per rank, so 0x09 is 87 + 2 * 8 = 103; from 0x31 they go up by one, so 0x36 is 105 + 5 =
// 110. A byte that is no tile gives -1.
TEST_F(SoundTest, TileVoiceIds) {
    const struct {
        uint8_t card;
        int id;
    } cases[] = {{0x01, 87},  {0x09, 103}, {0x11, 50},  {0x19, 66}, {0x21, 69}, {0x29, 85},
                 {0x31, 105}, {0x36, 110}, {0x37, 111}, {0x00, -1}, {0x38, -1}, {0x41, -1}};
    for (const auto& c : cases) EXPECT_EQ(getCardSoundId(c.card), c.id) << int(c.card);
}

TEST_F(SoundTest, AccountScreenAudioStoresItsSwitchesOnFirstStart) {
    // The manager has to be created first, since that is what writes the switches. UserDefault is
    // then dropped and opened anew, so the checks read what was stored and not what the old object
    // held.
    LB_AudioManager* a = LB_AudioManager::getInstance();
    eng::UserDefault::destroyInstance();
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    for (const char* key : {"IS_FIRST_START", "LB_MUSIC", "LB_EFFECT", "LB_EFFECT_CLICK_BTN"})
        EXPECT_TRUE(ud->getBoolForKey(key)) << key;
    EXPECT_TRUE(a->isOpenBackMusic());
}

TEST_F(SoundTest, AccountScreenMusicAndEffects) {
    LB_AudioManager* a = LB_AudioManager::getInstance();
    a->playBackMusic();
    auto music = callsOf("playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].file, "LB_BGMusic.mp3");
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(callsOf("setMusicVolume").size(), 1u);

    // The unknown id 99 is ignored, so the three calls leave two effects.
    a->playGameEffect(LB_AudioManager::kClickButton);
    a->playGameEffect(LB_AudioManager::kGoldDown, true);
    a->playGameEffect(99);
    auto effects = callsOf("playEffect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].file, "click_btn.mp3");
    EXPECT_EQ(effects[1].file, "LB_GoldDown.mp3");

    // This switch covers the click sound only: the click is dropped, kOpenAnima still plays, and
    // the total goes from two to three.
    a->setIsPLayClickBtnEffect(false);
    a->playGameEffect(LB_AudioManager::kClickButton);
    a->playGameEffect(LB_AudioManager::kOpenAnima);
    EXPECT_EQ(callsOf("playEffect").size(), 3u);

    // The general switch silences the other effects too, so the total stays at three.
    a->setIsOpenEffect(false);
    EXPECT_FALSE(a->isOpenButtonEffect());
    a->playGameEffect(LB_AudioManager::kCloseAnima);
    EXPECT_EQ(callsOf("playEffect").size(), 3u);

    a->setIsOpenBackMusic(false, 1);
    a->playBackMusic();
    EXPECT_EQ(callsOf("playMusic").size(), 1u);
    // Switching the music on starts it by itself; no playBackMusic() is needed for the second
    // call.
    a->setIsOpenBackMusic(true, 2);
    EXPECT_EQ(callsOf("playMusic").size(), 2u);
    EXPECT_EQ(callsOf("setMusicVolume").size(), 1u) << "which 2 leaves the volumes alone";
}

// The switches must be stored before the first getInstance(), because the manager acts on them
// when it is created. IS_FIRST_START is true once a first start has happened, so the two false
// values are kept and not replaced by the defaults.
TEST_F(SoundTest, AManagerCreatedWithTheSwitchesOffStopsTheSound) {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    ud->setBoolForKey("IS_FIRST_START", true);
    ud->setBoolForKey("LB_MUSIC", false);
    ud->setBoolForKey("LB_EFFECT", false);
    LB_AudioManager::getInstance();
    EXPECT_EQ(callsOf("stopMusic").size(), 1u);
    EXPECT_EQ(callsOf("stopAllEffects").size(), 1u);
}
