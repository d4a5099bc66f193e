// The audio engine's levels on the virtual clock: music fades and ducking, as a backend is told
// them, and the record of what was asked.

#include <fstream>
#include <map>
#include <set>

#include "EngineFixture.h"
#include "engine/AudioEngine.h"

using namespace eng;

namespace {

// A backend that keeps the levels it was last told; one-shots play until finish() says so.
class LevelBackend : public AudioBackend {
  public:
    // Kept outside the backend, which is handed over to the engine, so that a test can still read
    // it and mark effects as finished.
    struct State {
        std::string music;
        bool musicOn = false;
        // Below any real level, so a volume that was never set cannot pass for silence.
        float musicVolume = -1;
        int musicStops = 0;
        std::map<int, float> effects;  // playing effect -> level
        std::set<int> finished;
    };
    explicit LevelBackend(State* s) : s_(s) {}
    void playMusic(const std::string& path, bool, float v) override {
        s_->music = path;
        s_->musicOn = true;
        s_->musicVolume = v;
    }
    void stopMusic() override {
        s_->musicOn = false;
        ++s_->musicStops;
    }
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float v) override { s_->musicVolume = v; }
    void playEffect(int id, const std::string&, bool, float v) override { s_->effects[id] = v; }
    void stopEffect(int id) override { s_->effects.erase(id); }
    void pauseEffect(int) override {}
    void resumeEffect(int) override {}
    void setEffectVolume(int id, float v) override {
        // Writing through the index would add an entry for an unknown id and make a stopped effect
        // look as if it were playing.
        if (s_->effects.count(id)) s_->effects[id] = v;
    }
    // A finished effect stays in the map until it is stopped, so both sets have to be asked.
    bool isEffectPlaying(int id) const override { return s_->effects.count(id) && !s_->finished.count(id); }

  private:
    State* s_;
};

}  // namespace

// Gives each test an engine with a recording backend and small files to play. The files hold a
// single byte, as the backend notes paths and levels and decodes nothing. Tests call the engine,
// advance the clock and compare what reached backend_.
class AudioEngineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* f : {"music.mp3", "other.mp3", "tile.mp3", "message.wav"})
            std::ofstream(dir_ + "/" + f) << "x";
        audio()->setBackend(std::make_unique<LevelBackend>(&backend_));
    }
    void TearDown() override {
        // The engine goes while backend_ still exists, because its backend writes through a
        // pointer to it.
        AudioEngine::destroyInstance();
        EngineTest::TearDown();
    }
    AudioEngine* audio() { return AudioEngine::getInstance(); }
    std::string file(const char* name) const { return dir_ + "/" + name; }
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& c : AudioEngine::getInstance()->calls()) out.push_back(c.op);
        return out;
    }

    LevelBackend::State backend_;
};

TEST_F(AudioEngineTest, MusicFadesInOnTheEngineClock) {
    audio()->setBackgroundMusicVolume(0.8f);
    audio()->playBackgroundMusic(file("music.mp3"), true, 2.0f);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.0f) << "a fading track starts silent";
    clock().advance(1.0);
    // Halfway through the 2 s fade: half of 0.8. The next advance goes to 2.5 s, past the end.
    EXPECT_NEAR(backend_.musicVolume, 0.4f, 0.02f);
    clock().advance(1.5);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.8f);
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("AudioEngine.levels", audio()))
        << "nothing ticks once the levels rest";
}

TEST_F(AudioEngineTest, FadeOutStopsTheMusicAtItsEnd) {
    audio()->playBackgroundMusic(file("music.mp3"));
    audio()->fadeOutBackgroundMusic(1.0f);
    // Half of the 1 s fade leaves the level near 0.5 with the music still playing. The stop comes
    // once the fade has run out, which the further 0.6 s makes sure of.
    clock().advance(0.5);
    EXPECT_NEAR(backend_.musicVolume, 0.5f, 0.03f);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(backend_.musicStops, 0);
    clock().advance(0.6);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(backend_.musicStops, 1);
    EXPECT_FLOAT_EQ(audio()->currentMusicFade(), 1.0f) << "the next track is not born faded";
}

TEST_F(AudioEngineTest, ANewTrackDuringAFadeOutIsNotStopped) {
    audio()->playBackgroundMusic(file("music.mp3"));
    audio()->fadeOutBackgroundMusic(1.0f);
    clock().advance(0.5);
    // Starts while the old fade has half a second to go. The 2 s that follow run well past that
    // point, so a stop left over from the fade would show up in musicStops.
    audio()->playBackgroundMusic(file("other.mp3"));
    clock().advance(2.0);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(backend_.musicOn);
    EXPECT_EQ(backend_.musicStops, 0);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 1.0f);
}

