/*
 * Checks the WAV encoder and duration reader, the tone recorder and the file name filter on their
 * own, without the kit or its fixture. The damaged WAV files are made from a good one by cutting
 * it or changing bytes.
 */
#include <gtest/gtest.h>

#include "voice/VoiceFileStore.h"
#include "voice/VoiceRecorder.h"
#include "voice/WavFile.h"

TEST(VoiceFileTest, WavHeaderAndDuration) {
    const std::vector<int16_t> samples(8000, 100);
    const auto bytes = YVSDK::encodeWav(samples, 8000);
    // 44 header bytes plus 8000 samples of 2 bytes each.
    ASSERT_EQ(bytes.size(), 44u + 16000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[22], 1) << "mono";
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 8000);
    EXPECT_EQ(bytes[44], 100);
    EXPECT_DOUBLE_EQ(YVSDK::wavDuration(bytes).value(), 1.0);
}

TEST(VoiceFileTest, DurationOfDamagedOrForeignFiles) {
    auto bytes = YVSDK::encodeWav(std::vector<int16_t>(4000, 0), 8000);
    auto cut = bytes;
    cut.resize(44 + 2000);
    // 2000 bytes are left, so 1000 samples at 8000 a second: 0.125 s.
    EXPECT_NEAR(YVSDK::wavDuration(cut).value(), 0.125, 1e-9) << "a cut file plays what it holds";
    EXPECT_FALSE(YVSDK::wavDuration({'#', '!', 'A', 'M', 'R'}).has_value());
    EXPECT_FALSE(YVSDK::wavDuration({}).has_value());
    auto huge = bytes;
    huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;  // fmt chunk claims 2 GB
    EXPECT_FALSE(YVSDK::wavDuration(huge).has_value());
    auto noFmt = bytes;
    // Byte 12 begins the chunk name "fmt ", so that chunk is no longer found.
    noFmt[12] = 'x';
    EXPECT_FALSE(YVSDK::wavDuration(noFmt).has_value());
}

TEST(VoiceFileTest, TheToneHasTheRecordedLength) {
    YVSDK::ToneRecorder r;
    ASSERT_TRUE(r.start(8000));
    for (int i = 0; i < 90; ++i) r.advance(1.0f / 60);
    EXPECT_GT(r.level(), 0);
    const auto samples = r.stop();
    // 90 frames of 1/60 s make 1.5 s, or 12000 samples; the tolerance absorbs float rounding.
    EXPECT_NEAR(static_cast<double>(samples.size()), 12000, 2);
    EXPECT_EQ(r.level(), 0);
}

TEST(VoiceFileTest, PlainFileNames) {
    for (const char* ok : {"a.wav", "0123-ab_CD.wav", "x"}) EXPECT_TRUE(YVSDK::isPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../a", "a/b", "a b", "a\\b", "é.wav"})
        EXPECT_FALSE(YVSDK::isPlainFileName(bad)) << bad;
}
