// The answers of the sign-in and account operations: what is stored, what LB_User takes and
// what is posted.

#include <filesystem>

#include "WebFixture.h"
#include "account/AccountKeys.h"
#include "platform/Analytics.h"

namespace {

// Feeds JSON texts straight into the client's response methods, without a server, and then checks
// the stores, the LB_User singleton and the notifications gathered by the fixture's recorder.
// Tests that expect a value to survive seed it first with one that differs from the answer's. An
// answer that cannot be parsed is treated per operation: the WeChat login still posts a
// notification, but without an object, while user info and the login notice post nothing.
class AccountHandlerTest : public WebTest {};

// Stands in for the analytics kit and keeps the reported user levels; the other calls do nothing.
// Ownership passes to the kit registry, so the test reads the results through a vector of its own.
class RecordingAnalytics : public platform::Analytics {
  public:
    // Not owned: the vector belongs to the test and has to outlive each call to setUserLevel().
    std::vector<std::string>* levels;
    explicit RecordingAnalytics(std::vector<std::string>* l) : levels(l) {}
    void setSeesionAdapt(bool) override {}
    void startWithAppkey(const std::string&, const std::string&) override {}
    void updateOnlineConfig() override {}
    void periodic(float) override {}
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void event(const std::string&) override {}
    void pay(double, int, double) override {}
    void setUserLevel(const std::string& level) override { levels->push_back(level); }
    void end() override {}
};

}  // namespace

TEST_F(AccountHandlerTest, AWeChatLoginStoresTheIdAndTheSecretInTheProtectedStore) {
    ws()->responseWechatLogin(R"({"Retcode":1,"Messagee":"ok","UserID":1001,"Password":"Zx9-secret"})");
    const Posted* p = last(webnames::kWechatLogin);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->kind, Posted::Kind::Dictionary);
    EXPECT_EQ(p->map.at("Retcode").asInt(), 1);
    EXPECT_EQ(p->map.at("Messagee").asString(), "ok");
    EXPECT_EQ(p->map.at("UserID").asInt(), 1001);
    EXPECT_EQ(p->map.at("Password").asString(), "Zx9-secret");
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(accountkeys::kWeChatLoginUserId), 1001);
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword), "Zx9-secret");
    // Both were flushed: the secret is in the protected file only.
    const std::string plain = readFile(eng::UserDefault::getInstance()->getFilePath());
    const std::string secure = readFile(eng::SecureStore::getInstance()->getFilePath());
    EXPECT_NE(plain.find("WECHAT_LOGIN_USER_ID"), std::string::npos);
    // The two searches belong together. A secret missing from the plain file proves little unless
    // the same text is also found in the protected one.
    EXPECT_EQ(plain.find("Zx9-secret"), std::string::npos);
    EXPECT_NE(secure.find("Zx9-secret"), std::string::npos);
    const auto perms = std::filesystem::status(eng::SecureStore::getInstance()->getFilePath()).permissions();
    // The mask keeps the group and other bits, which must all be clear. Mode 0600 gives 0 and
    // passes, while 0640 leaves 0040 and fails.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// The seeds 77 and the old secret differ from the values in the answer, so an overwrite in spite
// of Retcode 0 would show.
TEST_F(AccountHandlerTest, AFailedWeChatLoginStoresNothingAndKeepsEarlierCredentials) {
    eng::UserDefault::getInstance()->setIntegerForKey(accountkeys::kWeChatLoginUserId, 77);
    eng::SecureStore::getInstance()->setString(accountkeys::kWeChatLoginPassword, "old-secret");
    ws()->responseWechatLogin(R"({"Retcode":0,"Messagee":"授权失败","UserID":1001,"Password":"new"})");
    const Posted* p = last(webnames::kWechatLogin);
    ASSERT_NE(p, nullptr);
    // The whole map is compared: the UserID and Password in the refused answer must not be passed
    // on to listeners either.
    EXPECT_EQ(p->map, (eng::ValueMap{{"Retcode", 0}, {"Messagee", "授权失败"}}));
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(accountkeys::kWeChatLoginUserId), 77);
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword), "old-secret");
}

TEST_F(AccountHandlerTest, AnUnreadableWeChatLoginPostsNoObject) {
    // The third text is valid JSON but an array, so it counts as unreadable just like the empty,
    // the plain and the truncated text.
    for (const char* text : {"", "not json", "[1,2]", "{\"Retcode\":1"}) {
        recorder_->posted.clear();
        ws()->responseWechatLogin(text);
        ASSERT_EQ(recorder_->posted.size(), 1u) << text;
        EXPECT_EQ(recorder_->posted[0].kind, Posted::Kind::None) << text;
    }
    EXPECT_FALSE(eng::SecureStore::getInstance()->has(accountkeys::kWeChatLoginPassword));
}

