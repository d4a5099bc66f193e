/*
 * Checks how LB_GameCfg reads its settings from XML text and from the shipped file, and which file
 * KitSettings uses. Most tests wrap a few elements with cfgWith, pass them to readCfgText and read
 * the getters. Text that fails to parse must leave the earlier settings alone. The two tests on
 * shipped files pin exact values, so a change to those files has to be made here as well.
 */
#include "AppFixture.h"

namespace {

// Supplies the declaration and the single root element that a well-formed document needs, so
// callers write only the settings.
std::string cfgWith(const std::string& body) {
    return "<?xml version=\"1.0\"?><GameCfg>" + body + "</GameCfg>";
}

}  // namespace

class ConfigTest : public AppTest {};

TEST_F(ConfigTest, ShowBuildIsOnOnlyForTheTextOne) {
    // The text is compared as a whole and not read as a number or a boolean: "true" and "11" both
    // leave the setting off, and so does an empty element.
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"1", true}, {"true", false}, {"0", false}, {"11", false}, {"", false}};
    for (const auto& c : cases) {
        // Each case gets a new instance; otherwise the setting switched on by the first case could
        // carry over into the next ones.
        LB_GameCfg::destroyInstance();
        ASSERT_TRUE(LB_GameCfg::getInstance()->readCfgText(
            cfgWith(std::string("<ShowBuild>") + c.text + "</ShowBuild>")));
        EXPECT_EQ(LB_GameCfg::getInstance()->getShowBuild(), c.on) << '"' << c.text << '"';
    }
}

TEST_F(ConfigTest, EveryElementLandsInItsSettingAndLaterOnesWin) {
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    // Android_Server appears twice to show that the second value replaces the first, and the
    // unknown element shows that an unexpected name does not make the read fail.
    ASSERT_TRUE(cfg->readCfgText(cfgWith(
        "<Android_Server>10.0.0.1</Android_Server><Android_Server>10.0.0.2</Android_Server>"
        "<IOS_Server>ios-host</IOS_Server><Android_Url>http://web/ws.asmx</Android_Url>"
        "<IOS_Url>http://ios/ws</IOS_Url><AliCarllBackUrl>http://pay/cb</AliCarllBackUrl>"
        "<DefaultNamespace>http://ns/</DefaultNamespace><BuildTime>2024-01-01</BuildTime>"
        "<UmengID>store</UmengID><WeChatHeadUrl>http://img/</WeChatHeadUrl><UpdateUrl>http://up/main</"
        "UpdateUrl>"
        "<AndroidReserve_UpdateUrl>http://up/reserve</AndroidReserve_UpdateUrl>"
        "<IOSReserve_Url>http://up/ios</IOSReserve_Url><WechatShareImg>http://share/img.png</WechatShareImg>"
        "<WechatShareUrl>http://share/</WechatShareUrl><Unknown>x</Unknown>")));
    EXPECT_EQ(cfg->getServer(), "10.0.0.2");
    EXPECT_EQ(cfg->getIosServer(), "ios-host");
    EXPECT_EQ(cfg->getUrl(), "http://web/ws.asmx");
    EXPECT_EQ(cfg->getIosUrl(), "http://ios/ws");
    // Right after loading, the current iOS address equals the main one.
    EXPECT_EQ(cfg->getCurrentIosUrl(), "http://ios/ws");
    EXPECT_EQ(cfg->getAliCarllBackUrl(), "http://pay/cb");
    EXPECT_EQ(cfg->getDefaultNamespace(), "http://ns/");
    EXPECT_EQ(cfg->getBuildTime(), "2024-01-01");
    EXPECT_EQ(cfg->getUmengID(), "store");
    EXPECT_EQ(cfg->getWechatHeadUrl(), "http://img/");
    EXPECT_EQ(cfg->getAndroidUpdateUrl(), "http://up/main");
    // The names do not match here: this getter returns what the IOSReserve_Url element holds.
    EXPECT_EQ(cfg->getIosWebUpdateUrl(), "http://up/ios");
    EXPECT_EQ(cfg->getShareImg(), "http://share/img.png");
    EXPECT_EQ(cfg->getShareURL(), "http://share/");
}

