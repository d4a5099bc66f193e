/*
 * Checks the account list and its saved form through real files in a temporary directory. The
 * tests sign in through the fixture, then look at the store in memory or call restart() first, so
 * that the values must come from the files. The list holds five accounts with the latest first.
 * Slots count from 0 in memory, but from 1 in the saved keys and in the manager's position
 * arguments.
 */
#include <vector>

#include "AccountFixture.h"
#include "account/AccountKeys.h"

using accountkeys::slotKey;

namespace {

// Copies the ids in slot order, with "" for an emptied slot. It needs a selected store, because
// the pointer is not checked.
std::vector<std::string> gameIdsInSlots() {
    const LB_GameAccountBase* s = LB_AccoutManager::getInstance()->getAccountStore();
    return {s->m_gameIds.begin(), s->m_gameIds.end()};
}

}  // namespace

class AccountManagerTest : public AccountTest {
  protected:
    void SetUp() override {
        // The base class sets the temporary directory, which has to be in place before the manager
        // opens its store.
        AccountTest::SetUp();
        LB_AccoutManager::getInstance()->initAccount(LB_AccoutManager::kDefaultStore);
    }
    // Slots 0..4 hold game ids 105, 104, 103, 102, 101.
    void fillFiveSlots() {
        for (uint32_t id = 101; id <= 105; ++id) signIn("player" + std::to_string(id), id);
    }
};

TEST_F(AccountManagerTest, SigningInAgainMovesTheSlotToTheFrontAndShiftsOnlyThoseBeforeIt) {
    struct Case {
        uint32_t gameId;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {105, {"105", "104", "103", "102", "101"}},  // already first
        {102, {"102", "105", "104", "103", "101"}},  // slot 3: slot 4 stays
        {101, {"101", "105", "104", "103", "102"}},  // the last slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameId);
        // The cases share one directory, yet each starts from the same order: signing in 101 to
        // 105 again moves each to the front in turn. From 102, 105, 104, 103, 101 this ends at
        // 105, 104, 103, 102, 101.
        LB_AccoutManager::getInstance()->initAccount(LB_AccoutManager::kDefaultStore);
        fillFiveSlots();
        signIn("player" + std::to_string(c.gameId), c.gameId);
        EXPECT_EQ(gameIdsInSlots(), c.order);
    }
}

TEST_F(AccountManagerTest, ASixthAccountDropsTheOldestAndSurvivesARestart) {
    fillFiveSlots();
    signIn("newcomer", 106);
    EXPECT_EQ(gameIdsInSlots(), (std::vector<std::string>{"106", "105", "104", "103", "102"}));

    restart();
    // The other store is requested on purpose: the flag saved by the sign-ins overrides the
    // argument, so the same five accounts come back.
    LB_AccoutManager::getInstance()->initAccount(LB_AccoutManager::kTidemarkStore);  // "HallCfg" wins
    EXPECT_EQ(gameIdsInSlots(), (std::vector<std::string>{"106", "105", "104", "103", "102"}));
    const auto slot0 = LB_AccoutManager::getInstance()->getAccountStore()->slot(0);
    EXPECT_EQ(slot0.account, "newcomer");
    EXPECT_EQ(slot0.password, "pw");
    EXPECT_TRUE(slot0.remember);
    // A login type survives only in memory here; the slot-loading test below reads one back
    // because it does not restart.
    EXPECT_EQ(slot0.loginType, 0) << "the default store does not load login types";
}

TEST_F(AccountManagerTest, RememberOffStoresAnEmptyPasswordEvenOverARememberedOne) {
    signIn("alice", 7, /*remember=*/true, "secret-1");
    // Proves that the password was really saved, so the empty value later means it was
    // overwritten. Key number 1 belongs to slot 0.
    ASSERT_EQ(eng::SecureStore::getInstance()->getString(slotKey(accountkeys::kPassWord, 1)), "secret-1");

    signIn("alice", 7, /*remember=*/false, "secret-1");
    EXPECT_EQ(LB_AccoutManager::getInstance()->getAccountStore()->slot(0).password, "");
    restart();
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(slotKey(accountkeys::kPassWord, 1)), "");
    EXPECT_FALSE(
        eng::UserDefault::getInstance()->getBoolForKey(slotKey(accountkeys::kIsRemember, 1).c_str()));
    // Searching the raw text of both files also catches a copy left under some other key.
    EXPECT_EQ(plainFile().find("secret-1"), std::string::npos);
    EXPECT_EQ(secureFile().find("secret-1"), std::string::npos);
}

TEST_F(AccountManagerTest, PasswordsGoToTheProtectedStoreOnly) {
    signIn("bob", 8, true, "hunter2-secret", LB_Token::kLoginGuest);
    EXPECT_EQ(plainFile().find("hunter2-secret"), std::string::npos);
    // The two positive searches show that both files were written and read, so the missing
    // password above is not just an empty file.
    EXPECT_NE(secureFile().find("hunter2-secret"), std::string::npos);
    EXPECT_NE(plainFile().find("\"Account_1\""), std::string::npos);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(accountkeys::kHallCfg));
}

