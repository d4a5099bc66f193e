/*
 * Gives the platform tests a running engine and a listener that turns native callbacks into
 * comparable strings. SetUp picks the writable directory before it starts the driver and an empty
 * scene, and derived fixtures call it before installing their own host or listener. Work queued
 * for the next frame arrives when the test calls driver_->step(), so a test can check the state
 * before and after delivery.
 */
#pragma once
// A fresh director on a virtual clock and a temporary writable directory per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/Scene.h"
#include "platform/Kits.h"
#include "platform/NativeEntries.h"
#include "platform/SettingsFile.h"
#include "tests/support/Singletons.h"

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable array
        // rather than a string literal.
        char tmpl[] = "/tmp/mj-platform-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils::getInstance()->setWritablePath(dir_);
        driver_ = std::make_unique<eng::FrameDriver>();
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        // One frame is spent here, so a test's own first step is not the scene's first.
        driver_->step();
    }
    void TearDown() override {
        // The client is reset while the driver still exists.
        mjtest::resetClient();
        driver_.reset();
        std::error_code ec;
        // The error_code form does not throw on a filesystem error, so a failed cleanup does not
        // fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string writable(const std::string& name) const { return dir_ + "/" + name; }
    static std::string readFile(const std::string& path) {
        // A file that cannot be opened reads as empty text, not as an error.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream closes at the end of the statement, so the text can be read back at
    // once; an existing file is overwritten.
    static void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
};

// Remembers what the native entries delivered.
class RecordingListener : public platform::NativeListener {
  public:
    // One list for all callbacks keeps the order between different entries visible.
    std::vector<std::string> events;
    std::string url = "http://update";
    void onPhoneInfo(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                     const std::string& e) override {
        // The separators keep an empty field visible, as in "a||c".
        events.push_back("phone " + a + "|" + b + "|" + c + "|" + d + "|" + e);
    }
    void onInstallWechat() override { events.push_back("installWechat"); }
    void onAddGold() override { events.push_back("addGold"); }
    void onAddWechatGold() override { events.push_back("addWechatGold"); }
    void onWXLoginSuc() override { events.push_back("wxLogin"); }
    void onCheckUpdateResult(int code) override { events.push_back("update " + std::to_string(code)); }
    // The one callback that returns a value; it leaves no event.
    std::string getAndroidUrl() override { return url; }
    void onDeepLink(const std::string& text) override { events.push_back("deepLink " + text); }
    void onWeChatInstalled(bool on) override { events.push_back(std::string("wechat ") + (on ? "1" : "0")); }
    void onDingTalkInstalled(bool on) override {
        events.push_back(std::string("dingtalk ") + (on ? "1" : "0"));
    }
    void onDingTalkSupported(bool on) override {
        events.push_back(std::string("dingtalkOk ") + (on ? "1" : "0"));
    }
    void onAlipayInstalled(bool on) override { events.push_back(std::string("alipay ") + (on ? "1" : "0")); }
    void onAlipaySupported(bool on) override {
        events.push_back(std::string("alipayOk ") + (on ? "1" : "0"));
    }
};
