/*
 * Checks how Sundry routes what is shared: WeChat content goes to the ShareKit, DingTalk and
 * Alipay content to a method of the host, and refusals and failures to BQT_ShareControl. The
 * fixture installs a fake control and kit but a real DesktopHost, whose calls are read back from
 * its record file. All apps start out installed and supported, so each test switches off just what
 * it is about. A screenshot first passes through a capture function, which most tests replace with
 * one that answers at once.
 */
#include <map>
#include <vector>

#include "AppFixture.h"
#include "app/share/SundryShare.h"
#include "app/ui/WaitingLayer.h"
#include "platform/DesktopHost.h"
#include "platform/RecordFile.h"

namespace {

class FakeControl : public BQT_ShareControl {
  public:
    int type = kWeChat;
    bool running = false;
    std::vector<int> failures;
    std::vector<int> codePrompts;
    std::vector<std::string> prompts;
    // Counts only the switches to on, so a test can see that the flag was raised in between even
    // though it is off again at the end.
    int runningSetTrue = 0;

    int getShareType() const override { return type; }
    bool isScreenShareRunning() const override { return running; }
    void setScreenShareRunning(bool on) override {
        running = on;
        runningSetTrue += on;
    }
    void onWeChatShareFailed(int code) override { failures.push_back(code); }
    void showSysPromptLayer(int code) override { codePrompts.push_back(code); }
    void showSysPromptLayer(const std::string& text) override { prompts.push_back(text); }
};

// Keeps what is shared; the callback is answered by the test.
class FakeShareKit : public platform::ShareKit {
  public:
    struct Share {
        int platform;
        Fields content;
        Callback callback;
    };
    std::vector<Share> shares;
    void registerApp(const std::string&, const std::map<std::string, Fields>&) override {}
    // Does not answer, so a share stays open, with its waiting overlay, until the test calls the
    // stored callback.
    void shareContent(int platform, const Fields& content, Callback cb) override {
        shares.push_back({platform, content, std::move(cb)});
    }
};

}  // namespace

class ShareTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The waiting overlay needs a running scene to be added to.
        scene_ = runScene();
        BQT_ShareControl::install(&control_);
        auto kit = std::make_unique<FakeShareKit>();
        // Ownership moves to Kits below; this plain pointer is kept to look at the shares and is
        // valid while that kit stays installed.
        kit_ = kit.get();
        platform::Kits::setShareKit(std::move(kit));
        platform::Kits::setHost(std::make_unique<platform::DesktopHost>(platform::DesktopHostConfig{}));
        LB_AndroidManager* m = LB_AndroidManager::getInstance();
        m->setWeChatInstalled(true);
        m->setDingTalkInstalled(true);
        m->setDingTalkSupported(true);
        m->setAlipayInstalled(true);
        m->setAlipaySupported(true);
    }
    bool waiting() const { return scene_->getChildByName(WaitingLayer::kName) != nullptr; }
    // Reads the file anew on each call and returns all records so far, the latest last.
    std::vector<eng::ValueMap> hostShares() const {
        return platform::readRecords(platform::DesktopHost::kSharesFile);
    }
    // Turns every argument into text, so numbers and strings compare alike: 106 becomes "106".
    static std::vector<std::string> args(const eng::ValueMap& rec) {
        std::vector<std::string> out;
        for (const auto& v : rec.at("args").asValueVector()) out.push_back(v.asString());
        return out;
    }
    // Captures write a small file and succeed, or fail, and note the path.
    void installCapture(bool ok) {
        Sundry::setScreenCapture(
            [this, ok](const std::string& path, std::function<void(bool, const std::string&)> done) {
                // Noted before the outcome, so failed captures are listed as well.
                captured_.push_back(path);
                if (ok) writeFile(path, "png");
                // Answers before the capture returns, so the whole screenshot flow has run when
                // shareCaptureScreen comes back.
                done(ok, path);
            });
    }

    FakeControl control_;
    FakeShareKit* kit_ = nullptr;
    eng::Scene* scene_ = nullptr;
    std::vector<std::string> captured_;
};

TEST_F(ShareTest, InviteSharesAWebPageWithTheWaitingOverlayUntilTheResult) {
    for (bool moments : {false, true}) {
        // Drops the share of the first round, so index 0 is this round's share.
        kit_->shares.clear();
        Sundry::shareInviteFriendFunction("T", "C", "http://img", "http://link", moments);
        ASSERT_EQ(kit_->shares.size(), 1u);
        // The last argument only picks the platform, 22 or 23; the content is the same for both.
        EXPECT_EQ(kit_->shares[0].platform, moments ? 23 : 22);
        EXPECT_EQ(kit_->shares[0].content, (platform::ShareKit::Fields{{"title", "T"},
                                                                       {"content", "C"},
                                                                       {"image", "http://img"},
                                                                       {"url", "http://link"},
                                                                       {"type", "4"}}));
        EXPECT_TRUE(waiting());
        kit_->shares[0].callback(1, platform::ShareKit::kStateSuccess, 22, {});
        EXPECT_FALSE(waiting());
    }
    EXPECT_TRUE(control_.failures.empty());
}

