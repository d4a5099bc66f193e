/*
 * Holds the player-facing messages in Chinese as compile-time constants; inline lets many source
 * files include them while sharing one definition.
 */
#pragma once
// The texts the web service shows to players ("Messagee"), UTF-8.

namespace server::web::text {

// Names account or password without saying which was wrong, so the text does not tell whether the
// account exists.
inline constexpr const char* kBadCredentials = "帐号或密码错误，请重新登录";
inline constexpr const char* kTryAgain = "服务器繁忙，请稍后再试";
inline constexpr const char* kBadParameter = "请求参数错误";
inline constexpr const char* kWrongKind = "不支持的游戏类型";
inline constexpr const char* kNoSuchUser = "用户不存在";
// Invalid and used codes have separate texts, though both ask the player to authorise again.
inline constexpr const char* kWeChatCodeInvalid = "微信授权无效，请重新授权";
inline constexpr const char* kWeChatCodeUsed = "微信授权已使用，请重新授权";
inline constexpr const char* kNoSuchMatch = "没有找到该对局记录";
inline constexpr const char* kNoSuchRound = "没有找到该局回放";
inline constexpr const char* kNoSuchShareCode = "回放码不存在";
inline constexpr const char* kNoSuchInviter = "邀请码不存在";
inline constexpr const char* kOwnCode = "不能绑定自己的邀请码";
inline constexpr const char* kOwnInvitee = "不能绑定自己邀请的好友";
inline constexpr const char* kAlreadyBound = "您已经绑定过邀请码";
inline constexpr const char* kTooLateToBind = "已超过绑定邀请码的期限";
inline constexpr const char* kBound = "绑定成功";
inline constexpr const char* kNothingToClaim = "暂无可领取的奖励";
inline constexpr const char* kClaimed = "领取成功";
inline constexpr const char* kNoSuchProduct = "没有该商品";

}  // namespace server::web::text
