/*
 * Checks how a DesktopHost answers the program's platform calls. A test passes its settings to
 * install, which puts the host into platform::Kits; the functions in platform::hostcalls then
 * reach that host. Results come back as a return value, as a line in listener_.events or as a
 * record in a file read with readRecords. Events are compared after driver_->step(), run once when
 * the calls are done. The settings themselves are tested too, read from a command line or from an
 * XML file.
 */
#include "PlatformFixture.h"
#include "platform/DesktopHost.h"
#include "platform/HostCalls.h"
#include "platform/RecordFile.h"

using platform::DesktopHost;
using platform::DesktopHostConfig;

class DesktopHostTest : public PlatformTest {
  protected:
    // Kits takes ownership of the host, so the returned pointer is a plain view, for tests that go
    // on to use the host directly; it must not be deleted. The listener is registered in the same
    // step, so events raised after install are recorded.
    DesktopHost* install(DesktopHostConfig c = {}) {
        auto h = std::make_unique<DesktopHost>(std::move(c));
        DesktopHost* p = h.get();
        platform::Kits::setHost(std::move(h));
        platform::setNativeListener(&listener_);
        return p;
    }
    // Flattens a record's "args" list into strings, so that one comparison checks number, order
    // and content of the arguments. A record without "args" makes at() throw and fails the test.
    static std::vector<std::string> args(const eng::ValueMap& rec) {
        std::vector<std::string> out;
        for (const auto& v : rec.at("args").asValueVector()) out.push_back(v.asString());
        return out;
    }
    // Registered by address in install, so events have to be delivered while the fixture is alive.
    RecordingListener listener_;
};

TEST_F(DesktopHostTest, CommandLineGivesTheDeepLinkAndTheWeChatCode) {
    DesktopHostConfig c;
    const char* argv[] = {"mj", "--verbose", "--room", "123456", "--wechat-code", "player-2"};
    ASSERT_TRUE(c.applyCommandLine(6, argv));
    EXPECT_EQ(c.deepLinkRoom, "123456");
    EXPECT_EQ(c.weChatCode, "player-2");
    // The flag is the last argument and its value is missing, so parsing reports failure.
    const char* cut[] = {"mj", "--room"};
    EXPECT_FALSE(DesktopHostConfig{}.applyCommandLine(2, cut));
}

TEST_F(DesktopHostTest, StartupInfoDeliversTheFlagsThenTheDeepLink) {
    DesktopHostConfig c;
    c.weChatInstalled = true;
    c.dingTalkInstalled = false;
    c.alipaySupported = false;
    c.deepLinkRoom = "654321";
    install(c)->deliverStartupInfo();
    driver_->step();
    // The order is part of the check. The values for wechat, dingtalk and alipayOk are set above;
    // dingtalkOk 1 and alipay 1 rest on the defaults of the settings.
    EXPECT_EQ(listener_.events, (std::vector<std::string>{"wechat 1", "dingtalk 0", "dingtalkOk 1",
                                                          "alipay 1", "alipayOk 0", "deepLink 654321"}));
}

TEST_F(DesktopHostTest, WeChatSignInAndUpdateCheckAnswerThroughTheNativeEntries) {
    DesktopHostConfig c;
    c.weChatCode = "dev-code";
    c.updateResult = 404;
    install(c);
    platform::hostcalls::loginWX();
    platform::hostcalls::checkAppUpdate();
    driver_->step();
    EXPECT_EQ(listener_.events, (std::vector<std::string>{"wxLogin", "update 404"}));
    EXPECT_EQ(platform::hostcalls::getWeChatCode(), "dev-code");
    // Three host calls were made by now but two records are expected, so not every call leaves
    // one.
    const auto calls = platform::readRecords(DesktopHost::kCallsFile);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].at("method").asString(), "LoginWX");
}

