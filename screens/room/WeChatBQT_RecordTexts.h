#pragma once
// The texts the history, round-list, playback-code and invitation screens show.

namespace recordtext {

inline constexpr const char* kListFailed = "配置消息获取失败，请稍后再试";
inline constexpr const char* kReplayFailed = "获取回放信息失败！";
inline constexpr const char* kShareFailed = "获取分享配置信息失败，请稍后再试";
inline constexpr const char* kNoCode = "请输入他人分享的回放码！";
inline constexpr const char* kDissolved = "房间解散";
inline constexpr const char* kBadInviteCode = "请输入正确的邀请码！";
inline constexpr const char* kClaimFailed = "配置信息获取错误，请稍后再试！";

}  // namespace recordtext
