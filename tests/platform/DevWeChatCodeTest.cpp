// The desktop host's WeChat sign-in: the development code it hands out is one the reference web
// service accepts, for the configured identity, signed with the kit's key; every sign-in gets a
// fresh code; without WeChat the host answers with the "install WeChat" entry.

#include <ctime>

#include "PlatformFixture.h"
#include "platform/DesktopHost.h"
#include "platform/DevWeChatCode.h"
#include "platform/HostCalls.h"
#include "server/web/DevWeChat.h"
#include "server/web/WebSettings.h"

namespace {

using platform::DesktopHost;
using platform::DesktopHostConfig;

// Joins the two sides of the sign-in: the code comes from the host through hostcalls and is read
// back with the web service's own readDevCode, so a change of format or signature on one side
// alone fails here.
class DevWeChatCodeTest : public PlatformTest {
  protected:
    // Kits owns the host from here on; the returned pointer is for access only.
    DesktopHost* install(DesktopHostConfig c) {
        auto h = std::make_unique<DesktopHost>(std::move(c));
        DesktopHost* p = h.get();
        platform::Kits::setHost(std::move(h));
        platform::setNativeListener(&listener_);
        return p;
    }
    // Settings for one identity; the sex is fixed at 2, which the test below expects back as
    // gender 2.
    static DesktopHostConfig player(const std::string& openId, const std::string& name) {
        DesktopHostConfig c;
        c.weChatOpenId = openId;
        c.weChatNickname = name;
        c.weChatSex = 2;
        return c;
    }
    // What the web service makes of a code, with its default key.
    static bool accepted(const std::string& code, server::web::DevCode* out, std::string* why) {
        // Default settings supply both the key and the age limit. The age is measured against the
        // current time, so a code has to be read soon after its sign-in.
        const server::web::WebSettings s;
        return server::web::readDevCode(code, s.wechatDevKey, static_cast<std::int64_t>(std::time(nullptr)),
                                        s.wechatCodeMaxAgeSeconds, out, why);
    }
    RecordingListener listener_;
};

TEST_F(DevWeChatCodeTest, TheSignInHandsOutACodeTheWebServiceAcceptsForTheIdentity) {
    install(player("desk-7", "桌面玩家七"));
    platform::hostcalls::loginWX();
    driver_->step();
    EXPECT_EQ(listener_.events, std::vector<std::string>{"wxLogin"});
    // The code is fetched after the wxLogin event here, but the tests below fetch it without a
    // step, so it is ready once loginWX returns.
    const std::string code = platform::hostcalls::getWeChatCode();
    server::web::DevCode read;
    std::string why;
    ASSERT_TRUE(accepted(code, &read, &why)) << why;
    EXPECT_EQ(read.profile.openId, "desk-7");
    EXPECT_EQ(read.profile.nickname, "桌面玩家七");
    EXPECT_EQ(read.profile.gender, 2);
    EXPECT_GE(read.nonce.size(), 8u);
}

TEST_F(DevWeChatCodeTest, TheKeyComesFromTheKitSettings) {
    // Set before install and sign-in, so the key is in place whichever of them reads it.
    platform::KitSettings::getInstance()->set("WeChatAppSecret", "another-key-of-a-deployment");
    install(player("desk-8", "八"));
    platform::hostcalls::loginWX();
    const std::string code = platform::hostcalls::getWeChatCode();
    server::web::DevCode read;
    std::string why;
    EXPECT_FALSE(accepted(code, &read, &why)) << "signed with the deployment's key, not the default";
    // The same code is read again, now with the deployment's key and a limit of 300 seconds. Its
    // success shows that the refusal above was due to the key and not to a malformed code.
    EXPECT_TRUE(server::web::readDevCode(code, "another-key-of-a-deployment",
                                         static_cast<std::int64_t>(std::time(nullptr)), 300, &read, &why))
        << why;
}

TEST_F(DevWeChatCodeTest, EverySignInGetsAFreshCode) {
    install(player("desk-9", "九"));
    platform::hostcalls::loginWX();
    const std::string first = platform::hostcalls::getWeChatCode();
    platform::hostcalls::loginWX();
    const std::string second = platform::hostcalls::getWeChatCode();
    // The identity is the same and both sign-ins usually fall within one second, so neither can be
    // relied on to make the codes differ.
    EXPECT_NE(first, second) << "a code logs in once, so each sign-in needs its own nonce";
}

TEST_F(DevWeChatCodeTest, WithoutWeChatTheHostAsksToInstallIt) {
    // The identity is complete, so the missing WeChat is the one reason left for getting no code.
    DesktopHostConfig c = player("desk-10", "十");
    c.weChatInstalled = false;
    install(c);
    platform::hostcalls::loginWX();
    driver_->step();
    EXPECT_EQ(listener_.events, std::vector<std::string>{"installWechat"});
    EXPECT_EQ(platform::hostcalls::getWeChatCode(), "");
}

TEST_F(DevWeChatCodeTest, CommandLineChoosesTheIdentity) {
    DesktopHostConfig c;
    const char* argv[] = {"mj", "--wechat-id", "open-3", "--wechat-name", "玩家3"};
    // The count of 5 covers the program name and two pairs of flag and value.
    ASSERT_TRUE(c.applyCommandLine(5, argv));
    EXPECT_EQ(c.weChatOpenId, "open-3");
    EXPECT_EQ(c.weChatNickname, "玩家3");
    // Here the flag ends the list without its value.
    const char* cut[] = {"mj", "--wechat-id"};
    EXPECT_FALSE(DesktopHostConfig{}.applyCommandLine(2, cut));
}

// Inputs of one, two and three bytes give two, three and four characters, where padded Base64
// would give four each time. The last case covers the two characters that differ from the standard
// alphabet: the bytes fb ff bf split into the six-bit values 62, 63, 62, 63, written as - and _
// instead of + and /.
TEST(Base64Url, HasNoPaddingAndTheUrlSafeAlphabet) {
    EXPECT_EQ(platform::base64UrlEncode(""), "");
    EXPECT_EQ(platform::base64UrlEncode("f"), "Zg");
    EXPECT_EQ(platform::base64UrlEncode("fo"), "Zm8");
    EXPECT_EQ(platform::base64UrlEncode("foo"), "Zm9v");
    EXPECT_EQ(platform::base64UrlEncode("\xfb\xff\xbf"), "-_-_");
}

}  // namespace