TEST_F(ShareTest, AFailedShareReportsTwelveTen) {
    Sundry::shareInviteFriendFunction("T", "C", "", "", false);
    // The kit accepted the share and failed later, which gives code 1210; a missing WeChat is
    // found beforehand and gives 1211.
    kit_->shares[0].callback(1, platform::ShareKit::kStateFail, 22, {});
    EXPECT_EQ(control_.failures, (std::vector<int>{1210}));
    EXPECT_FALSE(waiting());
}

TEST_F(ShareTest, PlaybackCodeNeedsWeChat) {
    Sundry::sharePlaybackCodeFunction("884422");
    ASSERT_EQ(kit_->shares.size(), 1u);
    EXPECT_EQ(kit_->shares[0].content, (platform::ShareKit::Fields{{"content", "884422"}, {"type", "1"}}));
    LB_AndroidManager::getInstance()->setWeChatInstalled(false);
    Sundry::sharePlaybackCodeFunction("884422");
    // Still the one share from before: the second call ended before it reached the kit.
    EXPECT_EQ(kit_->shares.size(), 1u);
    EXPECT_EQ(control_.failures, (std::vector<int>{1211}));
}

TEST_F(ShareTest, LinkSharesCheckInstalledThenVersionThenGoToTheHost) {
    // The installed check comes first: the fourth case fails both checks and gets only the install
    // prompt. The version prompt needs an app that is installed but not supported.
    const struct {
        bool dingTalk;  // else Alipay
        bool installed, supported;
        const char* prompt;  // "" when shared
    } cases[] = {{true, false, true, "请先安装钉钉"},
                 {true, true, false, "钉钉版本过低"},
                 {true, true, true, ""},
                 {false, false, false, "请先安装支付宝"},
                 {false, true, false, "支付宝版本过低"},
                 {false, true, true, ""}};
    // The record file grows over the loop, so this holds the number of records expected so far: 1
    // after the third case, 2 after the sixth.
    size_t shared = 0;
    for (const auto& c : cases) {
        LB_AndroidManager* m = LB_AndroidManager::getInstance();
        control_.prompts.clear();
        if (c.dingTalk) {
            m->setDingTalkInstalled(c.installed);
            m->setDingTalkSupported(c.supported);
            Sundry::shareLinkToDingTalk("title", "desc", "pic", "http://l");
        } else {
            m->setAlipayInstalled(c.installed);
            m->setAlipaySupported(c.supported);
            Sundry::shareWebLinkToZFB("title", "desc", "pic", "http://l");
        }
        if (*c.prompt) {
            EXPECT_EQ(control_.prompts, (std::vector<std::string>{c.prompt}));
            EXPECT_EQ(hostShares().size(), shared);
            continue;
        }
        EXPECT_TRUE(control_.prompts.empty());
        const auto recs = hostShares();
        ASSERT_EQ(recs.size(), ++shared);
        // Alipay links go through the same host method, despite its name; the second argument
        // tells them apart, "2" for DingTalk and "4" for Alipay.
        EXPECT_EQ(recs.back().at("method").asString(), "ShareLinkToDingTalk");
        EXPECT_EQ(args(recs.back()), (std::vector<std::string>{"106", c.dingTalk ? "2" : "4", "title", "desc",
                                                               "pic", "http://l"}));
    }
}

TEST_F(ShareTest, ADingTalkScreenshotWithoutDingTalkPromptsAndStillCapturesAndHandsItOver) {
    installCapture(true);
    control_.type = BQT_ShareControl::kDingTalk;
    // Unlike a missing WeChat, a missing DingTalk only prompts here and does not end the flow: the
    // capture runs and the host gets the file.
    LB_AndroidManager::getInstance()->setDingTalkInstalled(false);
    Sundry::shareCaptureScreen("WeChatBQTResult.jpg");
    EXPECT_EQ(control_.prompts, (std::vector<std::string>{"请先安装钉钉"}));
    ASSERT_EQ(captured_.size(), 1u);
    EXPECT_EQ(captured_[0], writable("sdcard/Orvanta/WeChatBQTResult.jpg"));
    const auto recs = hostShares();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].at("method").asString(), "ShareToDingTalk");
    EXPECT_EQ(args(recs[0]), (std::vector<std::string>{"106", "1", captured_[0]}));
    // Raised once for the capture and lowered again by the end, so the next screenshot is not
    // turned away.
    EXPECT_EQ(control_.runningSetTrue, 1);
    EXPECT_FALSE(control_.running);
}

