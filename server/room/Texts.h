#pragma once
// The texts the server shows to players (UTF-8 here, GBK on the wire).

namespace server::room::text {

inline constexpr const char* kBadCredentials = "帐号或密码错误，请重新登录";
inline constexpr const char* kLogonFailed = "登录失败，请稍后再试";
// The store could not answer (a disk or busy failure): nothing is wrong with what the player did.
inline constexpr const char* kStoreBusy = "服务器繁忙，请稍后再试";
inline constexpr const char* kRoomElsewhere = "您的房间在其他服务器上，请重新进入";
// Room cards: "%d" is the number of cards the room needs.
inline constexpr const char* kNotEnoughCardsFmt = "房卡不足，创建该房间需要%d张房卡";
inline constexpr const char* kBadRule = "房间规则无效，请重新选择";
inline constexpr const char* kCreateFailed = "创建房间失败，请稍后再试";
inline constexpr const char* kInOtherRoom = "您已经在其他房间中，请先退出该房间";
inline constexpr const char* kRoomNotFound = "房间不存在或已经解散";
inline constexpr const char* kRoomFull = "房间人数已满";
inline constexpr const char* kRoomOnOtherServer = "该房间不在当前服务器，请重新进入";
// Table system messages; the client recognises "房间已经解散" in the owner's dissolve.
inline constexpr const char* kDissolvedByOwner = "房主解散了房间，房间已经解散";
inline constexpr const char* kRoomClosed = "房间已经解散";
inline constexpr const char* kOfflineDissolved = "有玩家离线超时，房间已经解散";
inline constexpr const char* kOfflineDissolvedMidMatch = "有玩家离线超时，本场比赛已结束";
inline constexpr const char* kYouLeft = "您已退出房间";
inline constexpr const char* kServerStopping = "服务器维护中，房间已经解散";

}  // namespace server::room::text