TEST_F(AudioEngineTest, DuckingLowersMusicAndEffectsButNotTheVoiceMessage) {
    audio()->playBackgroundMusic(file("music.mp3"));
    const int loop = audio()->playEffect(file("tile.mp3"), true);
    const int message = audio()->playEffect(file("message.wav"), false, SoundKind::VoiceMessage);
    // Ducks from 1.0 to 0.1 over 0.5 s. At 0.25 s half of the 0.9 drop is done, which gives 0.55.
    const int hold = audio()->beginDucking(0.1f, 0.5f);
    EXPECT_TRUE(audio()->isDucking());
    clock().advance(0.25);
    EXPECT_NEAR(backend_.musicVolume, 0.55f, 0.03f) << "halfway down";
    clock().advance(0.5);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.1f);
    EXPECT_FLOAT_EQ(backend_.effects[loop], 0.1f);
    EXPECT_FLOAT_EQ(backend_.effects[message], 1.0f);
    const int later = audio()->playEffect(file("tile.mp3"));
    EXPECT_FLOAT_EQ(backend_.effects[later], 0.1f) << "an effect started while ducked starts low";

    audio()->endDucking(hold, 0.5f);
    EXPECT_FALSE(audio()->isDucking());
    clock().advance(0.6);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(backend_.effects[loop], 1.0f);
    EXPECT_FLOAT_EQ(backend_.effects[message], 1.0f);
}

TEST_F(AudioEngineTest, NestedHoldsKeepTheLowestLevelUntilTheLastEnds) {
    audio()->playBackgroundMusic(file("music.mp3"));
    // With a fade of 0 seconds the level is expected at once, so this test never advances the
    // clock. Of the holds at 0.3 and 0.1 the lower one counts; when it ends, the level rises to
    // 0.3 and not to 1.0.
    const int a = audio()->beginDucking(0.3f, 0);
    const int b = audio()->beginDucking(0.1f, 0);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.1f);
    audio()->endDucking(b, 0);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.3f) << "the other hold still counts";
    audio()->endDucking(b, 0);  // again: nothing
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.3f);
    // An id that no hold here was given must leave the remaining hold in place.
    audio()->endDucking(12345, 0);
    EXPECT_TRUE(audio()->isDucking());
    audio()->endDucking(a, 0);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 1.0f);
}

TEST_F(AudioEngineTest, DuckingLeavesASwitchedOffVolumeOff) {
    audio()->playBackgroundMusic(file("music.mp3"));
    const int hold = audio()->beginDucking(0.1f, 0);
    // The volumes change while the hold is on. Going back to the level from before the hold would
    // bring the music up to 1.0, so the end of ducking has to respect the volume as it is now.
    audio()->setBackgroundMusicVolume(0.0f);  // music switched off meanwhile
    audio()->setEffectsVolume(0.0f);
    audio()->endDucking(hold, 0.2f);
    clock().advance(0.5);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 0.0f);
    const int id = audio()->playEffect(file("tile.mp3"));
    EXPECT_FLOAT_EQ(backend_.effects[id], 0.0f);
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
}

TEST_F(AudioEngineTest, OneShotsLeaveTheActiveListWhenTheBackendHasPlayedThem) {
    const int shot = audio()->playEffect(file("tile.mp3"));
    const int loop = audio()->playEffect(file("tile.mp3"), true);
    EXPECT_EQ(audio()->activeEffects(), (std::vector<int>{shot, loop}));
    // Plays the part of a backend that has reached the end of the sound. The engine is told
    // nothing; the shot is missing from the next activeEffects() because the backend no longer
    // reports it as playing.
    backend_.finished.insert(shot);
    EXPECT_EQ(audio()->activeEffects(), (std::vector<int>{loop}));
    audio()->stopAllEffects();
    EXPECT_TRUE(audio()->activeEffects().empty());
    EXPECT_TRUE(backend_.effects.empty());
}

TEST_F(AudioEngineTest, EveryCallIsRecordedAndHeardByTheListener) {
    std::vector<std::string> heard;
    audio()->setCallListener([&](const AudioEngine::Call& c) { heard.push_back(c.op + " " + c.file); });
    audio()->playBackgroundMusic(file("music.mp3"), true, 1.0f);
    // SetUp does not create this file. The call is still recorded and heard, but with found false,
    // and no effect reaches the backend.
    audio()->playEffect(file("missing.mp3"));
    const int hold = audio()->beginDucking();
    audio()->endDucking(hold);
    audio()->fadeOutBackgroundMusic(0.5f);
    EXPECT_EQ(ops(), (std::vector<std::string>{"playMusic", "playEffect", "beginDucking", "endDucking",
                                               "fadeOutMusic"}));
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[1], "playEffect " + file("missing.mp3"));
    const auto& calls = audio()->calls();
    EXPECT_FLOAT_EQ(calls[0].seconds, 1.0f);
    EXPECT_FALSE(calls[1].found);
    EXPECT_FLOAT_EQ(calls[2].volume, AudioEngine::kDuckLevel);
    EXPECT_TRUE(backend_.effects.empty()) << "a missing file plays nothing";
}

TEST_F(AudioEngineTest, WithoutADirectorLevelsArriveAtOnce) {
    // With the director gone there is no scheduler to move a fade along. The 3 s fade-in must
    // therefore land on full volume at once, and the 3 s fade-out must stop the music within the
    // call.
    driver_.reset();
    Director::destroyInstance();
    audio()->playBackgroundMusic(file("music.mp3"), true, 3.0f);
    EXPECT_FLOAT_EQ(backend_.musicVolume, 1.0f);
    audio()->fadeOutBackgroundMusic(3.0f);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(backend_.musicStops, 1);
    // The fixture's own director for tear-down.
    driver_ = std::make_unique<FrameDriver>();
}
