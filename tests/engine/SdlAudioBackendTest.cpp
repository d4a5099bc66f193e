// The SDL_mixer backend on SDL's dummy driver: what it decodes, what it plays, its levels, and
// the way it is driven through the audio engine. The dummy driver consumes the mix at the
// device's pace, so a one-shot really ends; those waits are bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"

using namespace eng;

namespace {

// Writes the low byte first, as WAV requires, whatever the byte order of the machine.
void put16(std::ofstream& f, uint16_t v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    f.write(b, 2);
}
// Low half first, which together with put16 gives four little-endian bytes.
void put32(std::ofstream& f, uint32_t v) {
    put16(f, uint16_t(v & 0xFFFF));
    put16(f, uint16_t(v >> 16));
}

// A mono 16-bit WAV of a sine at `amplitude` of full scale.
void writeSine(const std::string& path, double seconds, double amplitude, int rate = 22050) {
    // Number of samples: 2.0 s at 22050 Hz gives 44100, which is 88200 bytes of data.
    const uint32_t n = uint32_t(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    f.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of header plus the samples, so 88236
    // for the two-second file.
    put32(f, 36 + n * 2);
    f.write("WAVEfmt ", 8);
    // Length of the format block, whose fields follow in fixed order: PCM, one channel, sample
    // rate, bytes per second, bytes per frame, bits per sample.
    put32(f, 16);
    put16(f, 1);
    put16(f, 1);
    put32(f, uint32_t(rate));
    put32(f, uint32_t(rate * 2));
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, n * 2);
    // A negative sample goes through int16_t to uint16_t, which keeps its two's complement bits.
    // The tone is 440 Hz.
    for (uint32_t i = 0; i < n; ++i)
        put16(f, uint16_t(int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / rate)))));
}

// Polls in real time, since the sound device runs by the real clock and not by a virtual one. The
// condition is tested once more after the deadline, so a late wake-up from the last sleep does not
// turn a success into a failure.
bool within(double realSeconds, const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

}  // namespace

class SdlAudioBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Never the machine's speakers in a test.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char tmpl[] = "/tmp/mj-sdlaudio-XXXXXX";
        dir_ = mkdtemp(tmpl);
        writeSine(path("short.wav"), 0.1, 0.5);
        writeSine(path("long.wav"), 2.0, 0.25);
        // Plain text under an mp3 name, for the tests of files that cannot be decoded.
        std::ofstream(path("broken.mp3")) << "not a sound at all";
    }
    void TearDown() override {
        // Only one mixer can be open per process, so an audio engine left over from a test that
        // stopped early could keep the next test from opening its own.
        AudioEngine::destroyInstance();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    // Path of a file in the source tree. When MJ_SOURCE_DIR is not set, it is taken relative to
    // the current directory, so the tests must then be started from the source root.
    static std::string shipped(const char* rel) {
        const char* src = std::getenv("MJ_SOURCE_DIR");
        return std::string(src ? src : ".") + "/" + rel;
    }

    std::string dir_;
};

TEST_F(SdlAudioBackendTest, OpensOnTheDummyDriverOncePerProcess) {
    auto a = SdlAudioBackend::open();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->driver(), "dummy");
    EXPECT_FALSE(SdlAudioBackend::open()) << "one mixer per process";
    a.reset();
    auto b = SdlAudioBackend::open();
    EXPECT_TRUE(b) << "open again after closing";
}

TEST_F(SdlAudioBackendTest, DecodesWavAndMp3ToTheMixerFormat) {
    auto a = SdlAudioBackend::open();
    ASSERT_TRUE(a);
    auto wav = a->decode(path("long.wav"));
    ASSERT_TRUE(wav);
    // The file was written as mono at 22050 Hz; decoding converts it to the mixer's 44100 Hz
    // stereo without changing its length or level.
    EXPECT_EQ(wav->rate, 44100);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_NEAR(wav->seconds(), 2.0, 0.01);
    EXPECT_NEAR(wav->peak(), 0.25, 0.02);
    // The rms of a sine is its peak divided by the square root of 2, here about 0.177.
    EXPECT_NEAR(wav->rms(), 0.25 / std::sqrt(2.0), 0.02);
    auto mp3 = a->decode(shipped("res/BQT/SoundEffect_Common/OUT_CARD0.mp3"));
    ASSERT_TRUE(mp3) << "the shipped mp3s decode";
    EXPECT_GT(mp3->seconds(), 0.05);
    EXPECT_GT(mp3->peak(), 0.1);
    // A damaged file and an absent one both give an empty result.
    EXPECT_FALSE(a->decode(path("broken.mp3")));
    EXPECT_FALSE(a->decode(path("absent.wav")));
}

TEST_F(SdlAudioBackendTest, AOneShotPlaysToItsEndAndALoopDoesNot) {
    auto a = SdlAudioBackend::open();
    ASSERT_TRUE(a);
    // The same short file is played once and as a loop, so the loop still playing after the
    // one-shot has ended can only be due to the loop flag.
    a->playEffect(1, path("short.wav"), false, 1.0f);
    a->playEffect(2, path("short.wav"), true, 1.0f);
    EXPECT_TRUE(a->isEffectPlaying(1));
    EXPECT_TRUE(within(3.0, [&] { return !a->isEffectPlaying(1); })) << "a 0.1 s sound ends";
    EXPECT_TRUE(a->isEffectPlaying(2));
    a->stopEffect(2);
    EXPECT_FALSE(a->isEffectPlaying(2));
    EXPECT_EQ(a->stats().effectsStarted, 2);
    EXPECT_EQ(a->stats().undecodable, 0);
}

