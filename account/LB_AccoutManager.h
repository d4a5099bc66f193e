#pragma once
// Holds the one active account store and keeps it in the stored settings: saving the account
// that just signed in, removing one, loading one into the token, and the guest test. Every
// operation does nothing while no store exists.

#include <memory>

#include "account/LB_GameAccountBase.h"
#include "engine/Ref.h"

class LB_AccoutManager : public eng::Ref {
  public:
    // initAccount game types.
    static constexpr int kDefaultStore = 1;
    static constexpr int kTidemarkStore = 2;
    static constexpr int kVozEreStore = 3;

    static LB_AccoutManager* getInstance();
    static void destroyInstance();

    // The default store when "HallCfg" is set or the type is 1; else type 2 or 3 picks an
    // older scheme's store; any other type leaves none.
    void initAccount(int gameType);
    // Saves the signed-in account into slot 0 and persists every slot (not when the account
    // name is empty). clearVisitor empties the guest keys; otherwise a guest sign-in fills them.
    void recordLoginInformation(bool clearVisitor);
    // Position 1..5.
    void removeAccount(int position);
    // Position 1..5: a non-empty slot goes into LB_Token.
    void getLoginInformation(int position);
    bool isVisitorUser() const;

    const LB_GameAccountBase* getAccountStore() const { return store_.get(); }

  private:
    LB_AccoutManager() = default;
    void saveAccount();
    void persistSlots();

    std::unique_ptr<LB_GameAccountBase> store_;
};
