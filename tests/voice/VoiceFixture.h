/*
 * Gives voice tests a kit whose reports they can read back. SetUp() puts the kit in place,
 * schedules its pump and registers the listener; the tests call init() themselves, since some act
 * before it. record() and until() run frames, and the listener copies what dispatchMsg() delivers
 * into its vectors. TearDown() takes things apart again, starting with the pump.
 */
#pragma once
// A director on a virtual clock pumping the voice kit every frame (as the application does),
// a temporary writable directory, and a listener for all ten reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/HttpClient.h"
#include "engine/Scheduler.h"
#include "platform/SettingsFile.h"
#include "voice/StandInVoiceKit.h"
#include "tests/support/Singletons.h"

// Writes down every report it gets, in order.
class AllReports : public YVSDK::YVLoginListern,
                   public YVSDK::YVRecordVoiceListern,
                   public YVSDK::YVStopRecordListern,
                   public YVSDK::YVUpLoadFileListern,
                   public YVSDK::YVDownloadVoiceListern,
                   public YVSDK::YVFinishPlayListern,
                   public YVSDK::YVReConnectListern,
                   public YVSDK::YVFlowListern,
                   public YVSDK::YVFinishSpeechListern,
                   public YVSDK::YVDownLoadFileListern {
  public:
    // Gives the order across report types. Level reports are left out and go only into levels.
    std::vector<std::string> names;
    std::vector<YVSDK::LoginResponse> logins;
    std::vector<int> levels;
    std::vector<YVSDK::RecordStopNotify> stops;
    std::vector<YVSDK::UpLoadFileRespond> uploads;
    std::vector<YVSDK::DownloadVoiceRespond> downloads;
    std::vector<YVSDK::StartPlayVoiceRespond> finishes;
    // Set by the test: runs inside the report (to check that the kit stays usable there).
    std::function<void()> onFinish;

    // Copied by value, so tests can read a report after the callback has returned.
    void onLoginListern(YVSDK::LoginResponse* r) override { logins.push_back(*r), names.push_back("login"); }
    void onRecordVoiceListern(YVSDK::RecordVoiceNotify* r) override { levels.push_back(r->volume); }
    void onStopRecordListern(YVSDK::RecordStopNotify* r) override {
        stops.push_back(*r), names.push_back("stop");
    }
    void onUpLoadFileListern(YVSDK::UpLoadFileRespond* r) override {
        uploads.push_back(*r), names.push_back("upload");
    }
    void onDownloadVoiceListern(YVSDK::DownloadVoiceRespond* r) override {
        downloads.push_back(*r), names.push_back("download");
    }
    void onFinishPlayListern(YVSDK::StartPlayVoiceRespond* r) override {
        finishes.push_back(*r), names.push_back("finish");
        // Runs after the report is stored, so the hook already sees it; it may call the kit again
        // from here.
        if (onFinish) onFinish();
    }
    void onReConnectListern(YVSDK::ReconnectionNotify*) override { names.push_back("reconnect"); }
    void onFlowListern(YVSDK::YunvaflowRespond*) override { names.push_back("flow"); }
    void onFinishSpeechListern(YVSDK::SpeechStopRespond*) override { names.push_back("speech"); }
    void onDownLoadFileListern(YVSDK::DownLoadFileRespond*) override { names.push_back("file"); }
};

class VoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/mj-voice-XXXXXX";
        dir_ = mkdtemp(tmpl);
        dir_ += "/";
        eng::FileUtils::getInstance()->setWritablePath(dir_);
        driver_ = std::make_unique<eng::FrameDriver>();
        // The tool is looked up on each frame, so the pump can be scheduled before setInstance()
        // puts the new kit in place.
        eng::Director::getInstance()->getScheduler()->scheduleUpdate(
            this, 0, false, [](float dt) { YVSDK::YVTool::getInstance()->dispatchMsg(dt); });
        auto kit = std::make_unique<YVSDK::StandInVoiceKit>();
        kit_ = kit.get();
        // The tone advances with virtual time and needs no capture device, so recorded lengths are
        // repeatable.
        kit_->setRecorderFactory([] { return std::make_unique<YVSDK::ToneRecorder>(); });
        // Ownership moves to YVTool; kit_ keeps a plain pointer for the tests.
        YVSDK::YVTool::setInstance(std::move(kit));
        kit_->addListern(&reports_);
    }
    void TearDown() override {
        // The update is keyed by this fixture and has to go before the fixture does.
        eng::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
        mjtest::resetClient();
        driver_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool init() { return kit_->initSDK(1000001, dir_, false, false); }
    // Records `seconds` of virtual time and stops.
    void record(const std::string& path, double seconds) {
        // A fatal assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_TRUE(kit_->startRecord(path, 0, ""));
        driver_->advance(seconds);
        kit_->stopRecord();
        // This frame delivers the stop report.
        driver_->step();
    }
    // Runs frames until pred holds (real time bounded, for HTTP).
    bool until(const std::function<bool()>& pred) { return driver_->runUntil(pred, 10.0); }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    YVSDK::StandInVoiceKit* kit_ = nullptr;
    AllReports reports_;
};