TEST_F(SdlAudioBackendTest, VolumesReachTheMixer) {
    auto a = SdlAudioBackend::open();
    ASSERT_TRUE(a);
    a->playMusic(shipped("res/BQT/SoundEffect_Common/backmusic3.mp3"), true, 0.5f);
    EXPECT_TRUE(a->isMusicPlaying());
    // Levels from 0 to 1 map to the mixer's 0 to 128, so 0.5 becomes 64 and 0.25 becomes 32.
    EXPECT_EQ(a->musicVolumeNow(), 64);
    a->setMusicVolume(0.25f);
    EXPECT_EQ(a->musicVolumeNow(), 32);
    a->pauseMusic();
    // Paused music counts as not playing.
    EXPECT_FALSE(a->isMusicPlaying());
    a->resumeMusic();
    EXPECT_TRUE(a->isMusicPlaying());
    a->playEffect(7, path("long.wav"), false, 0.1f);
    // 0.1 * 128 is 12.8, which is rounded to 13 and not cut to 12.
    EXPECT_EQ(a->effectVolumeNow(7), 13);
    a->setEffectVolume(7, 1.0f);
    EXPECT_EQ(a->effectVolumeNow(7), 128);
    a->stopMusic();
    EXPECT_FALSE(a->isMusicPlaying());
    // Pausing, resuming and changing the volume do not count as another start.
    EXPECT_EQ(a->stats().musicStarted, 1);
}

TEST_F(SdlAudioBackendTest, AnUndecodableFilePlaysNothingAndIsCounted) {
    auto a = SdlAudioBackend::open();
    ASSERT_TRUE(a);
    a->playEffect(1, path("broken.mp3"), false, 1.0f);
    a->playEffect(2, path("broken.mp3"), false, 1.0f);
    a->playMusic(path("broken.mp3"), true, 1.0f);
    EXPECT_FALSE(a->isEffectPlaying(1));
    EXPECT_FALSE(a->isMusicPlaying());
    // Two effects and one music call: each attempt is counted, even though the file is the same.
    EXPECT_EQ(a->stats().undecodable, 3);
    EXPECT_EQ(a->stats().effectsStarted, 0);
}

TEST_F(SdlAudioBackendTest, ChannelsGrowUpToTheirLimit) {
    auto a = SdlAudioBackend::open();
    ASSERT_TRUE(a);
    // The sounds loop, so no channel comes free by itself. Ids 1 to 64 get one each, and 65 to 70
    // are dropped.
    for (int id = 1; id <= 70; ++id) a->playEffect(id, path("long.wav"), true, 1.0f);
    EXPECT_EQ(a->stats().effectsStarted, 64);
    EXPECT_EQ(a->stats().dropped, 6);
    EXPECT_TRUE(a->isEffectPlaying(1));
    EXPECT_FALSE(a->isEffectPlaying(70));
    a->stopEffect(1);
    a->playEffect(71, path("long.wav"), true, 1.0f);
    EXPECT_TRUE(a->isEffectPlaying(71)) << "a freed channel is used again";
    // Sound 71 may well be on the channel that 1 had, but the question goes by sound id, so 1
    // still reads as stopped.
    EXPECT_FALSE(a->isEffectPlaying(1));
}

TEST_F(SdlAudioBackendTest, TheAudioEngineDucksThroughTheMixer) {
    SdlAudioBackend* a = enableAudioPlayback(true);
    ASSERT_TRUE(a);
    EXPECT_EQ(AudioEngine::getInstance()->backend(), a);
    AudioEngine* audio = AudioEngine::getInstance();
    const int tile = audio->playEffect(path("long.wav"), true);
    const int message = audio->playEffect(path("long.wav"), true, SoundKind::VoiceMessage);
    audio->playBackgroundMusic(shipped("res/BQT/SoundEffect_Common/backmusic3.mp3"));
    // Ducks to a tenth. With 0 as the second argument the new levels are in force at once, so they
    // can be read on the next line: the ordinary effect and the music drop to 13, the voice
    // message stays at 128.
    const int hold = audio->beginDucking(0.1f, 0);
    EXPECT_EQ(a->effectVolumeNow(tile), 13);
    EXPECT_EQ(a->effectVolumeNow(message), 128);
    EXPECT_EQ(a->musicVolumeNow(), 13);
    // The value returned by beginDucking names the hold to release; the levels then go back to the
    // full 128.
    audio->endDucking(hold, 0);
    EXPECT_EQ(a->effectVolumeNow(tile), 128);
    EXPECT_EQ(a->musicVolumeNow(), 128);
    audio->stopEffect(tile);
    EXPECT_FALSE(a->isEffectPlaying(tile));
    // Switching playback off returns no backend.
    EXPECT_FALSE(enableAudioPlayback(false));
}
