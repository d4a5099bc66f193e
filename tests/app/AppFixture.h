/*
 * Base fixture for the application tests. SetUp points the file utilities at the new directory and
 * at the source tree before it creates the frame driver, and TearDown takes things apart in a
 * fixed order. Time passes only when a test steps or runs clock(). A derived fixture calls
 * AppTest::SetUp first and AppTest::TearDown last, so that its own set-up and clean-up run while
 * all of this exists.
 */
#pragma once
// A fresh engine on a virtual clock, a temporary writable directory, and every application
// singleton dropped afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "account/LB_AccoutManager.h"
#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/LB_AndroidManager.h"
#include "app/share/ShareControl.h"
#include "app/share/SundryShare.h"
#include "app/sound/AudioEngineManager.h"
#include "app/sound/LB_AudioManager.h"
#include "app/sound/SoundDef.h"
#include "app/sound/SoundSettings.h"
#include "app/startup/BQT_BackGroundControl.h"
#include "app/startup/LB_KeyManager.h"
#include "app/startup/LB_LoadingScene.h"
#include "app/startup/MWCallBack.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "platform/Kits.h"
#include "platform/NativeEntries.h"
#include "platform/SettingsFile.h"
#include "voice/YVTool.h"
#include "tests/support/Singletons.h"

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/mj-app-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        // Without the variable the working directory is used, so the shipped res files are then
        // found only when the tests run from the source root.
        const char* src = std::getenv("MJ_SOURCE_DIR");
        sourceDir_ = src ? src : std::filesystem::current_path().string();
        fu->setDefaultResourceRootPath(sourceDir_);
        fu->setSearchPaths({});
        driver_ = std::make_unique<eng::FrameDriver>();
    }

    void TearDown() override {
        // The log is detached first because it may point into the directory that is deleted below.
        // The client is reset while the driver still exists, and the error code keeps a failed
        // removal from throwing.
        eng::Log::setFile("");
        mjtest::resetClient();
        driver_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    eng::FrameDriver& clock() { return *driver_; }
    eng::Scene* runScene() {
        eng::Scene* s = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(s);
        // One frame is run before the scene is handed out, so callers start from a scene that has
        // already been through a step.
        driver_->step();
        return s;
    }
    std::string writable(const std::string& name) const { return dir_ + "/" + name; }
    static void writeFile(const std::string& path, const std::string& text) {
        // An output stream does not create missing directories, so they are made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& path) {
        // A file that cannot be opened reads as an empty string; a test that needs the difference
        // has to check for existence itself.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Sends the engine log to a file in the writable directory.
    std::string captureLog() {
        const std::string path = writable("test.log");
        eng::Log::setFile(path);
        // The lowest severity wanted is set too, so that debug lines also reach the file.
        eng::Log::setLevel(eng::LogLevel::Debug);
        return path;
    }

    std::string dir_;
    std::string sourceDir_;
    std::unique_ptr<eng::FrameDriver> driver_;
};
