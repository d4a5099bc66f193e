#pragma once
// The remembered accounts: five slots (slot 0 the most recently used) and the guest
// credentials. The derived stores differ only in the stored keys their constructors read.

#include <array>
#include <cstdint>
#include <string>

class LB_GameAccountBase {
  public:
    static constexpr int kSlots = 5;

    struct Slot {
        std::string account;
        std::string password;  // empty unless remembered
        bool remember = false;
        int32_t loginType = 0;
        std::string gameId;
        int32_t oldAccount = 0;
        bool operator==(const Slot&) const = default;
    };

    // Slot i; an index outside 0..4 reads as an empty slot.
    Slot slot(int i) const;
    void setSlot(int i, const Slot& s);
    // Moves slots 0..last-1 one place down (slot `last` is overwritten); slot 0 is left as it was.
    void shiftDown(int last);
    // Removes slot i: the later slots move up and the last one becomes empty.
    void removeSlot(int i);

    std::string m_visitorAccount;
    std::string m_visitorPassword;
    std::array<std::string, kSlots> m_accounts;
    std::array<std::string, kSlots> m_passwords;
    std::array<bool, kSlots> m_remember{};
    std::array<int32_t, kSlots> m_loginTypes{};
    std::array<std::string, kSlots> m_gameIds;
    std::array<int32_t, kSlots> m_oldAccount{};
    std::string m_visitorGameId;
};

// The store of this program's own keys (the "HallCfg" scheme).
class DefaultCfg : public LB_GameAccountBase {
  public:
    DefaultCfg();
};

// Single-account keys of an older build ("username", "password", "RememberPassword", ...).
class LB_Tidemark : public LB_GameAccountBase {
  public:
    LB_Tidemark();
};

// Single-account keys of another older build ("account", "user_password", ...).
class LB_VozEre : public LB_GameAccountBase {
  public:
    LB_VozEre();
};
