#pragma once
// Keys of the remembered accounts and the WeChat sign-in in the stored settings. Passwords
// ("PassWord_n", "VisitorPassWord", the older schemes' password keys) and the WeChat login secret
// live in the protected store.

#include <string>

namespace accountkeys {

inline constexpr const char* kHallCfg = "HallCfg";
inline constexpr const char* kVisitorAccount = "VisitorAccount";
inline constexpr const char* kVisitorPassWord = "VisitorPassWord";
inline constexpr const char* kVisitorGameID = "VisitorGameID";

// The WeChat sign-in the web service handed out: the user id (plain settings, 0 = none) and the
// login secret (protected store).
inline constexpr const char* kWeChatLoginUserId = "WECHAT_LOGIN_USER_ID";
inline constexpr const char* kWeChatLoginPassword = "WECHAT_LOGIN_PASSWORD";

// Slot n (1..5): prefix followed directly by the digit n.
inline constexpr const char* kAccount = "Account_";
inline constexpr const char* kPassWord = "PassWord_";
inline constexpr const char* kIsRemember = "IsRemember_";
inline constexpr const char* kGameID = "GameID_";
inline constexpr const char* kIsOldAccount = "IsOldAccount_";
inline constexpr const char* kLoginType = "LoginType_";

inline std::string slotKey(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

}  // namespace accountkeys
