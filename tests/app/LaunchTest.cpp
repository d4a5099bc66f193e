/*
 * Launches the application delegate against small configurations written for each test and checks
 * the order of the start-up steps, the window, the search paths, the stored keys and what the kits
 * are told. The configuration has to be in place before the delegate finishes launching, since the
 * launch reads it. Results are read from the singletons, from the record files that the file-based
 * kits write, and from a counting voice kit that takes the real one's place. Further tests cover
 * the delegate's end and the move to the background and back.
 */
#include <algorithm>

#include "AppFixture.h"
#include "app/startup/AppDelegate.h"
#include "engine/ui/Label.h"
#include "platform/RecordFile.h"
#include "voice/VoiceKitBinding.h"

namespace {

// Counts what the application asks of the voice kit.
class CountingVoiceKit : public YVSDK::YVTool {
  public:
    // The counts live outside the kit because the kit is handed over to YVTool. The test can then
    // still read them after the delegate has shut the kit down.
    struct Counts {
        int dispatches = 0;
        int released = 0;
        unsigned long appId = 0;
        std::string path;
    };
    explicit CountingVoiceKit(Counts* c) : c_(c) {}
    bool initSDK(unsigned long appId, const std::string& path, bool, bool) override {
        c_->appId = appId;
        c_->path = path;
        return true;
    }
    void releaseSDK() override { ++c_->released; }
    void dispatchMsg(float dt) override {
        ++c_->dispatches;
        // The base class still gets the call, so counting does not replace its own dispatching.
        YVTool::dispatchMsg(dt);
    }
    void cpLogin(const std::string&, const std::string&) override {}
    void cpLogout() override {}
    void setRecord(unsigned, bool) override {}
    // Returning false here, as in playRecord and isLoginSuccess, presents a kit that never
    // records, plays or gets logged in, so a launch test needs no voice service.
    bool startRecord(const std::string&, int, const std::string&) override { return false; }
    void stopRecord() override {}
    void cancelRecord() override {}
    void upLoadFile(const std::string&, const std::string&) override {}
    bool playRecord(const std::string&, const std::string&, const std::string&) override { return false; }
    void stopPlay() override {}
    bool isLoginSuccess() const override { return false; }
    bool isPlaying() const override { return false; }
    bool isRecordCancelled() const override { return false; }

  private:
    Counts* c_;
};

}  // namespace

class LaunchTest : public AppTest {
  protected:
    // A resource root of its own with this configuration; the kit settings stay the shipped ones.
    void useConfig(const std::string& body) {
        const std::string root = dir_ + "/root";
        writeFile(root + "/res/GameCfg/GameCfg.xml",
                  "<?xml version=\"1.0\"?><GameCfg>" + body + "</GameCfg>");
        // The new root holds nothing but GameCfg.xml, so the shipped kit settings are copied to
        // the writable directory, where they can still be found after the root changes.
        writeFile(writable("KitCfg.xml"), readFile(sourceDir_ + "/res/GameCfg/KitCfg.xml"));
        eng::FileUtils::getInstance()->setDefaultResourceRootPath(root);
    }
    // Returns null both when there is no notification node and when that node has no label, so a
    // test for a missing label needs no case of its own.
    eng::Node* buildLabel() const {
        eng::Node* top = eng::Director::getInstance()->getNotificationNode();
        return top ? top->getChildByName(AppDelegate::kBuildLabelName) : nullptr;
    }
};

TEST_F(LaunchTest, StepsRunInOrderAndAnalyticsStaysOffWithoutAChannel) {
    useConfig("<Android_Server>127.0.0.1</Android_Server>");
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // The whole list is compared, so a step that is added, dropped or moved fails here. Without a
    // channel the list ends at "weChatLoginFlag"; with one, "analytics" follows as the last step.
    const std::vector<std::string> expected{"voice",        "share",       "analyticsChannel", "crashReport",
                                            "window",       "searchPaths", "accounts",         "startupKeys",
                                            "loadingScene", "readCfg",     "weChatLoginFlag"};
    EXPECT_EQ(app.launchSteps(), expected);
    EXPECT_EQ(LB_GameCfg::getInstance()->getUmengID(), "nothing");
    EXPECT_TRUE(platform::readRecords(platform::FileAnalytics::kRecordFile).empty());
}

TEST_F(LaunchTest, AChannelStartsAnalyticsWithTheKeyNeverWrittenOut) {
    useConfig("<UmengID>store-7</UmengID>");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    const auto records = platform::readRecords(platform::FileAnalytics::kRecordFile);
    std::vector<std::string> ops;
    for (const auto& r : records) ops.push_back(r.at("op").asString());
    // The order matters for the next check as well: the channel is read from the second record,
    // which belongs to "startWithAppkey".
    EXPECT_EQ(ops, (std::vector<std::string>{"setSeesionAdapt", "startWithAppkey", "updateOnlineConfig"}));
    EXPECT_EQ(records[1].at("channel").asString(), "store-7");
    // Searches the raw file text instead of a single field, so the key would be found wherever it
    // had been written.
    EXPECT_EQ(readFile(writable("analytics.jsonl")).find("0123456789abcdef01234567"), std::string::npos);
    EXPECT_EQ(app.launchSteps().back(), "analytics");
}

