/*
 * Starts the engine's singletons with a running scene before a test body and takes them down after
 * it. A derived test with its own TearDown must finish its own work first and then call this one.
 */
#pragma once
// A fresh director on a virtual clock and a temporary writable directory per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "tests/support/Singletons.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mj-engine-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils::getInstance()->setWritablePath(dir_);
        driver_ = std::make_unique<eng::FrameDriver>();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        driver_->step();
    }
    void TearDown() override {
        driver_.reset();
        mjtest::resetEngine();
        // The error_code form keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    eng::FrameDriver& clock() { return *driver_; }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    eng::Scene* scene_ = nullptr;
};
