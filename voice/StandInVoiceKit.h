#pragma once
// The voice kit of desktop builds. It records for real (the microphone, or a generated tone
// where there is none) into 16-bit WAV files, keeps them in a file store (a web store at the
// base URL "VoiceFileUrl" of the kit settings, a local directory when that is empty), fetches
// other players' files into a cache and plays them through the engine's audio. Its time is the
// time given to dispatchMsg, so tests drive it with the virtual clock.

#include <functional>
#include <memory>
#include <string>

#include "voice/VoiceFileStore.h"
#include "voice/VoiceRecorder.h"
#include "voice/YVTool.h"

namespace YVSDK {

class StandInVoiceKit : public YVTool {
  public:
    static constexpr unsigned kSampleRate = 8000;
    // Playback length assumed for a file that is not a WAV file.
    static constexpr double kUnknownDuration = 1.0;

    using RecorderFactory = std::function<std::unique_ptr<VoiceRecorder>()>;

    StandInVoiceKit();
    ~StandInVoiceKit() override;

    // Before initSDK: replaces the store chosen from the settings.
    void setFileStore(std::unique_ptr<VoiceFileStore> store) { store_ = std::move(store); }
    // The first source tried at each recording (the microphone by default); the tone is the
    // fallback when it cannot start.
    void setRecorderFactory(RecorderFactory f) { recorderFactory_ = std::move(f); }

    bool initSDK(unsigned long appId, const std::string& path, bool isTest, bool oversea) override;
    void releaseSDK() override;
    void dispatchMsg(float dt) override;

    void cpLogin(const std::string& userId, const std::string& identity) override;
    void cpLogout() override;
    void setRecord(unsigned maxSeconds, bool volumeReports) override;
    bool startRecord(const std::string& path, int speechType, const std::string& ext) override;
    void stopRecord() override;
    void cancelRecord() override;
    void upLoadFile(const std::string& path, const std::string& ext) override;
    bool playRecord(const std::string& url, const std::string& path, const std::string& ext) override;
    void stopPlay() override;

    bool isLoginSuccess() const override { return loggedIn_; }
    bool isPlaying() const override { return playing_; }
    bool isRecordCancelled() const override { return cancelled_; }
    bool isRecording() const { return recorder_ != nullptr; }
    bool isInitialised() const { return initialised_; }
    VoiceFileStore* fileStore() const { return store_.get(); }

  private:
    void finishRecording();
    void startPlayback(const std::string& file, const std::string& ext);
    void endPlayback(int result, const std::string& msg);

    bool initialised_ = false;
    bool loggedIn_ = false;
    std::string dir_;
    std::string cacheDir_;
    std::unique_ptr<VoiceFileStore> store_;
    RecorderFactory recorderFactory_;

    // Recording.
    unsigned maxSeconds_ = 60;
    bool volumeReports_ = false;
    std::unique_ptr<VoiceRecorder> recorder_;
    std::string recordPath_;
    double recorded_ = 0;
    double sinceLevel_ = 0;
    bool cancelled_ = false;

    // Playback. A generation number tells a late download of a stopped playback from the current one.
    bool playing_ = false;
    std::string playExt_;
    int effectId_ = 0;
    double playLeft_ = 0;
    bool awaitingDownload_ = false;
    unsigned generation_ = 0;
    unsigned uploads_ = 0;
    unsigned downloads_ = 0;
    // Completions that arrive after the kit is gone find this expired.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace YVSDK