TEST_F(LaunchTest, TheBuildLabelShowsOnlyForShowBuildOne) {
    // Only the text "1" turns the label on; "true" must leave it out. Each pass writes its own
    // configuration and has its own delegate, which is destroyed before the next pass begins.
    for (const char* value : {"true", "1"}) {
        SCOPED_TRACE(value);
        useConfig(std::string("<ShowBuild>") + value +
                  "</ShowBuild><BuildTime>b7</BuildTime><Android_Server>plaza</Android_Server>"
                  "<Android_Url>http://web</Android_Url><UpdateUrl>http://up</UpdateUrl>");
        AppDelegate app;
        app.applicationDidFinishLaunching();
        auto* label = dynamic_cast<eng::Label*>(buildLabel());
        if (std::string(value) == "true") {
            EXPECT_EQ(label, nullptr);
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "build:b7\nsever:plaza\nweb:http://web\nAndroidUpdateUrl:http://up");
        EXPECT_EQ(label->getSystemFontName(), "Helvetica");
        EXPECT_EQ(label->getSystemFontSize(), 30);
        EXPECT_EQ(label->getTextColor(), eng::Color4B(255, 0, 0, 255));
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 1));
        // With the anchor at the label's top left corner and y counted upwards, 720 - 80 = 640
        // puts the label's top 80 below the upper edge of the 720 high window.
        EXPECT_EQ(label->getPosition(), eng::Vec2(80, 720 - 80));
    }
}

TEST_F(LaunchTest, SearchPathsStartupKeysAccountsAndWindow) {
    useConfig("");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    const auto& paths = eng::FileUtils::getInstance()->getSearchPaths();
    // The count is asserted first because the loop uses one index for both lists.
    ASSERT_EQ(paths.size(), AppDelegate::resourceSearchPaths().size());
    const std::string root = eng::FileUtils::getInstance()->getDefaultResourceRootPath();
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(paths[i], root + AppDelegate::resourceSearchPaths()[i] + "/");
    EXPECT_EQ(paths.front(), root + "sound/");
    EXPECT_EQ(paths.back(), root + "res/ORBA_AwardRoom/");

    // Dropping the instance makes the next one load from the file, so these checks see what the
    // launch saved and not just what it held in memory.
    eng::UserDefault::destroyInstance();
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("SystemUpdateFirst"));
    EXPECT_TRUE(eng::UserDefault::getInstance()->hasKey("LOBBY_ANIMA_FIRST_PLAY"));
    // The default of true tells a stored false from a missing key: a missing key would return true
    // and fail.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("LOBBY_ANIMA_FIRST_PLAY", true));
    EXPECT_NE(LB_AccoutManager::getInstance()->getAccountStore(), nullptr)
        << "game type 2: the older-scheme store";
    eng::Director* d = eng::Director::getInstance();
    // The size the game lays itself out in, 1280 by 720, is separate from the size of the window's
    // frame, 960 by 640.
    EXPECT_EQ(d->getWinSize(), eng::Size(1280, 720));
    EXPECT_EQ(d->getFrameSize(), eng::Size(960, 640));

    // The loading scene becomes the running scene only when a frame is processed, so the launch
    // alone is not enough for the checks below.
    clock().step();
    ASSERT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getRunningScene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<LB_LoadingScene*>(d->getRunningScene()->getChildren()[0]), nullptr);
}

TEST_F(LaunchTest, KitsAreStartedFromTheSettingsAndNoSecretReachesALogOrARecord) {
    useConfig("<UmengID>c1</UmengID>");
    const std::string log = captureLog();
    CountingVoiceKit::Counts counts;
    // The counting kit must be in place before the binding and the launch, so that the start-up
    // call reaches it and its id and path are noted.
    YVSDK::YVTool::setInstance(std::make_unique<CountingVoiceKit>(&counts));
    voice::bindToPlatform();
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
        EXPECT_EQ(counts.appId, 1000001u);
        EXPECT_EQ(counts.path, eng::FileUtils::getInstance()->getWritablePath());
        clock().step(3);
        EXPECT_EQ(counts.dispatches, 3) << "the voice pump runs every frame";
    }
    EXPECT_EQ(counts.released, 1);
    clock().step(2);
    EXPECT_EQ(counts.dispatches, 3) << "the pump stopped with the delegate";

    const auto share = platform::readRecords(platform::FileShareKit::kRecordFile);
    ASSERT_EQ(share.size(), 1u);
    const auto& plats = share[0].at("platforms").asValueMap();
    EXPECT_EQ(plats.at("997").asValueMap().at("app_id").asString(), "wx0123456789abcdef");
    EXPECT_EQ(plats.at("998").asValueMap().at("app_id").asString(), "1100000001");
    // Only the presence of the field is checked here, not its value; the app ids above may be
    // written out in full.
    EXPECT_EQ(plats.at("998").asValueMap().count("app_key"), 1u);
    ASSERT_EQ(platform::readRecords(platform::FileCrashReport::kRecordFile).size(), 1u);

    // The log and the three record files are joined after the delegate is gone, so anything
    // written during shutdown is searched too. The loop then looks for each secret in all of that
    // text.
    std::string everything = readFile(log);
    for (const char* f : {"sharekit.jsonl", "analytics.jsonl", "crashreport.jsonl"})
        everything += readFile(writable(f));
    for (const char* secret : {"0123456789abcdef0123456789abcdef", "devqqappkey00001", "1a2b3c4d5e6f7",
                               "0123456789abcdef01234567", "900000001", "Zq3vT9pL2x"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
}

TEST_F(LaunchTest, BackgroundAndForegroundStopAndRestartTheFramesAndTellAnalytics) {
    useConfig("<UmengID>c2</UmengID>");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
    const auto records = platform::readRecords(platform::FileAnalytics::kRecordFile);
    // The launch itself writes analytics records first, so the two of interest are counted from
    // the end. The assertion also keeps size() - 2 from wrapping around on a short list.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].at("op").asString(), "background");
    EXPECT_EQ(records.back().at("op").asString(), "foreground");
}
