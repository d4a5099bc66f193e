/*
 * Puts a test around LB_WebService: SetUp starts the engine, stores the credentials and starts
 * recording, and TearDown takes it all apart again. A test typically points setServiceUrl() at a
 * SoapTestServer, sends calls through ws(), runs frames with settle() and then checks last(),
 * alerts() or overlay(). Notifications are copied into Posted values as they arrive, so they can
 * be checked after the frame that posted them. soapAnswer() builds the envelope which the test
 * server sends back.
 */
#pragma once
// A fresh engine on a virtual clock, a temporary writable directory, the web client's settings
// (address, namespace, header credentials), a recorder of the session's dialogs and one of the
// notifications the client posts. Every singleton is dropped afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/ui/WaitingLayer.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/Value.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/SettingsFile.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/Singletons.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

// The closing slash counts: SoapTestServer cuts exactly this prefix off the SOAPAction header and
// looks up what is left, so the prefix followed by "Login" finds the answer stored under "Login".
inline constexpr const char* kTestNamespace = "http://tempuri.org/";
inline constexpr const char* kTestUser = "mjcoreuser";
inline constexpr const char* kTestPassword = "LocalDevPass!42";

// One posted notification: its name and what its object was.
struct Posted {
    // Tells which one of map, items and text was filled; the other two stay empty. A notification
    // posted without an object is None.
    enum class Kind { None, Dictionary, Array, String, Other } kind = Kind::None;
    std::string name;
    eng::ValueMap map;                 // Dictionary
    std::vector<eng::ValueMap> items;  // Array of dictionaries
    std::string text;                  // String
};

// The observers capture this, so a recorder must stay at one address from construction until its
// destructor has removed them.
class NotificationRecorder {
  public:
    explicit NotificationRecorder(const std::vector<std::string>& names) {
        // The callback receives only the posted object, so each observer carries its own copy of
        // the name it was registered for.
        for (const auto& n : names)
            eng::NotificationCenter::getInstance()->addObserver(
                this, [this, n](eng::Ref* o) { record(n, o); }, n);
    }
    ~NotificationRecorder() {
        if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
    }
    // Kept in order of arrival. A new entry may move the vector's storage, which ends the life of
    // pointers handed out by last().
    std::vector<Posted> posted;
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& p : posted) n += p.name == name;
        return n;
    }

  private:
    // Copies the contents out by the object's dynamic type, because the recorder holds no
    // reference that would keep the object alive.
    void record(const std::string& name, eng::Ref* o) {
        Posted p;
        p.name = name;
        if (!o) {
            p.kind = Posted::Kind::None;
        } else if (auto* d = dynamic_cast<eng::Dictionary*>(o)) {
            p.kind = Posted::Kind::Dictionary;
            p.map = d->map();
        } else if (auto* a = dynamic_cast<eng::RefArray*>(o)) {
            p.kind = Posted::Kind::Array;
            for (eng::Ref* r : a->items()) {
                auto* item = dynamic_cast<eng::Dictionary*>(r);
                // An element that is no dictionary becomes an empty map, so the size and indexes
                // of items still match the posted array.
                p.items.push_back(item ? item->map() : eng::ValueMap{});
            }
        } else if (auto* s = dynamic_cast<eng::String*>(o)) {
            p.kind = Posted::Kind::String;
            p.text = s->getString();
        } else {
            p.kind = Posted::Kind::Other;
        }
        posted.push_back(std::move(p));
    }
};

// Every tag and failure notification the client can post.
inline std::vector<std::string> allWebNotifications() {
    using namespace webnames;
    return {kWechatLogin,      kUserInfo,           kLoginNotice,     kSendUserPhoneInfo,
            kShareInfo,        kShareInfo2,         kRoomGameList,    kRoomGameInfo,
            kReplay,           kOthersReplay,       kReplayShareInfo, kBindMode,
            kBindInfo,         kBindReward1,        kBindReward2,     kBindShare,
            kRechargeInfo,     kRechargeText,       kWeChatRecharge,  kRechargeFail,
            kBindInfoFail,     kBindReward1Fail,    kBindReward2Fail, kShareInfoFail,
            kBindShareFail,    kRoomGameListFail,   kReplayFail,      kOthersReplayFail,
            kRoomGameInfoFail, kReplayShareInfoFail};
}

class WebTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be a writable array, since mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/mj-web-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        const char* src = std::getenv("MJ_SOURCE_DIR");
        // Without the variable the tests have to be started from the source root, or resources are
        // not found.
        sourceDir_ = src ? src : std::filesystem::current_path().string();
        fu->setDefaultResourceRootPath(sourceDir_);
        fu->setSearchPaths({});
        driver_ = std::make_unique<eng::FrameDriver>();
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        driver_->step();

        platform::DesktopHostConfig host;
        host.appVersion = "2.3.4";
        platform::Kits::setHost(std::make_unique<platform::DesktopHost>(host));
        platform::KitSettings* kit = platform::KitSettings::getInstance();
        kit->set(webnames::kServiceUserSetting, kTestUser);
        kit->set(webnames::kServicePasswordSetting, kTestPassword);
        // Only a default, so that an address is set; a test that wants answers calls this again
        // with SoapTestServer::url().
        setServiceUrl("http://127.0.0.1:9/MahjongService.asmx");
        dialogs_ = std::make_unique<mjtest::RecordingDialogs>();
        // Comes last, so notifications posted earlier in SetUp are not among the recorded ones.
        recorder_ = std::make_unique<NotificationRecorder>(allWebNotifications());
    }

    void TearDown() override {
        // The recorder goes first because its destructor unregisters from the notification center,
        // which has to happen before the singletons are dropped below.
        recorder_.reset();
        dialogs_.reset();
        driver_.reset();
        // Has to precede remove_all(), since captureLog() may have pointed the log at a file
        // inside dir_.
        eng::Log::setFile("");
        mjtest::resetClient();
        eng::AutoreleasePool::getInstance().clear();
        std::error_code ec;
        // The error_code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        std::filesystem::remove_all(dir_, ec);
    }

    // The service address and namespace, as the configuration file gives them.
    void setServiceUrl(const std::string& url, const std::string& ns = kTestNamespace) {
        // Both values are pasted into the XML as they are, so a caller must pass them already
        // escaped.
        LB_GameCfg::getInstance()->readCfgText("<GameCfg><Android_Url>" + url +
                                               "</Android_Url><DefaultNamespace>" + ns +
                                               "</DefaultNamespace></GameCfg>");
    }
    // Fills in the user directly, without a login request.
    void signIn(uint32_t userId, const std::string& password) {
        LB_User::getInstance()->setUserID(userId);
        LB_User::getInstance()->setPassword(password);
    }
    LB_WebService* ws() { return LB_WebService::getInstance(); }
    // Runs frames until every request has completed on the main thread.
    bool settle(double seconds = 10.0) {
        // The condition already holds when nothing was sent. An answer held back by SoapTestServer
        // keeps its request pending, so release it before expecting success.
        return driver_->runUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; }, seconds);
    }
    std::vector<std::string> alerts() const { return dialogs_->alertTexts(); }
    // The waiting overlay on the running scene, or null.
    static WaitingLayer* overlay() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        // Finds direct children of the scene only; a child of that name but another type also
        // gives null.
        return scene ? dynamic_cast<WaitingLayer*>(scene->getChildByName(WaitingLayer::kName)) : nullptr;
    }
    // Searches from the newest entry back and gives null if the name was never posted. Use the
    // pointer before running more frames, as the next notification may invalidate it.
    const Posted* last(const std::string& name) const {
        for (auto it = recorder_->posted.rbegin(); it != recorder_->posted.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    std::string writable(const std::string& name) const { return dir_ + "/" + name; }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string captureLog() {
        const std::string path = writable("test.log");
        eng::Log::setFile(path);
        eng::Log::setLevel(eng::LogLevel::Debug);
        return path;
    }

    std::string dir_, sourceDir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    std::unique_ptr<mjtest::RecordingDialogs> dialogs_;
    std::unique_ptr<NotificationRecorder> recorder_;
};

// A SOAP answer in the service's style carrying `result` (already escaped for XML).
inline std::string soapAnswer(const std::string& method, const std::string& escapedResult) {
    // For "Login" this nests LoginResult in LoginResponse in Body in Envelope. The result text
    // must stay at this fourth level, because LB_WebServiceHelp::xmlParse finds it by depth and
    // not by name.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           method + "Response xmlns=\"http://tempuri.org/\"><" + method + "Result>" + escapedResult + "</" +
           method + "Result></" + method + "Response></soap:Body></soap:Envelope>";
}