TEST_F(AccountManagerTest, GuestSignInFillsTheGuestKeysAndClearVisitorEmptiesThem) {
    signIn("guest-77", 77, true, "guest-pass", LB_Token::kLoginGuest);
    restart();
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    EXPECT_EQ(ud->getStringForKey(accountkeys::kVisitorAccount), "guest-77");
    EXPECT_EQ(ud->getStringForKey(accountkeys::kVisitorGameID), "77");
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kVisitorPassWord), "guest-pass");

    // restart() destroyed the manager, so a store must be selected again before this sign-in can
    // be recorded.
    LB_AccoutManager::getInstance()->initAccount(LB_AccoutManager::kDefaultStore);
    signIn("guest-77", 77, true, "guest-pass", LB_Token::kLoginGuest, /*clearVisitor=*/true);
    restart();
    ud = eng::UserDefault::getInstance();
    // The "unset" default tells a key saved as empty from one that is absent; clearing has to
    // leave an empty value.
    EXPECT_EQ(ud->getStringForKey(accountkeys::kVisitorAccount, "unset"), "");
    EXPECT_EQ(ud->getStringForKey(accountkeys::kVisitorGameID, "unset"), "");
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kVisitorPassWord, "unset"), "");
}

TEST_F(AccountManagerTest, AnAccountSignInLeavesTheGuestKeysAlone) {
    signIn("guest-1", 1, true, "gp", LB_Token::kLoginGuest);
    signIn("carol", 2, true, "cp", LB_Token::kLoginAccount);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(accountkeys::kVisitorAccount), "guest-1");
}

TEST_F(AccountManagerTest, AnEmptyAccountNameIsNotSaved) {
    signIn("", 5);
    // Compares the whole slot with a fresh one, and the absent flag shows that the store was not
    // marked as saved either.
    EXPECT_EQ(LB_AccoutManager::getInstance()->getAccountStore()->slot(0), LB_GameAccountBase::Slot{});
    EXPECT_FALSE(eng::UserDefault::getInstance()->hasKey(accountkeys::kHallCfg));
}

TEST_F(AccountManagerTest, RemoveShiftsLaterSlotsUpAndIgnoresPositionsOutsideOneToFive) {
    fillFiveSlots();
    LB_AccoutManager* m = LB_AccoutManager::getInstance();
    m->removeAccount(0);
    m->removeAccount(6);
    EXPECT_EQ(gameIdsInSlots(), (std::vector<std::string>{"105", "104", "103", "102", "101"}));
    // Position 2 is slot 1, which holds 104. The ids 103, 102 and 101 move up by one and the last
    // slot becomes empty.
    m->removeAccount(2);
    EXPECT_EQ(gameIdsInSlots(), (std::vector<std::string>{"105", "103", "102", "101", ""}));
    restart();
    // With "x" as the default, "" means that key 5 was rewritten as empty; a stale entry would
    // still give 101.
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(slotKey(accountkeys::kGameID, 5).c_str(), "x"),
              "");
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(slotKey(accountkeys::kGameID, 2).c_str()),
              "103");
}

TEST_F(AccountManagerTest, LoadingASlotFillsTheTokenAndEmptyOrOutsidePositionsDoNothing) {
    signIn("dave", 42, true, "dp", LB_Token::kLoginWeChat);
    // signIn() filled the token itself, so a fresh one is needed to see what getLoginInformation()
    // puts in.
    LB_Token::destroyInstance();
    LB_AccoutManager* m = LB_AccoutManager::getInstance();
    m->getLoginInformation(2);  // empty slot
    m->getLoginInformation(9);
    EXPECT_EQ(LB_Token::getInstance()->getAccount(), "");
    m->getLoginInformation(1);
    LB_Token* t = LB_Token::getInstance();
    EXPECT_EQ(t->getAccount(), "dave");
    EXPECT_EQ(t->getPassword(), "dp");
    EXPECT_EQ(t->getGameId(), "42");
    EXPECT_EQ(t->getLoginType(), LB_Token::kLoginWeChat);
    EXPECT_TRUE(t->getIsRemeber());
}

TEST_F(AccountManagerTest, GuestTestNeedsBothAccountAndGameIdToMatch) {
    signIn("guest-9", 9, true, "g", LB_Token::kLoginGuest);
    struct Case {
        const char* account;
        const char* gameId;
        bool guest;
    };
    // One pair matches fully; the others differ in the id, give only the beginning of the name, or
    // are empty.
    const Case cases[] = {
        {"guest-9", "9", true}, {"guest-9", "10", false}, {"guest-", "9", false}, {"", "", false}};
    LB_Token* t = LB_Token::getInstance();
    for (const auto& c : cases) {
        t->setAccount(c.account);
        t->setGameId(c.gameId);
        EXPECT_EQ(LB_AccoutManager::getInstance()->isVisitorUser(), c.guest) << c.account << "/" << c.gameId;
    }
}

TEST_F(AccountManagerTest, WithoutAStoreEveryOperationDoesNothing) {
    LB_AccoutManager* m = LB_AccoutManager::getInstance();
    // No store belongs to 7, and the one selected in SetUp() is given up as well. signIn() still
    // fills the user and the token, but the manager must save nothing.
    m->initAccount(7);
    ASSERT_EQ(m->getAccountStore(), nullptr);
    signIn("erin", 3);
    m->removeAccount(1);
    m->getLoginInformation(1);
    EXPECT_FALSE(m->isVisitorUser());
    EXPECT_FALSE(eng::UserDefault::getInstance()->hasKey(accountkeys::kHallCfg));
}
