#pragma once
// The texts the plaza shows to players (UTF-8 here, GBK on the wire).

namespace server::plaza::text {

inline constexpr const char* kBadGuest = "帐号或密码错误，请重新登录";
inline constexpr const char* kTryAgain = "登录失败，请稍后再试";
inline constexpr const char* kGuestsClosed = "游客登录暂未开放";
inline constexpr const char* kTooManyGuests = "注册过于频繁，请稍后再试";
inline constexpr const char* kNoPhoneVerification = "本服务器不支持手机验证";
// Guest accounts are named this, followed by digits.
inline constexpr const char* kGuestPrefix = "游客";
inline constexpr const char* kKindDetail = "私人房";

}  // namespace server::plaza::text
