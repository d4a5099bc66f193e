/*
 * Tests the kits that write records to files in place of real services, and the settings parser.
 * Each kit appends to a file in the test's writable directory, which is read back both as parsed
 * records, for the fields that must be there, and as raw text, for the secrets that must not.
 * Share results come back through a callback once the test steps a frame.
 */
#include "PlatformFixture.h"
#include "platform/RecordFile.h"

using platform::ShareKit;

class KitStandInTest : public PlatformTest {};

TEST_F(KitStandInTest, ShareRegistrationRecordsIdsButNoSecrets) {
    platform::FileShareKit kit;
    kit.registerApp("sharekey-123", {{"997", {{"app_id", "wxid"}, {"app_secret", "wx-secret-1"}}},
                                     {"998", {{"app_id", "qqid"}, {"app_key", "qq-key-1"}}}});
    // The raw text is searched so that a secret would show under whatever key it was written.
    const std::string text = readFile(writable(platform::FileShareKit::kRecordFile));
    for (const char* secret : {"sharekey-123", "wx-secret-1", "qq-key-1"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    const auto recs = platform::readRecords(platform::FileShareKit::kRecordFile);
    ASSERT_EQ(recs.size(), 1u);
    const auto& p = recs[0].at("platforms").asValueMap();
    EXPECT_EQ(p.at("997").asValueMap().at("app_id").asString(), "wxid");
    // The key's entry stays in the record with its value replaced, while app_id is kept as given.
    EXPECT_EQ(p.at("998").asValueMap().at("app_key").asString(), platform::kRedacted);
}

TEST_F(KitStandInTest, SharesAreRecordedAndAnsweredOnTheNextFrame) {
    platform::FileShareKit kit;
    std::vector<int> states;
    auto cb = [&states](int, int state, int platform, const ShareKit::Fields&) {
        // Packs both numbers into one: 123 is state 1 on platform 23, and 222 is state 2 on
        // platform 22.
        states.push_back(state * 100 + platform);
    };
    kit.shareContent(ShareKit::kWeChatMoments, {{"type", "4"}, {"url", "http://x"}}, cb);
    // The first share is still unanswered here but keeps state 1, so the state is fixed when the
    // share is made.
    kit.setNextState(ShareKit::kStateFail);
    kit.shareContent(ShareKit::kWeChatSession, {{"type", "1"}}, cb);
    EXPECT_TRUE(states.empty());
    driver_->step();
    EXPECT_EQ(states, (std::vector<int>{123, 222}));
    const auto recs = platform::readRecords(platform::FileShareKit::kRecordFile);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].at("content").asValueMap().at("url").asString(), "http://x");
}

TEST_F(KitStandInTest, AnalyticsAndCrashReportingRecordWithoutTheirKeys) {
    platform::FileAnalytics a;
    a.startWithAppkey("analytics-key-9", "channel-1");
    a.event("buysuc");
    a.pay(6, 21, 3);
    a.periodic(1);
    a.end();
    platform::FileCrashReport crash;
    crash.initCrashReport("crash-id-7", false);
    EXPECT_EQ(a.periodicCalls(), 1u);
    const auto recs = platform::readRecords(platform::FileAnalytics::kRecordFile);
    // Five calls leave four records: periodic is only counted, which puts end at index 3.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].at("channel").asString(), "channel-1");
    EXPECT_EQ(recs[3].at("op").asString(), "end");
    const std::string text = readFile(writable("analytics.jsonl")) + readFile(writable("crashreport.jsonl"));
    EXPECT_EQ(text.find("analytics-key-9"), std::string::npos);
    EXPECT_EQ(text.find("crash-id-7"), std::string::npos);
}

TEST_F(KitStandInTest, SettingsFilesParseFlatElementsAndRefuseBrokenOnes) {
    platform::SettingsFile f;
    EXPECT_TRUE(f.loadFromText("<S><A>1</A><B></B><A>2</A></S>"));
    // For a repeated element the last value wins, here 2 over 1.
    EXPECT_EQ(f.get("A"), "2");
    // An empty element still counts as present; the default is for names that are absent, like C.
    EXPECT_TRUE(f.has("B"));
    EXPECT_EQ(f.get("C", "def"), "def");
    EXPECT_FALSE(f.loadFromText("<S><A>1</S>"));
    EXPECT_EQ(f.get("A"), "2") << "a broken file changes nothing";
    EXPECT_FALSE(f.loadFirst({writable("none.xml")}));
}
