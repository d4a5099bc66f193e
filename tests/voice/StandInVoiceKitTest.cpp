/*
 * Drives the voice kit through login, recording, upload and playback and checks what its listeners
 * are told. A test calls the kit, lets the fixture's frames run and then reads the collected
 * reports, which reach the listener through dispatchMsg(). Recording and playback run on virtual
 * time, while the HTTP tests wait in real time for a loopback server. The last test looks at the
 * microphone recorder alone.
 */
#include "LoopbackVoiceStore.h"
#include "VoiceFixture.h"
#include "voice/WavFile.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& path) {
    return eng::FileUtils::getInstance()->getDataFromFile(path);
}

// A microphone that is not there.
class NoMicrophone : public YVSDK::VoiceRecorder {
  public:
    bool start(unsigned) override { return false; }
    void advance(float) override {}
    int level() const override { return 0; }
    std::vector<int16_t> stop() override { return {}; }
};

}  // namespace

TEST_F(VoiceTest, ReportsArriveOnlyInsideDispatchMsg) {
    ASSERT_TRUE(init());
    kit_->cpLogin("1001", "identity");
    EXPECT_TRUE(reports_.logins.empty());
    // The result waits in a queue, so the listener is not called from inside cpLogin(). Logging
    // out below takes effect without a dispatch.
    EXPECT_EQ(kit_->pendingReports(), 1u);
    kit_->dispatchMsg(0);
    ASSERT_EQ(reports_.logins.size(), 1u);
    EXPECT_EQ(reports_.logins[0].result, 0);
    EXPECT_TRUE(kit_->isLoginSuccess());
    kit_->cpLogout();
    EXPECT_FALSE(kit_->isLoginSuccess());
}

TEST_F(VoiceTest, LoginFailsBeforeInitialisationOrWithoutAnIdentity) {
    kit_->cpLogin("1001", "identity");
    ASSERT_TRUE(init());
    kit_->cpLogin("1001", "");
    // One step delivers both failures, in the order of the calls. The first was queued before
    // init() and is not lost by it.
    driver_->step();
    ASSERT_EQ(reports_.logins.size(), 2u);
    EXPECT_NE(reports_.logins[0].result, 0);
    EXPECT_NE(reports_.logins[1].result, 0);
    EXPECT_FALSE(kit_->isLoginSuccess());
    EXPECT_FALSE(kit_->initSDK(0, dir_, false, false)) << "an application id is needed";
}

TEST_F(VoiceTest, ARecordingIsARealWavFileWithLevelReports) {
    ASSERT_TRUE(init());
    kit_->setRecord(60, true);
    const std::string path = dir_ + "local.amr";
    record(path, 2.0);
    ASSERT_EQ(reports_.stops.size(), 1u);
    EXPECT_EQ(reports_.stops[0].strfilepath, path);
    EXPECT_NEAR(reports_.stops[0].time, 2000, 20);
    // The name ends in .amr but the content is WAV, so the length is read from the bytes.
    const auto seconds = YVSDK::wavDuration(bytesOf(path));
    ASSERT_TRUE(seconds.has_value());
    EXPECT_NEAR(*seconds, 2.0, 0.02);
    EXPECT_GE(reports_.levels.size(), 15u);
    EXPECT_LE(reports_.levels.size(), 21u);
    bool heard = false;
    for (int l : reports_.levels) {
        EXPECT_GE(l, 0);
        EXPECT_LE(l, 100);
        heard |= l > 0;
    }
    EXPECT_TRUE(heard);
}

TEST_F(VoiceTest, RecordingStopsByItselfAtTheLimitAndLevelsNeedTheFlag) {
    ASSERT_TRUE(init());
    kit_->setRecord(3, false);
    ASSERT_TRUE(kit_->startRecord(dir_ + "long.amr", 0, ""));
    // Five seconds pass without a stopRecord() call, but the limit set above is 3, so the kit ends
    // the recording itself and reports about 3000 ms.
    driver_->advance(5);
    EXPECT_FALSE(kit_->isRecording());
    ASSERT_EQ(reports_.stops.size(), 1u);
    EXPECT_NEAR(reports_.stops[0].time, 3000, 20);
    EXPECT_TRUE(reports_.levels.empty());
}

