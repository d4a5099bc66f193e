/*
 * Loads remembered accounts from the stored settings into parallel arrays and reorders them as
 * whole slots. A derived constructor fills the arrays, either from the numbered keys or through
 * loadOldScheme for the single-account layouts. After that slot and setSlot carry complete
 * entries, and shiftDown and removeSlot are built on them so that the arrays stay in step. Nothing
 * here writes to the settings; that is left to the owner of the store.
 */
#include "account/LB_GameAccountBase.h"

#include "account/AccountKeys.h"
#include "engine/UserDefault.h"

namespace {

// Shared by the slot operations, so a bad index becomes an empty read or a no-op instead of an
// access outside the arrays.
bool inRange(int i) {
    return i >= 0 && i < LB_GameAccountBase::kSlots;
}

// A text setting, taken only when non-empty.
void takeText(const std::string& key, std::string& into) {
    std::string v = eng::UserDefault::getInstance()->getStringForKey(key.c_str());
    if (!v.empty()) into = std::move(v);
}

// A secret from the protected store (a plain value an older build left is still found).
void takeSecret(const std::string& key, std::string& into) {
    std::string v = eng::SecureStore::getInstance()->getString(key);
    if (!v.empty()) into = std::move(v);
}

struct OldScheme {
    const char* account;
    const char* password;
    const char* rememberKey;  // null: always remembered
    const char* guestAccount;
};

// The older single-account schemes: slot 0 and the guest, which takes slot 0 when that is
// empty and slot 1 otherwise.
void loadOldScheme(LB_GameAccountBase& s, const OldScheme& k) {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    takeText("visdwGameID", s.m_visitorGameId);
    takeText("dwGameID", s.m_gameIds[0]);
    s.m_remember[0] = k.rememberKey ? ud->getBoolForKey(k.rememberKey) : true;
    takeText(k.account, s.m_accounts[0]);
    std::string password;
    takeSecret(k.password, password);
    // The password is dropped unless the remember setting is on, which keeps the rule that an
    // unremembered slot has none.
    if (s.m_remember[0]) s.m_passwords[0] = password;
    takeText(k.guestAccount, s.m_visitorAccount);
    if (!s.m_visitorAccount.empty()) {
        if (s.m_accounts[0].empty())
            s.m_accounts[0] = s.m_visitorAccount;
        else
            s.m_accounts[1] = s.m_visitorAccount;
    }
    takeSecret("vispassword", s.m_visitorPassword);
    if (!s.m_visitorPassword.empty()) {
        // Finds where the guest was just placed. With no saved account the guest name went into
        // slot 0 and the names match, giving 0; with another account saved there they differ,
        // giving 1.
        const int i = (s.m_accounts[0] == s.m_visitorAccount) ? 0 : 1;
        s.m_gameIds[i] = s.m_visitorGameId;
        s.m_passwords[i] = s.m_visitorPassword;
        s.m_remember[i] = true;
    }
}

}  // namespace

LB_GameAccountBase::Slot LB_GameAccountBase::slot(int i) const {
    if (!inRange(i)) return {};
    // The values follow the declaration order of Slot's members, so reordering that struct means
    // reordering this list.
    return {m_accounts[i], m_passwords[i], m_remember[i], m_loginTypes[i], m_gameIds[i], m_oldAccount[i]};
}

void LB_GameAccountBase::setSlot(int i, const Slot& s) {
    if (!inRange(i)) return;
    m_accounts[i] = s.account;
    m_passwords[i] = s.password;
    m_remember[i] = s.remember;
    m_loginTypes[i] = s.loginType;
    m_gameIds[i] = s.gameId;
    m_oldAccount[i] = s.oldAccount;
}

void LB_GameAccountBase::shiftDown(int last) {
    if (!inRange(last)) return;
    // Runs from the high end so that each slot is read before it is overwritten. For last = 2,
    // slot 1 goes to 2, then slot 0 to 1. Slot 0 is then a duplicate until the caller replaces it.
    for (int j = last; j > 0; --j) setSlot(j, slot(j - 1));
}

void LB_GameAccountBase::removeSlot(int i) {
    if (!inRange(i)) return;
    // Removing slot 1 copies 2 to 1, 3 to 2 and 4 to 3; for the last slot the loop does nothing
    // and only the clearing below runs.
    for (int j = i; j < kSlots - 1; ++j) setSlot(j, slot(j + 1));
    setSlot(kSlots - 1, Slot{});
}

DefaultCfg::DefaultCfg() {
    using namespace accountkeys;
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    takeText(kVisitorAccount, m_visitorAccount);
    takeSecret(kVisitorPassWord, m_visitorPassword);
    takeText(kVisitorGameID, m_visitorGameId);
    for (int n = 1; n <= kSlots; ++n) {
        // Stored keys count from 1 and the arrays from 0, so "Account_1" fills slot 0.
        const int i = n - 1;
        takeText(slotKey(kAccount, n), m_accounts[i]);
        takeSecret(slotKey(kPassWord, n), m_passwords[i]);
        m_remember[i] = ud->getBoolForKey(slotKey(kIsRemember, n).c_str());
        takeText(slotKey(kGameID, n), m_gameIds[i]);
        if (ud->getBoolForKey(slotKey(kIsOldAccount, n).c_str())) m_oldAccount[i] = 1;
    }
}

LB_Tidemark::LB_Tidemark() {
    loadOldScheme(*this, {"username", "password", "RememberPassword", "visrname"});
}

LB_VozEre::LB_VozEre() {
    loadOldScheme(*this, {"account", "user_password", nullptr, "visaccount"});
}