TEST_F(ConfigTest, ChangeUrlServerSwitchesToTheReserveAndBack) {
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    ASSERT_TRUE(
        cfg->readCfgText(cfgWith("<UpdateUrl>http://up/main</UpdateUrl><AndroidReserve_UpdateUrl>http://up/"
                                 "reserve</AndroidReserve_UpdateUrl>")));
    cfg->changeUrlServer(true);
    EXPECT_EQ(cfg->getAndroidUpdateUrl(), "http://up/reserve");
    // The argument says which address to use and does not flip the current one, so a repeated true
    // stays on the reserve.
    cfg->changeUrlServer(true);
    EXPECT_EQ(cfg->getAndroidUpdateUrl(), "http://up/reserve");
    cfg->changeUrlServer(false);
    // Switching to the reserve keeps the main address, which is why false can bring it back
    // without another read.
    EXPECT_EQ(cfg->getAndroidUpdateUrl(), "http://up/main");
}

TEST_F(ConfigTest, EmptyOrMalformedTextIsLoggedAndChangesNothing) {
    const std::string log = captureLog();
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    ASSERT_TRUE(cfg->readCfgText(cfgWith("<Android_Server>keep</Android_Server>")));
    EXPECT_FALSE(cfg->readCfgText(""));
    // The server element is complete but the root is never closed. The value must not be taken, so
    // settings may change only once the whole text has parsed.
    EXPECT_FALSE(cfg->readCfgText("<GameCfg><Android_Server>lost</Android_Server>"));
    EXPECT_EQ(cfg->getServer(), "keep");
    const std::string lines = readFile(log);
    // These checks look for the exact wording of the log lines, so rewording a message means
    // changing it here too.
    EXPECT_NE(lines.find("WWXMLManager::readCfg file data is empty!"), std::string::npos);
    EXPECT_NE(lines.find("WWXMLManager::readCfg Parse data error!"), std::string::npos);
}

TEST_F(ConfigTest, TheShippedFileHoldsTheDevelopmentSettings) {
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    // No path is passed; the file is found through the resource root that the fixture sets.
    ASSERT_TRUE(cfg->readCfg());
    EXPECT_EQ(cfg->getServer(), "127.0.0.1");
    EXPECT_EQ(cfg->getUrl(), "http://127.0.0.1:7680/MahjongService.asmx");
    EXPECT_EQ(cfg->getDefaultNamespace(), "http://tempuri.org/");
    EXPECT_EQ(cfg->getWechatHeadUrl(), "http://127.0.0.1:7680/avatar/");
    EXPECT_EQ(cfg->getUmengID(), "") << "no analytics channel in development";
    EXPECT_FALSE(cfg->getShowBuild());
}

TEST_F(ConfigTest, TheShippedKitSettingsHoldTheDevelopmentIds) {
    // Values are looked up by element name, and no separate load call comes first: the instance
    // reads its file by itself.
    platform::KitSettings* kit = platform::KitSettings::getInstance();
    EXPECT_EQ(kit->get("VoiceAppId"), "1000001");
    EXPECT_EQ(kit->get("ShareKitAppKey"), "1a2b3c4d5e6f7");
    EXPECT_EQ(kit->get("WeChatAppId"), "wx0123456789abcdef");
    EXPECT_EQ(kit->get("WeChatAppSecret"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(kit->get("QQAppId"), "1100000001");
    EXPECT_EQ(kit->get("QQAppKey"), "devqqappkey00001");
    EXPECT_EQ(kit->get("CrashReportAppId"), "900000001");
    EXPECT_EQ(kit->get("AnalyticsAppKey"), "0123456789abcdef01234567");
    EXPECT_EQ(kit->get("VoiceIdentitySuffix"), "Zq3vT9pL2x");
}

TEST_F(ConfigTest, AKitSettingsFileInTheWritableDirectoryWins) {
    // The file is written before this test first asks for the instance, so it is in place when the
    // settings are read.
    writeFile(writable("KitCfg.xml"), "<KitCfg><VoiceAppId>7654321</VoiceAppId></KitCfg>");
    EXPECT_EQ(platform::KitSettings::getInstance()->get("VoiceAppId"), "7654321");
    // An id missing from the writable file is empty even though the shipped file has one, so a
    // replacement has to list every setting that is needed.
    EXPECT_EQ(platform::KitSettings::getInstance()->get("QQAppId"), "") << "one file, not a merge";
}
