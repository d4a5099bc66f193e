/*
 * Records, uploads, fetches and plays voice messages, and announces the outcomes through
 * postReport. initSDK has to succeed first, since it sets the directories and makes sure there is
 * a file store. From then on dispatchMsg is the clock: it feeds the recorder, ends a recording at
 * its time limit and ends a playback when its length has run out. A recording becomes a WAV file
 * in finishRecording, upLoadFile turns such a file into an address, and playRecord fetches an
 * address into the cache before playing it. Recording and playback keep separate state, so they
 * can overlap, but there is at most one of each.
 */
#include "voice/StandInVoiceKit.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "platform/SettingsFile.h"
#include "voice/WavFile.h"

namespace YVSDK {

namespace {

// In seconds of kit time. With frames of 0.016 s a volume report goes out on every seventh frame
// (0.112 s).
constexpr double kLevelInterval = 0.1;

// The random part separates runs and machines, whose counters all start again at 1; the counter
// separates the uploads of one run. The result passes isPlainFileName.
std::string uniqueName(unsigned counter) {
    static std::mt19937_64 rng(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%016llx-%u.wav", static_cast<unsigned long long>(rng()), counter);
    return buf;
}

}  // namespace

StandInVoiceKit::StandInVoiceKit() {
    recorderFactory_ = [] { return std::make_unique<MicrophoneRecorder>(); };
}

StandInVoiceKit::~StandInVoiceKit() {
    if (playing_ && eng::AudioEngine::getInstance()) eng::AudioEngine::getInstance()->stopEffect(effectId_);
}

bool StandInVoiceKit::initSDK(unsigned long appId, const std::string& path, bool, bool) {
    if (appId == 0 || path.empty()) {
        ENG_LOGW("voice kit: no application id or directory; voice stays off");
        return false;
    }
    dir_ = path.back() == '/' ? path : path + "/";
    cacheDir_ = dir_ + "voice_cache/";
    eng::FileUtils::getInstance()->createDirectory(cacheDir_);
    // A store set beforehand, or left from an earlier initSDK, is kept.
    if (!store_) {
        const std::string url = platform::KitSettings::getInstance()->get("VoiceFileUrl");
        if (url.empty())
            store_ = std::make_unique<LocalVoiceFileStore>(dir_ + "voice_store/");
        else
            store_ = std::make_unique<HttpVoiceFileStore>(url);
    }
    initialised_ = true;
    return true;
}

// Drops a running recording without writing its file or reporting it. The new generation makes a
// download still under way ignore its completion, and clearReports comes last to discard what was
// posted up to here.
void StandInVoiceKit::releaseSDK() {
    if (recorder_) recorder_->stop();
    recorder_.reset();
    if (playing_) eng::AudioEngine::getInstance()->stopEffect(effectId_);
    playing_ = false;
    ++generation_;
    loggedIn_ = false;
    initialised_ = false;
    clearReports();
}

void StandInVoiceKit::dispatchMsg(float dt) {
    if (recorder_) {
        recorder_->advance(dt);
        recorded_ += dt;
        sinceLevel_ += dt;
        if (volumeReports_ && sinceLevel_ >= kLevelInterval) {
            // Set to zero rather than reduced by the interval, so one long frame gives one report
            // and not a burst.
            sinceLevel_ = 0;
            postReport(RecordVoiceNotify{recorder_->level()});
        }
        // Must stay last in this block, because finishRecording destroys recorder_.
        if (recorded_ >= maxSeconds_) finishRecording();
    }
    // playLeft_ is set only by startPlayback, so it must not be counted down while the file is
    // still being fetched.
    if (playing_ && !awaitingDownload_) {
        playLeft_ -= dt;
        if (playLeft_ <= 0) endPlayback(0, "");
    }
    // Runs last so that the reports posted above are already waiting when it is called.
    YVTool::dispatchMsg(dt);
}

void StandInVoiceKit::cpLogin(const std::string& userId, const std::string& identity) {
    LoginResponse r;
    r.userId = userId;
    if (!initialised_) {
        r.result = 1;
        r.msg = "voice kit not initialised";
    } else if (userId.empty() || identity.empty()) {
        r.result = 2;
        r.msg = "user id and identity are required";
    }
    // A failed login also ends an earlier successful one. The result is read here, before r is
    // moved from.
    loggedIn_ = r.result == 0;
    postReport(std::move(r));
}

void StandInVoiceKit::cpLogout() {
    loggedIn_ = false;
}

void StandInVoiceKit::setRecord(unsigned maxSeconds, bool volumeReports) {
    // Zero selects the default of 60 seconds. A change also applies to a recording already
    // running, as dispatchMsg compares against this value on each call.
    maxSeconds_ = maxSeconds ? maxSeconds : 60;
    volumeReports_ = volumeReports;
}

bool StandInVoiceKit::startRecord(const std::string& path, int, const std::string&) {
    if (!initialised_ || recorder_ || path.empty()) return false;
    cancelled_ = false;
    std::unique_ptr<VoiceRecorder> r = recorderFactory_ ? recorderFactory_() : nullptr;
    // No factory, a null recorder and one that cannot start all lead to the tone.
    if (!r || !r->start(kSampleRate)) {
        r = std::make_unique<ToneRecorder>();
        r->start(kSampleRate);
    }
    recorder_ = std::move(r);
    recordPath_ = path;
    recorded_ = sinceLevel_ = 0;
    return true;
}

void StandInVoiceKit::stopRecord() {
    if (recorder_) finishRecording();
}

// Needs a live recorder_; both callers check for it. The time comes from the kit's clock, not from
// the number of samples, and is rounded to the nearest millisecond: 1.2346 s gives 1235.
void StandInVoiceKit::finishRecording() {
    const std::vector<int16_t> samples = recorder_->stop();
    recorder_.reset();
    RecordStopNotify r;
    r.strfilepath = recordPath_;
    r.time = static_cast<unsigned>(recorded_ * 1000 + 0.5);
    if (!writeWav(recordPath_, samples, kSampleRate))
        ENG_LOGE("voice kit: cannot write %s", recordPath_.c_str());
    postReport(std::move(r));
}

void StandInVoiceKit::cancelRecord() {
    if (recorder_) {
        recorder_->stop();
        recorder_.reset();
        // This recording's samples have not been written yet, so what is removed is a file left at
        // the same path earlier.
        eng::FileUtils::getInstance()->removeFile(recordPath_);
    }
    cancelled_ = true;
}

void StandInVoiceKit::upLoadFile(const std::string& path, const std::string&) {
    bool ok = false;
    const auto data =
        initialised_ ? eng::FileUtils::getInstance()->getDataFromFile(path, &ok) : std::vector<uint8_t>{};
    // ok also stays false when the kit is not initialised, so store_ is not touched in that state.
    if (!ok) {
        postReport(UpLoadFileRespond{1, "cannot read the recording", "", 0});
        return;
    }
    std::weak_ptr<int> alive = life_;
    store_->upload(data, uniqueName(++uploads_), [this, alive](int result, const std::string& detail) {
        // Has to come before any use of this, which may be gone by the time the upload completes.
        if (alive.expired()) return;
        if (result == 0)
            postReport(UpLoadFileRespond{0, "", detail, 100});
        else
            postReport(UpLoadFileRespond{result, detail, "", 0});
    });
}

// The path counts only when the url is empty. Either way a download report precedes the finish
// report, so listeners see the same sequence for local files.
bool StandInVoiceKit::playRecord(const std::string& url, const std::string& path, const std::string& ext) {
    if (!initialised_ || (url.empty() && path.empty())) return false;
    // Must precede the change of playExt_, so that the finish report of the replaced playback
    // carries its own ext.
    if (playing_) stopPlay();
    playing_ = true;
    playExt_ = ext;
    // Replacing playback 4 makes stopPlay move to 5 and this line to 6, so a late completion
    // holding 4 no longer matches.
    const unsigned gen = ++generation_;
    if (url.empty()) {
        if (!eng::FileUtils::getInstance()->isFileExist(path)) {
            postReport(DownloadVoiceRespond{1, "no such file", path, ext});
            endPlayback(1, "no such file");
            return false;
        }
        postReport(DownloadVoiceRespond{0, "", path, ext});
        startPlayback(path, ext);
        return true;
    }
    awaitingDownload_ = true;
    // A fresh name for each download keeps an abandoned one from overwriting the file of its
    // successor.
    const std::string dest = cacheDir_ + "download-" + std::to_string(++downloads_) + ".wav";
    std::weak_ptr<int> alive = life_;
    store_->download(url, dest, [this, alive, gen, ext](int result, const std::string& detail) {
        if (alive.expired() || gen != generation_) return;  // stopped or replaced meanwhile
        awaitingDownload_ = false;
        if (result != 0) {
            postReport(DownloadVoiceRespond{result, detail, "", ext});
            endPlayback(result, detail);
            return;
        }
        postReport(DownloadVoiceRespond{0, "", detail, ext});
        startPlayback(detail, ext);
    });
    return true;
}

void StandInVoiceKit::startPlayback(const std::string& file, const std::string&) {
    bool ok = false;
    const auto bytes = eng::FileUtils::getInstance()->getDataFromFile(file, &ok);
    // The end of playback is timed from this length by dispatchMsg; the engine is not asked
    // whether the sound has finished.
    playLeft_ = wavDuration(bytes).value_or(kUnknownDuration);
    // Another player speaking: heard at full volume while the game's sounds are ducked.
    effectId_ = eng::AudioEngine::getInstance()->playEffect(file, false, eng::SoundKind::VoiceMessage);
}

void StandInVoiceKit::endPlayback(int result, const std::string& msg) {
    // Allows one finish report per playback.
    if (!playing_) return;
    playing_ = false;
    awaitingDownload_ = false;
    postReport(StartPlayVoiceRespond{result, msg, playExt_});
}

void StandInVoiceKit::stopPlay() {
    if (!playing_) return;
    ++generation_;
    // During a download no sound has started and effectId_ still holds an older value. The test
    // must come before endPlayback, which clears the flag.
    if (!awaitingDownload_) eng::AudioEngine::getInstance()->stopEffect(effectId_);
    endPlayback(0, "");
}

}  // namespace YVSDK