TEST_F(AccountHandlerTest, UserInfoFillsTheUser) {
    ws()->responseUserInfo(R"({"Retcode":1,"Messagee":"hi","Content":{"CbGender":2,"lv":5,"RoomCardNum":12,
        "UserScoreInfo":{"LGameGold":1500.9,"LInsureScore":-20.7,"LPointNum":3,"LTicketNum":4,"LExperience":99,
        "LWinCount":10,"LLostCount":11,"LDrawCount":1,"LFleeCount":2},
        "c_Compellation":"张三","C_IDNO":"110101199001011234"}})");
    LB_User* u = LB_User::getInstance();
    EXPECT_EQ(u->getGender(), 2);
    EXPECT_EQ(u->getRoomCardCount(), 12);
    // Fractions are cut toward zero: 1500.9 gives 1500 and -20.7 gives -20. Rounding down would
    // give -21 for the second.
    EXPECT_EQ(u->getGameGold(), 1500);
    EXPECT_EQ(u->getInsureGold(), -20);
    EXPECT_EQ(u->getGameShell(), 3);
    EXPECT_EQ(u->getGameTicket(), 4);
    EXPECT_EQ(u->getCurrentExperience(), 99);
    EXPECT_EQ(u->getWinCount(), 10);
    EXPECT_EQ(u->getLoseCount(), 11);
    EXPECT_EQ(u->getDrawCount(), 1);
    EXPECT_EQ(u->getFleeCount(), 2);
    EXPECT_EQ(u->getAntiName(), "张三");
    EXPECT_EQ(u->getAntiIdentify(), "110101199001011234");
    const Posted* p = last(webnames::kUserInfo);
    ASSERT_NE(p, nullptr);
    // Messagee is posted under the key UserMessage. The exact comparison also shows that nothing
    // from Content, such as the name or the identity number, travels with the notification.
    EXPECT_EQ(p->map, (eng::ValueMap{{"UserMessage", "hi"}, {"Retcode", 1}}));
}

// Without Content the card count drops from 9 to 0 but the gold stays at 5. The notification
// carries an empty dictionary, so listeners do not even find a Retcode in it.
TEST_F(AccountHandlerTest, UserInfoWithoutContentStillResetsTheRoomCardsAndPosts) {
    LB_User::getInstance()->setRoomCardCount(9);
    LB_User::getInstance()->setGameGold(5);
    ws()->responseUserInfo(R"({"Retcode":1})");
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 0);
    EXPECT_EQ(LB_User::getInstance()->getGameGold(), 5);
    const Posted* p = last(webnames::kUserInfo);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, Posted::Kind::Dictionary);
    EXPECT_TRUE(p->map.empty());
}

// A score member counts as present only with a usable type: LWinCount holds the text "x", so the
// seeded 40 stays, while the numeric LGameGold is taken. Retcode 2 is passed on as it came.
TEST_F(AccountHandlerTest, UserInfoScoreMembersAreTakenOnlyWhenPresent) {
    LB_User::getInstance()->setWinCount(40);
    ws()->responseUserInfo(
        R"({"Retcode":2,"Content":{"RoomCardNum":3,"UserScoreInfo":{"LGameGold":7,"LWinCount":"x"}}})");
    EXPECT_EQ(LB_User::getInstance()->getGameGold(), 7);
    EXPECT_EQ(LB_User::getInstance()->getWinCount(), 40);
    EXPECT_EQ(last(webnames::kUserInfo)->map, (eng::ValueMap{{"Retcode", 2}}));
}

TEST_F(AccountHandlerTest, UserInfoWithRetcodeZeroPostsRetcodeZero) {
    ws()->responseUserInfo(R"({"Retcode":0,"Messagee":"密码错误","Content":{"RoomCardNum":3}})");
    // The answer offers 3 cards, but with Retcode 0 its Content is not applied.
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 0);
    EXPECT_EQ(last(webnames::kUserInfo)->map, (eng::ValueMap{{"UserMessage", "密码错误"}, {"Retcode", 0}}));
}

// A text that fails to parse leaves the cards at 9, unlike a readable answer without Content,
// which sets them to 0.
TEST_F(AccountHandlerTest, AnUnreadableUserInfoPostsNothingAndKeepsTheCards) {
    LB_User::getInstance()->setRoomCardCount(9);
    ws()->responseUserInfo("");
    ws()->responseUserInfo("{oops}");
    EXPECT_TRUE(recorder_->posted.empty());
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 9);
}

TEST_F(AccountHandlerTest, TheUserLevelGoesToAnalyticsOnlyWhenAChannelIsConfigured) {
    std::vector<std::string> levels;
    platform::Kits::setAnalytics(std::make_unique<RecordingAnalytics>(&levels));
    // With this marker as the channel id the level is held back. The same answer is sent again
    // after a real id is set, so the channel alone makes the difference.
    LB_GameCfg::getInstance()->setUmengID(LB_GameCfg::kNoAnalytics);
    ws()->responseUserInfo(R"({"Retcode":1,"Content":{"lv":5}})");
    EXPECT_TRUE(levels.empty());
    LB_GameCfg::getInstance()->setUmengID("channel-1");
    ws()->responseUserInfo(R"({"Retcode":1,"Content":{"lv":5}})");
    ws()->responseUserInfo(R"({"Retcode":1,"Content":{"lv":"vip3"}})");
    // A numeric level is turned into text, 5 becoming "5", and a level that is already text passes
    // unchanged.
    EXPECT_EQ(levels, (std::vector<std::string>{"5", "vip3"}));
}

TEST_F(AccountHandlerTest, LoginNotice) {
    ws()->responseLoginNotice(R"({"Retcode":1,"Notice":"维护通知","Url":"http://n/p.png","Isshow":2})");
    EXPECT_EQ(last(webnames::kLoginNotice)->map,
              (eng::ValueMap{{"Notice", "维护通知"}, {"WebUrl", "http://n/p.png"}, {"Isshow", 2}}));
    // A refused notice still posts, but with fixed values: both texts empty and Isshow -1,
    // whatever the answer contained. Url reaches listeners as WebUrl.
    ws()->responseLoginNotice(R"({"Retcode":0,"Notice":"x","Isshow":1})");
    EXPECT_EQ(last(webnames::kLoginNotice)->map,
              (eng::ValueMap{{"Notice", ""}, {"WebUrl", ""}, {"Isshow", -1}}));
    // The two earlier notices are still in the recorder and would make the check for an empty list
    // fail.
    recorder_->posted.clear();
    ws()->responseLoginNotice("<html>");
    EXPECT_TRUE(recorder_->posted.empty());
}
