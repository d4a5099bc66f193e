/*
 * Gives each dialog test an engine it can drive by hand. SetUp points the file utilities at a
 * fresh writable directory and the resource paths, then creates the frame driver and puts a first
 * scene on it, so a test body starts with a scene already running. From there time passes only
 * through the driver: the scene helpers and the touch helpers step it themselves, and other waits
 * go through clock(). TearDown resets the client while the driver still exists, and removes the
 * directory last.
 */
#pragma once
// A running scene on a virtual clock with the shipped resources on the search paths, a
// temporary writable directory, and every singleton the dialogs touch dropped afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/AppDelegate.h"
#include "app/startup/MWCallBack.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/TextureCache.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Font.h"
#include "engine/ui/Widget.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "session/WeChatBQT_GameControl.h"
#include "screens/room/WeChatBQT_PromptLayer.h"
#include "session/BQT_AppData.h"
#include "tests/support/Singletons.h"
#include "screens/room/TableScreens.h"
#include "tests/support/Touches.h"

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/mj-dialogs-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        const char* src = std::getenv("MJ_SOURCE_DIR");
        fu->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        driver_ = std::make_unique<eng::FrameDriver>();
        installTableScreens();
        // Comes last because runScene steps driver_, which must exist by then.
        scene_ = runScene();
    }

    void TearDown() override {
        mjtest::resetClient();
        driver_.reset();
        // With an error_code, remove_all reports failure through it instead of throwing, so a
        // leftover file cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    eng::Scene* runScene() {
        eng::Scene* s = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(s);
        driver_->step();
        return s;
    }
    eng::Scene* pushScene() {
        eng::Scene* s = eng::Scene::create();
        eng::Director::getInstance()->pushScene(s);
        driver_->step();
        return s;
    }
    eng::Scene* running() const { return eng::Director::getInstance()->getRunningScene(); }
    eng::FrameDriver& clock() { return *driver_; }

    // A real finger on the widget's centre (the frame before sets the touch order).
    void touch(eng::Node* n) {
        // A null node ends only this helper, since ASSERT returns from the function it stands in;
        // the test body carries on.
        ASSERT_NE(n, nullptr);
        driver_->step();
        mjtest::tapAt(mjtest::centreOf(n));
    }
    void touchAt(const eng::Vec2& p) {
        driver_->step();
        mjtest::tapAt(p);
    }

    // Every custom event raised with this name, in order.
    std::vector<std::string>* recordEvent(const std::string& name) {
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        // Every recorded name shares raised_, so events of different names keep their relative
        // order.
        events->addCustomEventListener(name, [this, name](eng::EventCustom*) { raised_.push_back(name); });
        return &raised_;
    }
    size_t effectCount(const std::string& file) const {
        size_t n = 0;
        for (const auto& c : eng::AudioEngine::getInstance()->calls())
            if (c.op == "playEffect" && c.file == file) ++n;
        return n;
    }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    eng::Scene* scene_ = nullptr;
    std::vector<std::string> raised_;
};
