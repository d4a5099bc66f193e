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
// A create-room value the create screen does not offer.
inline constexpr const char* kBadRuleHands = "房间规则无效：局数只能是4局或8局，请重新选择";
inline constexpr const char* kBadRuleCiKind = "房间规则无效：只能选择软次或硬次，请重新选择";
inline constexpr const char* kBadRuleHonours = "房间规则无效：只能选择带字牌或不带字牌，请重新选择";
inline constexpr const char* kBadRuleGangBase = "房间规则无效：杠底只能是1到3，请重新选择";
inline constexpr const char* kBadRuleCiBase = "房间规则无效：次底只能是5到10，请重新选择";
// "%d": the gang base, then the lowest multiplier it allows.
inline constexpr const char* kBadRuleSelfDrawFmt = "房间规则无效：杠底为%d时自摸番只能是%d到5，请重新选择";
inline constexpr const char* kCreateFailed = "创建房间失败，请稍后再试";
inline constexpr const char* kInOtherRoom = "您已经在其他房间中，请先退出该房间";
inline constexpr const char* kRoomNotFound = "房间不存在或已经解散";
inline constexpr const char* kRoomFull = "房间人数已满";
inline constexpr const char* kRoomOnOtherServer = "该房间不在当前服务器，请重新进入";
// To a player who talks faster than the chat limit.
inline constexpr const char* kChatTooFast = "您发言太频繁了，请稍后再说";
// Table system messages; the client recognises "房间已经解散" in the owner's dissolve.
inline constexpr const char* kDissolvedByOwner = "房主解散了房间，房间已经解散";
inline constexpr const char* kRoomClosed = "房间已经解散";
inline constexpr const char* kOfflineDissolved = "有玩家离线超时，房间已经解散";
inline constexpr const char* kOfflineDissolvedMidMatch = "有玩家离线超时，本场比赛已结束";
inline constexpr const char* kYouLeft = "您已退出房间";
// The server stops for maintenance and keeps its rooms (an alert: the table stays open).
inline constexpr const char* kServerMaintenance = "服务器维护中，请稍后重新进入，房间和牌局会为您保留";
// Too many failed logons: "%d" is the number of seconds to wait.
inline constexpr const char* kTooManyFailuresFmt = "登录失败次数过多，请%d秒后再试";

}  // namespace server::room::text
