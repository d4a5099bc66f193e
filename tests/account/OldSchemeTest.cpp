/*
 * Checks that accounts saved under two older key schemes are read into the slots of the account
 * store. writeOldSettings puts the old keys into the plain settings and flushes them, restart()
 * follows, and initAccount then picks the scheme by game type. The parameterised tests run for
 * both Keys values, while the last test covers the remember flag that only the Tidemark scheme
 * stores.
 */
#include "AccountFixture.h"

namespace {

// Holds just the setting names that differ between the schemes; the two game id keys and the guest
// password key are the same in both and stand as literals in writeOldSettings.
struct Keys {
    const char* account;
    const char* password;
    const char* guest;
    bool storesRemember;  // the Tidemark scheme has a remember key; VozEre always remembers
    int gameType;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so a failure shows the account key.
void PrintTo(const Keys& k, std::ostream* os) {
    *os << k.account;
}

const Keys kTidemark{"username", "password", "visrname", true, LB_AccoutManager::kTidemarkStore};
const Keys kVozEre{"account", "user_password", "visaccount", false, LB_AccoutManager::kVozEreStore};

// An older build kept everything, the passwords included, in the plain settings.
void writeOldSettings(const Keys& k, const std::string& account, const std::string& guest, bool remember) {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    ud->setStringForKey("dwGameID", "500");
    ud->setStringForKey("visdwGameID", "900");
    // An empty account leaves out only its name; the ids and the account password are written
    // regardless. A reader therefore has to go by the name to tell whether an account exists.
    if (!account.empty()) ud->setStringForKey(k.account, account);
    ud->setStringForKey(k.password, "old-pass");
    if (k.storesRemember) ud->setBoolForKey("RememberPassword", remember);
    if (!guest.empty()) {
        ud->setStringForKey(k.guest, guest);
        ud->setStringForKey("vispassword", "guest-pass");
    }
    ud->flush();
}

}  // namespace

class OldSchemeTest : public AccountTest, public ::testing::WithParamInterface<Keys> {};

TEST_P(OldSchemeTest, TheGuestTakesSlotOneBesideAnAccount) {
    const Keys& k = GetParam();
    writeOldSettings(k, "olduser", "oldguest", true);
    restart();
    LB_AccoutManager::getInstance()->initAccount(k.gameType);
    const LB_GameAccountBase* s = LB_AccoutManager::getInstance()->getAccountStore();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->slot(0), (LB_GameAccountBase::Slot{"olduser", "old-pass", true, 0, "500", 0}));
    EXPECT_EQ(s->slot(1), (LB_GameAccountBase::Slot{"oldguest", "guest-pass", true, 0, "900", 0}));
    EXPECT_EQ(s->m_visitorAccount, "oldguest");
    EXPECT_EQ(s->m_visitorGameId, "900");
}

TEST_P(OldSchemeTest, AGuestAloneTakesSlotZero) {
    const Keys& k = GetParam();
    writeOldSettings(k, "", "oldguest", false);
    restart();
    LB_AccoutManager::getInstance()->initAccount(k.gameType);
    const LB_GameAccountBase* s = LB_AccoutManager::getInstance()->getAccountStore();
    // The remember flag was written as false where the scheme stores it, yet the guest is expected
    // with true: the stored flag applies to the account only.
    EXPECT_EQ(s->slot(0), (LB_GameAccountBase::Slot{"oldguest", "guest-pass", true, 0, "900", 0}));
    // The settings still hold "old-pass" and the id 500, but without an account name they must not
    // fill a slot.
    EXPECT_EQ(s->slot(1), LB_GameAccountBase::Slot{});
}

TEST_P(OldSchemeTest, PlainPasswordsMoveToTheProtectedStoreOnTheNextSave) {
    const Keys& k = GetParam();
    writeOldSettings(k, "olduser", "", true);
    restart();
    LB_AccoutManager::getInstance()->initAccount(k.gameType);
    signIn("olduser", 500, true, "old-pass");
    // Both halves matter: the password has to be gone from the plain file and still be readable
    // from the secure store.
    EXPECT_EQ(plainFile().find("old-pass"), std::string::npos);
    EXPECT_EQ(eng::SecureStore::getInstance()->getString("PassWord_1"), "old-pass");
}

// The account key serves as the test name suffix. GoogleTest needs these suffixes to be unique and
// free of spaces or punctuation, which a new scheme's key must respect too.
INSTANTIATE_TEST_SUITE_P(Schemes, OldSchemeTest, ::testing::Values(kTidemark, kVozEre),
                         [](const auto& info) { return std::string(info.param.account); });

TEST_F(AccountTest, TidemarkKeepsThePasswordOnlyWhenRemembered) {
    writeOldSettings(kTidemark, "olduser", "", false);
    restart();
    LB_AccoutManager::getInstance()->initAccount(LB_AccoutManager::kTidemarkStore);
    const auto slot0 = LB_AccoutManager::getInstance()->getAccountStore()->slot(0);
    EXPECT_EQ(slot0.account, "olduser");
    EXPECT_FALSE(slot0.remember);
    // "old-pass" is in the settings, but loading drops it because the flag is false; the account
    // name stays.
    EXPECT_EQ(slot0.password, "");
}