TEST_F(VoiceTest, CancellingDropsTheRecordingUntilTheNextStart) {
    ASSERT_TRUE(init());
    const std::string path = dir_ + "local.amr";
    ASSERT_TRUE(kit_->startRecord(path, 0, ""));
    driver_->advance(0.5);
    kit_->cancelRecord();
    driver_->step();
    EXPECT_TRUE(kit_->isRecordCancelled());
    // A cancelled recording leaves neither a stop report nor a file. The cancelled mark stays up
    // until the next startRecord() clears it.
    EXPECT_TRUE(reports_.stops.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(kit_->startRecord(path, 0, ""));
    EXPECT_FALSE(kit_->isRecordCancelled());
}

TEST_F(VoiceTest, WithoutAMicrophoneTheToneIsRecorded) {
    kit_->setRecorderFactory([] { return std::make_unique<NoMicrophone>(); });
    ASSERT_TRUE(init());
    record(dir_ + "tone.amr", 1.0);
    // value_or(0) turns an unreadable file into a failed comparison instead of an exception.
    EXPECT_NEAR(YVSDK::wavDuration(bytesOf(dir_ + "tone.amr")).value_or(0), 1.0, 0.02);
}

TEST_F(VoiceTest, OwnRecordingPlaysLocallyWithItsExtension) {
    ASSERT_TRUE(init());
    const std::string path = dir_ + "local.amr";
    record(path, 1.0);
    // With an empty address the file is taken from the path. A download report still comes first,
    // carrying the caller's tag "2", and the finish report repeats that tag.
    ASSERT_TRUE(kit_->playRecord("", path, "2"));
    EXPECT_TRUE(kit_->isPlaying());
    driver_->step();
    ASSERT_EQ(reports_.downloads.size(), 1u);
    EXPECT_EQ(reports_.downloads[0].ext, "2");
    EXPECT_TRUE(reports_.finishes.empty());
    driver_->advance(1.05);
    EXPECT_FALSE(kit_->isPlaying());
    ASSERT_EQ(reports_.finishes.size(), 1u);
    EXPECT_EQ(reports_.finishes[0].ext, "2");
    EXPECT_EQ(reports_.finishes[0].result, 0);
    bool played = false;
    for (const auto& c : eng::AudioEngine::getInstance()->calls())
        if (c.op == "playEffect" && c.file == path) {
            played = true;
            EXPECT_EQ(c.kind, eng::SoundKind::VoiceMessage) << "a message is not a game sound";
        }
    // Guards against the loop finding no matching call, in which case the check inside it would
    // not run.
    EXPECT_TRUE(played);
}

TEST_F(VoiceTest, LocalStoreUploadAndAnotherPlayersDownload) {
    ASSERT_TRUE(init());
    const std::string path = dir_ + "local.amr";
    record(path, 0.5);
    kit_->upLoadFile(path, "");
    driver_->step(2);
    ASSERT_EQ(reports_.uploads.size(), 1u);
    EXPECT_EQ(reports_.uploads[0].result, 0);
    EXPECT_EQ(reports_.uploads[0].percent, 100);
    const std::string address = reports_.uploads[0].fileurl;
    EXPECT_EQ(address.rfind("local:", 0), 0u);

    ASSERT_TRUE(kit_->playRecord(address, "", "3"));
    EXPECT_TRUE(kit_->isPlaying()) << "a second message must wait";
    driver_->step(2);
    ASSERT_EQ(reports_.downloads.size(), 1u);
    EXPECT_EQ(reports_.downloads[0].result, 0);
    EXPECT_EQ(reports_.downloads[0].ext, "3");
    EXPECT_EQ(bytesOf(reports_.downloads[0].filePath), bytesOf(path));
    driver_->advance(0.6);
    ASSERT_EQ(reports_.finishes.size(), 1u);
    EXPECT_EQ(reports_.finishes[0].ext, "3");
}

TEST_F(VoiceTest, AddressesOutsideTheLocalStoreAreRefused) {
    ASSERT_TRUE(init());
    for (const char* address : {"local:../UserDefault.json", "file:///etc/passwd", "local:", "http://x/y"}) {
        // The kit holds the address of reports_, so assigning a fresh value empties it and leaves
        // it registered as a listener.
        reports_ = AllReports{};
        ASSERT_TRUE(kit_->playRecord(address, "", "1"));
        driver_->step(2);
        ASSERT_EQ(reports_.downloads.size(), 1u) << address;
        EXPECT_NE(reports_.downloads[0].result, 0) << address;
        ASSERT_EQ(reports_.finishes.size(), 1u) << "the table moves on to the next message";
        EXPECT_FALSE(kit_->isPlaying());
    }
}

TEST_F(VoiceTest, StoppingPlaybackReportsTheEndOnce) {
    ASSERT_TRUE(init());
    record(dir_ + "a.amr", 1.0);
    kit_->playRecord("", dir_ + "a.amr", "0");
    driver_->step();
    kit_->stopPlay();
    kit_->stopPlay();
    EXPECT_FALSE(kit_->isPlaying());
    // Two seconds outlast the 1-second message, so a further finish report from playback running
    // out would show up here beside the one from stopPlay().
    driver_->advance(2);
    EXPECT_EQ(reports_.finishes.size(), 1u);
}

TEST_F(VoiceTest, TheNextMessageCanStartInsideTheFinishReport) {
    ASSERT_TRUE(init());
    record(dir_ + "a.amr", 0.3);
    int started = 0;
    reports_.onFinish = [&] {
        // Only the first finish starts another playback, or the messages would follow each other
        // without end. Two of 0.3 seconds fit into the 1 second advanced below.
        if (started++ == 0) kit_->playRecord("", dir_ + "a.amr", "second");
    };
    kit_->playRecord("", dir_ + "a.amr", "first");
    driver_->advance(1.0);
    ASSERT_EQ(reports_.finishes.size(), 2u);
    EXPECT_EQ(reports_.finishes[0].ext, "first");
    EXPECT_EQ(reports_.finishes[1].ext, "second");
}

TEST_F(VoiceTest, UploadAndDownloadOverHttp) {
    LoopbackVoiceStore server;
    ASSERT_TRUE(server.running());
    platform::KitSettings::getInstance()->set("VoiceFileUrl", server.url("/voice/"));
    ASSERT_TRUE(init());
    ASSERT_NE(dynamic_cast<YVSDK::HttpVoiceFileStore*>(kit_->fileStore()), nullptr);
    const std::string path = dir_ + "local.amr";
    record(path, 0.5);
    kit_->upLoadFile(path, "");
    // The transfer runs against a real server in real time, so the number of frames it takes is
    // unknown and until() replaces step().
    ASSERT_TRUE(until([&] { return !reports_.uploads.empty(); }));
    ASSERT_EQ(reports_.uploads[0].result, 0) << reports_.uploads[0].msg;
    const std::string address = reports_.uploads[0].fileurl;
    EXPECT_EQ(address.rfind(server.url("/voice/"), 0), 0u);
    EXPECT_EQ(server.files().size(), 1u);

    ASSERT_TRUE(kit_->playRecord(address, "", "1"));
    ASSERT_TRUE(until([&] { return !reports_.finishes.empty(); }));
    ASSERT_EQ(reports_.downloads.size(), 1u);
    EXPECT_EQ(reports_.downloads[0].result, 0);
    EXPECT_EQ(bytesOf(reports_.downloads[0].filePath), bytesOf(path));
    EXPECT_EQ(reports_.finishes[0].ext, "1");
}

TEST_F(VoiceTest, AMissingFileOnTheServerEndsThePlayback) {
    LoopbackVoiceStore server;
    platform::KitSettings::getInstance()->set("VoiceFileUrl", server.url("/voice"));
    ASSERT_TRUE(init());
    // Nothing was stored, so the server answers 404. Both reports must carry a failure, and the
    // finish must still come for whoever waits for the message to end.
    ASSERT_TRUE(kit_->playRecord(server.url("/voice/nothing.wav"), "", "2"));
    ASSERT_TRUE(until([&] { return !reports_.finishes.empty(); }));
    EXPECT_NE(reports_.downloads.at(0).result, 0);
    EXPECT_NE(reports_.finishes[0].result, 0);
    EXPECT_FALSE(kit_->isPlaying());
}

TEST_F(VoiceTest, ARemovedListenerHearsNothingAndReleaseDropsWhatWasQueued) {
    ASSERT_TRUE(init());
    AllReports other;
    kit_->addListern(&other);
    kit_->addListern(&other);
    // Adding the same listener twice counts once: reports_ from the fixture plus other make 2.
    EXPECT_EQ(kit_->listernCount(), 2u);
    kit_->delListern(&reports_);
    kit_->cpLogin("1", "id");
    driver_->step();
    EXPECT_TRUE(reports_.logins.empty());
    EXPECT_EQ(other.logins.size(), 1u);
    kit_->cpLogin("1", "id");
    // The second login is still queued here, and releasing the kit throws it away: the step below
    // leaves the count at 1.
    kit_->releaseSDK();
    driver_->step();
    EXPECT_EQ(other.logins.size(), 1u);
    EXPECT_FALSE(kit_->isLoginSuccess());
    EXPECT_FALSE(kit_->startRecord(dir_ + "x.amr", 0, ""));
    // other is a local and the kit lives on until TearDown(), so its pointer must be taken out
    // first.
    kit_->delListern(&other);
}

// SDL's dummy driver offers a capture device that hears nothing, in wall-clock time: it is taken
// for no microphone, so the kit records its tone on the kit's own time instead.
TEST(MicrophoneRecorderTest, TheDummyDriverIsNoMicrophone) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv() may invalidate the pointer that getenv() returned.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    YVSDK::MicrophoneRecorder mic;
    EXPECT_FALSE(mic.start(8000));
    EXPECT_TRUE(mic.stop().empty());
    // Unset and empty are different states, so the variable is removed if it was not there before.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
