#pragma once
// The credentials and choices of the current sign-in attempt. The password never reaches a log.

#include <cstdint>
#include <string>

#include "account/Synthesize.h"
#include "engine/Ref.h"

class LB_Token : public eng::Ref {
  public:
    // Login types.
    static constexpr int32_t kLoginAccount = 1;
    static constexpr int32_t kLoginGuest = 5;
    static constexpr int32_t kLoginWeChat = 6;

    static LB_Token* getInstance();
    static void destroyInstance();

    // Accessors, in slot order.
    LB_SYNTHESIZE(bool, m_isOldAccount, IsOldAccount)
    LB_SYNTHESIZE(bool, m_isRemeber, IsRemeber)
    LB_SYNTHESIZE(int32_t, m_loginType, LoginType)
    LB_SYNTHESIZE_REF(std::string, m_registerAccount, RegisterAccount)
    LB_SYNTHESIZE_REF(std::string, m_registerPassword, RegisterPassword)
    LB_SYNTHESIZE_REF(std::string, m_recommendPerson, RecommendPerson)
    LB_SYNTHESIZE(int32_t, m_headImageIndex, HeadImageIndex)
    LB_SYNTHESIZE_REF(std::string, m_gameId, GameId)

  public:
    const std::string& getAccount() const { return m_account; }
    void setAccount(const std::string& a) { m_account = a; }
    const std::string& getPassword() const { return m_password; }
    void setPassword(const std::string& p) { m_password = p; }
    void setAccountData(const std::string& account, const std::string& password);
    // Logs the account (never the password) and returns the logged text.
    std::string description() const;

  private:
    LB_Token() = default;
    std::string m_account;
    std::string m_password;
};
