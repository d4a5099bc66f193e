/*
 * Moves account data between the signed-in user, the sign-in token, the in-memory slots and the
 * two settings stores. initAccount must run first, since it creates the slot store that the other
 * operations need. After a sign-in, recordLoginInformation puts the account at the front of the
 * slots and writes them out. Before a later one, getLoginInformation copies a chosen slot back
 * into the shared token. Positions given by callers count from 1, slots from 0.
 */
#include "account/LB_AccoutManager.h"

#include "account/AccountKeys.h"
#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {
LB_AccoutManager* g_manager = nullptr;
}

LB_AccoutManager* LB_AccoutManager::getInstance() {
    if (!g_manager) g_manager = new LB_AccoutManager;
    return g_manager;
}

void LB_AccoutManager::destroyInstance() {
    if (g_manager) g_manager->release();
    g_manager = nullptr;
}

// The "HallCfg" flag outranks the game type. With type 2 and no flag, the older keys are read; the
// first persistSlots then writes those accounts under the current keys and sets the flag, so later
// starts load the default store.
void LB_AccoutManager::initAccount(int gameType) {
    // The derived stores only differ in what their constructors load, so a plain copy of the
    // base part keeps everything.
    if (eng::UserDefault::getInstance()->getBoolForKey(accountkeys::kHallCfg) || gameType == kDefaultStore)
        store_ = std::make_unique<LB_GameAccountBase>(DefaultCfg());
    else if (gameType == kTidemarkStore)
        store_ = std::make_unique<LB_GameAccountBase>(LB_Tidemark());
    else if (gameType == kVozEreStore)
        store_ = std::make_unique<LB_GameAccountBase>(LB_VozEre());
    else
        store_.reset();
}

// Needs a store, which recordLoginInformation checks before calling. Identity and game id come
// from the user, while password, remember choice and login type come from the token.
void LB_AccoutManager::saveAccount() {
    LB_User* user = LB_User::getInstance();
    LB_Token* token = LB_Token::getInstance();
    const std::string gameId = std::to_string(user->getGameId());
    // Starts at the last slot, so an account with an unknown game id pushes out the oldest entry.
    // A known one is replaced where it stands: found in slot 2, slots 0 and 1 move to 1 and 2, and
    // slots 3 and 4 stay put.
    int i = LB_GameAccountBase::kSlots - 1;
    for (int k = 0; k < LB_GameAccountBase::kSlots; ++k) {
        if (store_->m_gameIds[k] == gameId) {
            i = k;
            break;
        }
    }
    store_->shiftDown(i);
    LB_GameAccountBase::Slot s;
    s.account = user->getAccountName();
    s.remember = token->getIsRemeber();
    // Without the remember choice the slot gets an empty password, which also overwrites a stored
    // one when the slots are persisted.
    s.password = s.remember ? token->getPassword() : std::string();
    s.loginType = token->getLoginType();
    s.gameId = gameId;
    s.oldAccount = token->getIsOldAccount() ? 1 : 0;
    store_->setSlot(0, s);
}

void LB_AccoutManager::recordLoginInformation(bool clearVisitor) {
    if (!store_) return;
    LB_User* user = LB_User::getInstance();
    const std::string name = user->getAccountName();
    // Checked before saveAccount, because that shifts the slots and would put a nameless entry at
    // the front.
    if (name.empty()) {
        ENG_LOG("保存的账号为空，将不被保存");
        return;
    }
    saveAccount();
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    eng::SecureStore* secure = eng::SecureStore::getInstance();
    // Clearing wins even when the current sign-in is a guest one. If neither branch applies, the
    // stored guest credentials stay as they are.
    if (clearVisitor) {
        store_->m_visitorAccount.clear();
        store_->m_visitorGameId.clear();
        store_->m_visitorPassword.clear();
        ud->setStringForKey(accountkeys::kVisitorAccount, "");
        ud->setStringForKey(accountkeys::kVisitorGameID, "");
        secure->setString(accountkeys::kVisitorPassWord, "");
    } else if (LB_Token::getInstance()->getLoginType() == LB_Token::kLoginGuest) {
        store_->m_visitorAccount = name;
        store_->m_visitorGameId = std::to_string(user->getGameId());
        store_->m_visitorPassword = user->getPassword();
        ud->setStringForKey(accountkeys::kVisitorAccount, store_->m_visitorAccount);
        ud->setStringForKey(accountkeys::kVisitorGameID, store_->m_visitorGameId);
        secure->setString(accountkeys::kVisitorPassWord, store_->m_visitorPassword);
    }
    persistSlots();
}

void LB_AccoutManager::persistSlots() {
    using namespace accountkeys;
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    eng::SecureStore* secure = eng::SecureStore::getInstance();
    // All five slots are rewritten because one shift or removal can change several of them. Empty
    // slots are written as empty strings, which replace the old values and which loading skips.
    for (int n = 1; n <= LB_GameAccountBase::kSlots; ++n) {
        const LB_GameAccountBase::Slot s = store_->slot(n - 1);
        ud->setStringForKey(slotKey(kAccount, n).c_str(), s.account);
        ud->setStringForKey(slotKey(kGameID, n).c_str(), s.gameId);
        secure->setString(slotKey(kPassWord, n), s.password);
        ud->setBoolForKey(slotKey(kIsRemember, n).c_str(), s.remember);
        ud->setIntegerForKey(slotKey(kLoginType, n).c_str(), s.loginType);
        ud->setBoolForKey(slotKey(kIsOldAccount, n).c_str(), s.oldAccount != 0);
    }
    ud->setBoolForKey(kHallCfg, true);
    // The protected store first: a password must never be only in memory once the plain
    // settings say the slot exists.
    secure->flush();
    ud->flush();
}

void LB_AccoutManager::removeAccount(int position) {
    if (!store_ || position < 1 || position > LB_GameAccountBase::kSlots) return;
    store_->removeSlot(position - 1);
    persistSlots();
}

void LB_AccoutManager::getLoginInformation(int position) {
    if (!store_ || position < 1 || position > LB_GameAccountBase::kSlots) return;
    const LB_GameAccountBase::Slot s = store_->slot(position - 1);
    // An empty slot leaves the token untouched, so its earlier credentials remain.
    if (s.account.empty()) return;
    LB_Token* token = LB_Token::getInstance();
    token->setAccountData(s.account, s.password);
    token->setIsRemeber(s.remember);
    token->setLoginType(s.loginType);
    token->setGameId(s.gameId);
    token->setIsOldAccount(s.oldAccount != 0);
}

bool LB_AccoutManager::isVisitorUser() const {
    if (!store_) return false;
    const LB_Token* token = LB_Token::getInstance();
    // The non-empty tests keep a blank token from matching a store with no guest. Both name and
    // game id must agree; the token's login type plays no part.
    return !store_->m_visitorAccount.empty() && !store_->m_visitorGameId.empty() &&
           store_->m_visitorAccount == token->getAccount() && store_->m_visitorGameId == token->getGameId();
}