TEST_F(DesktopHostTest, PaymentsAndSharesAreRecorded) {
    install();
    platform::hostcalls::pay({"1", "6", "购买 3 张", "1001", "http://cb"});
    platform::hostcalls::shareLinkToDingTalk({"106", "2", "t", "d", "p", "l"});
    platform::hostcalls::shareToDingTalk({"106", "3", "/x.jpg"});
    const auto pays = platform::readRecords(DesktopHost::kPaymentsFile);
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(args(pays[0]), (std::vector<std::string>{"1", "6", "购买 3 张", "1001", "http://cb"}));
    // Both kinds of share go into one file in call order: index 0 is the link, index 1 the
    // picture.
    const auto shares = platform::readRecords(DesktopHost::kSharesFile);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].at("method").asString(), "ShareLinkToDingTalk");
    EXPECT_EQ(args(shares[1]), (std::vector<std::string>{"106", "3", "/x.jpg"}));
    driver_->step();
    EXPECT_TRUE(listener_.events.empty()) << "payments stay open unless the host completes them";
}

TEST_F(DesktopHostTest, DeviceInformationAndCompletedPayments) {
    DesktopHostConfig c;
    c.phoneInfo = {"s1", "s2", "s3", "s4", "s5"};
    c.completePayments = true;
    install(c);
    platform::hostcalls::pay({"30", "0.01", "1"});
    platform::hostcalls::pay({"1", "6", "t", "1", "u"});
    platform::hostcalls::pay({"2", "1", "prepay"});
    driver_->step();
    // The five phoneInfo strings are expected in a single event, joined by bars, although
    // deliverStartupInfo was not called here.
    EXPECT_EQ(listener_.events,
              (std::vector<std::string>{"phone s1|s2|s3|s4|s5", "addGold", "addWechatGold"}));
}

TEST_F(DesktopHostTest, TheExternalStoragePathIsCreatedUnderTheWritableDirectory) {
    install();
    const std::string path = platform::hostcalls::getSDCardPath();
    // No separator is added before "sdcard", so the writable path has to end with one for the
    // folder to lie inside it.
    EXPECT_EQ(path, eng::FileUtils::getInstance()->getWritablePath() + "sdcard");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(DesktopHostTest, ARemovedMethodIsGoneAndTheRestRemain) {
    DesktopHost* h = install();
    h->removeMethod(platform::javamethods::kGetAppVersion);
    // A version is set after the removal, so the empty answer below comes from the missing method
    // and not from an empty setting.
    h->config().appVersion = "9.9";
    EXPECT_EQ(platform::hostcalls::getAppVersion(), "");
    EXPECT_TRUE(platform::hostcalls::exists(platform::javamethods::kLoginWX));
}

TEST_F(DesktopHostTest, SettingsComeFromTheFileWithTheWritableCopyFirst) {
    // Must be written before load(), which takes no path and finds the file by itself.
    writeFile(
        writable("DesktopHost.xml"),
        "<DesktopHost><AppVersion>3.0</AppVersion><WeChatCode>c9</WeChatCode><UpdateResult>201</UpdateResult>"
        "<PhoneInfo3>13800000000</PhoneInfo3><DingTalkInstalled>0</DingTalkInstalled>"
        "<WeChatOpenId>open-9</WeChatOpenId><WeChatNickname>玩家9</WeChatNickname><WeChatSex>2</WeChatSex>"
        "</DesktopHost>");
    const DesktopHostConfig c = DesktopHostConfig::load();
    EXPECT_EQ(c.appVersion, "3.0");
    EXPECT_EQ(c.weChatCode, "c9");
    EXPECT_EQ(c.updateResult, 201);
    // The element names count from 1 and the array from 0, so PhoneInfo3 lands at index 2.
    EXPECT_EQ(c.phoneInfo[2], "13800000000");
    EXPECT_FALSE(c.dingTalkInstalled);
    EXPECT_TRUE(c.weChatInstalled) << "absent flags keep their defaults";
    EXPECT_EQ(c.weChatOpenId, "open-9");
    EXPECT_EQ(c.weChatNickname, "玩家9");
    EXPECT_EQ(c.weChatSex, 2);
}