TEST_F(ShareTest, ScreenshotsGoToTheirTargets) {
    installCapture(true);
    control_.type = BQT_ShareControl::kAlipay;
    Sundry::shareCaptureScreen("a.jpg");
    ASSERT_EQ(hostShares().size(), 1u);
    // A screenshot for Alipay carries "3" where one for DingTalk carries "1".
    EXPECT_EQ(args(hostShares()[0]), (std::vector<std::string>{"106", "3", captured_[0]}));

    control_.type = BQT_ShareControl::kWeChat;
    Sundry::shareCaptureScreen("w.jpg");
    ASSERT_EQ(kit_->shares.size(), 1u);
    EXPECT_EQ(kit_->shares[0].platform, 22);
    // The second capture of this test, hence index 1; index 0 is the Alipay picture.
    EXPECT_EQ(kit_->shares[0].content, (platform::ShareKit::Fields{{"image", captured_[1]}, {"type", "2"}}));
    // The kit has not answered yet, so the overlay is still up.
    EXPECT_TRUE(waiting());
}

TEST_F(ShareTest, AWeChatScreenshotWithoutWeChatStopsBeforeCapturing) {
    installCapture(true);
    LB_AndroidManager::getInstance()->setWeChatInstalled(false);
    Sundry::shareCaptureScreen("w.jpg");
    EXPECT_EQ(control_.failures, (std::vector<int>{1211}));
    EXPECT_TRUE(captured_.empty());
    // The check for WeChat comes before the flag is raised, so stopping here leaves nothing to
    // reset.
    EXPECT_EQ(control_.runningSetTrue, 0);
}

TEST_F(ShareTest, AFailedCaptureShowsPromptTwelveOhNine) {
    installCapture(false);
    Sundry::shareCaptureScreen("w.jpg");
    // Goes to the prompt overload that takes a code, not to the WeChat failure list.
    EXPECT_EQ(control_.codePrompts, (std::vector<int>{1209}));
    // A failed capture must lower the flag too, or every later screenshot would be ignored as if
    // one were still running.
    EXPECT_FALSE(control_.running);
    EXPECT_TRUE(kit_->shares.empty());
}

TEST_F(ShareTest, AScreenshotWhileOneRunsIsIgnored) {
    installCapture(true);
    // The flag itself is the guard: no capture is under way, yet the call does nothing.
    control_.running = true;
    Sundry::shareCaptureScreen("w.jpg");
    EXPECT_TRUE(captured_.empty());
}

TEST_F(ShareTest, AnOlderScreenshotOfTheSameNameIsRemovedFirst) {
    const std::string path = writable("sdcard/Orvanta/w.jpg");
    writeFile(path, "old");
    // Starts as true so that the test also fails when the capture is never called.
    bool existedAtCapture = true;
    Sundry::setScreenCapture([&](const std::string& p, std::function<void(bool, const std::string&)> done) {
        // Has to be checked inside the capture, the moment by which the old file must be gone.
        existedAtCapture = std::filesystem::exists(p);
        done(false, p);
    });
    Sundry::shareCaptureScreen("w.jpg");
    EXPECT_FALSE(existedAtCapture);
}

TEST_F(ShareTest, WithoutAStoragePathTheBareFileNameIsUsed) {
    std::string asked;
    Sundry::setScreenCapture([&](const std::string& p, std::function<void(bool, const std::string&)> done) {
        asked = p;
        done(false, p);
    });
    // Held by a plain pointer of its concrete type, because the method has to be removed before
    // Kits takes ownership.
    auto* host = new platform::DesktopHost(platform::DesktopHostConfig{});
    // Without this method the host cannot supply the storage directory, so no folder is put before
    // the name.
    host->removeMethod(platform::javamethods::kGetSDCardPath);
    platform::Kits::setHost(std::unique_ptr<platform::HostActivity>(host));
    Sundry::shareCaptureScreen("bare.jpg");
    EXPECT_EQ(asked, "bare.jpg");
}

TEST_F(ShareTest, WithoutACaptureInstalledTheEngineCapturesTheScreen) {
    // Null takes out any replacement, so the engine's own capture is used.
    Sundry::setScreenCapture(nullptr);
    Sundry::shareCaptureScreen("real.png");
    // The engine delivers the picture later, so here the flag is still up when the call returns,
    // unlike with the replaced captures.
    EXPECT_TRUE(control_.running);
    // Runs the clock until the kit receives the share, for at most 5 s; the assertion keeps the
    // lines below from reading an empty list.
    ASSERT_TRUE(clock().runUntil([this] { return !kit_->shares.empty(); }, 5.0));
    const std::string path = writable("sdcard/Orvanta/real.png");
    EXPECT_EQ(kit_->shares[0].content.at("image"), path);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    EXPECT_FALSE(control_.running);
}
