/*
 * Checks the rules that the LB_User and LB_Token singletons keep: which name is shown, what a
 * reset clears, and how a standard head fills the user. Each test works on the shared instance
 * through its setters and getters. Nicknames go in as GBK bytes and come back as UTF-8. After
 * destroyInstance the next getInstance starts again from the defaults.
 */
#include <cstring>

#include "AccountFixture.h"
#include "engine/Value.h"

TEST_F(AccountTest, AccountNameIsTheGbkNicknameAsUtf8UntilAUserNameIsSet) {
    LB_User* u = LB_User::getInstance();
    u->setAccountName(CodeConverter::UTF8ToGBK("张三丰"));
    EXPECT_EQ(u->getAccountName(), "张三丰");
    // A user name hides the nickname for as long as it is not empty.
    u->setUserName("Display");
    EXPECT_EQ(u->getAccountName(), "Display");
    u->setAccountName(CodeConverter::UTF8ToGBK("李四"));
    EXPECT_EQ(u->getAccountName(), "李四") << "setting the nickname clears the user name";
    // A null pointer is accepted and leaves the name empty.
    u->setAccountName(nullptr);
    EXPECT_EQ(u->getAccountName(), "");
}

TEST_F(AccountTest, AccountNameKeepsAtMostThirtyTwoBytes) {
    LB_User* u = LB_User::getInstance();
    // Plain letters take one byte in both GBK and UTF-8, so cutting 40 to 32 gives the same result
    // in either encoding.
    u->setAccountName(std::string(40, 'a'));
    EXPECT_EQ(u->getAccountName(), std::string(32, 'a'));
}

TEST_F(AccountTest, ResetKeepsPasswordSafeBoxScoreRecordGameScoreRechargeFlagAndSite) {
    LB_User* u = LB_User::getInstance();
    auto* list = eng::Dictionary::create();
    // The list already has a reference from its creation, so the later checks compare with this
    // count instead of a fixed number.
    const unsigned before = list->getReferenceCount();
    u->setRoomListDic(list);
    EXPECT_EQ(list->getReferenceCount(), before + 1);
    u->setPassword("secret");
    u->setInsureGoldAndTagUserScore(70);
    // This setter writes 50 to the game gold and to the score record. The reset splits the pair:
    // the gold returns to 0 while the record keeps 50.
    u->setGameGoldAndLscore(50);
    u->setGameScore(12);
    u->setisRechargeSuc(true);
    u->setSiteID("site");
    u->setRoomCardCount(9);
    u->setGender(2);
    u->setUserID(123);
    u->setIsWeChatLogin(true);

    u->resetUserData();
    EXPECT_EQ(u->getPassword(), "secret");
    EXPECT_EQ(u->getInsureGold(), 70);
    EXPECT_EQ(u->getUserScoreInfo().insureGold, 70);
    EXPECT_EQ(u->getUserScoreInfo().score, 50);
    EXPECT_EQ(u->getGameScore(), 12);
    EXPECT_TRUE(u->getisRechargeSuc());
    EXPECT_EQ(u->getSiteID(), "site");

    EXPECT_EQ(u->getGameGold(), 0);
    // A reset user is not all zeros: the room card count goes back to -1, which stays distinct
    // from a real count of 0, and gender and face id go back to 1.
    EXPECT_EQ(u->getRoomCardCount(), -1);
    EXPECT_EQ(u->getGender(), 1);
    EXPECT_EQ(u->getFaceId(), 1);
    EXPECT_EQ(u->getUserID(), 0u);
    EXPECT_FALSE(u->getIsWeChatLogin());
    EXPECT_EQ(u->getRoomListDic(), nullptr);
    EXPECT_EQ(list->getReferenceCount(), before) << "the dropped list is released";
}

TEST_F(AccountTest, UserDataFromAStandardHeadKeepsTheDisplayName) {
    room::wire::StandardUserHead h;
    h.faceId = 3;
    h.userId = 1001;
    h.gameId = 2002;
    const std::string gbk = CodeConverter::UTF8ToGBK("王五");
    std::memcpy(h.account.data(), gbk.data(), gbk.size());
    h.gender = 2;
    h.memberLevel = 4;
    h.tableId = 5;
    h.chairId = 2;
    h.userStatus = 3;
    h.score.gold = 300;
    h.score.winCount = 6;
    h.score.experience = 9;

    LB_User* u = LB_User::getInstance();
    u->setUserName("Shown");
    // Unlike setAccountName, this stores the new nickname without clearing the user name. "Shown"
    // therefore stays visible, and the nickname from the head appears once the user name is
    // emptied.
    u->upUserData(h);
    EXPECT_EQ(u->getUserID(), 1001u);
    EXPECT_EQ(u->getGameId(), 2002u);
    EXPECT_EQ(u->getFaceId(), 3);
    EXPECT_EQ(u->getGender(), 2);
    EXPECT_EQ(u->getMemeberLv(), 4);
    EXPECT_EQ(u->getChairId(), 2);
    EXPECT_EQ(u->getGameGold(), 300);
    EXPECT_EQ(u->getWinCount(), 6);
    EXPECT_EQ(u->getCurrentExperience(), 9);
    EXPECT_EQ(u->getAccountName(), "Shown");
    u->setUserName("");
    EXPECT_EQ(u->getAccountName(), "王五");
}

TEST_F(AccountTest, TokenDescriptionNamesTheAccountNeverThePassword) {
    LB_Token* t = LB_Token::getInstance();
    t->setAccountData("frank", "pa55word");
    const std::string d = t->description();
    // The name must be found, which shows that the description has content; otherwise an empty
    // string would pass the password check as well.
    EXPECT_NE(d.find("frank"), std::string::npos);
    EXPECT_EQ(d.find("pa55word"), std::string::npos);
}

TEST_F(AccountTest, DestroyInstanceGivesAFreshSingleton) {
    LB_Token::getInstance()->setLoginType(LB_Token::kLoginGuest);
    LB_Token::destroyInstance();
    EXPECT_EQ(LB_Token::getInstance()->getLoginType(), 0);
    // 5 differs from the default of -1, so an instance that survived destroyInstance would be
    // noticed.
    LB_User::getInstance()->setRoomCardCount(5);
    LB_User::destroyInstance();
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), -1);
}
