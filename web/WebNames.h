#pragma once
// The names the web client shares with the screens: request tags (each also the name of the
// notification that carries the operation's answer), the failure notifications, the alert texts
// and the settings that hold the service credentials.

namespace webnames {

// --- Request tags; an answer is posted under the tag of its request ---
inline constexpr const char* kWechatLogin = "requestWechatLogin";
inline constexpr const char* kUserInfo = "requestUserInfo";
inline constexpr const char* kLoginNotice = "requestLoginNotice";
inline constexpr const char* kSendUserPhoneInfo = "requestSendUserPhoneInfo";
inline constexpr const char* kShareInfo = "requestWeChatVRSharInfo";
inline constexpr const char* kShareInfo2 = "requestWeChatVRSharInfo2";
inline constexpr const char* kRoomGameList = "requestGetRecordVRRoomGameList";
inline constexpr const char* kRoomGameInfo = "requestGetRecordVRRoomGameInfo";
inline constexpr const char* kReplay = "requestReplay";
inline constexpr const char* kOthersReplay = "requestOthersReplay";
inline constexpr const char* kReplayShareInfo = "requestGetRecordVRRoomOutDateShareInfo";
inline constexpr const char* kBindMode = "requestGetBindMode";
inline constexpr const char* kBindInfo = "requestGetBindInfo";
inline constexpr const char* kBindReward1 = "requestGetBindReward1";
inline constexpr const char* kBindReward2 = "requestGetBindReward2";
inline constexpr const char* kBindShare = "requestBindShareInfoMsg";
inline constexpr const char* kRechargeInfo = "requestRechargeInfo";
inline constexpr const char* kRechargeText = "requestRechargeTEXT";
inline constexpr const char* kWeChatRecharge = "requestWeChatRecharge";
// The tag of the notice picture download (a plain GET).
inline constexpr const char* kLineImage = "GET_LINE_IMAGE";

// --- Transport failures ---
inline constexpr const char* kRechargeFail = "RUQUEST_FAIL_DISCONNET";
inline constexpr const char* kBindInfoFail = "REQUEST_GET_BQT_BIND_INFO_FAIL_DISCONNET";
inline constexpr const char* kBindReward1Fail = "REQUEST_GET_BQT_BIND_REWARD1_FAIL_DISCONNET";
inline constexpr const char* kBindReward2Fail = "REQUEST_GET_BQT_BIND_REWARD2_FAIL_DISCONNET";
inline constexpr const char* kShareInfoFail = "WECHAT_SHARE_RUQUEST_FAIL_DISCONNET";
inline constexpr const char* kBindShareFail = "BIND_SHARE_RUQUEST_FAIL_DISCONNET";
inline constexpr const char* kRoomGameListFail = "REQUEST_GET_RECORD_BQTROOMGAME_LIST_FAIL_DISCONNET";
inline constexpr const char* kReplayFail = "REQUEST_REPLAY_FAIL";
inline constexpr const char* kOthersReplayFail = "REQUEST_OTHERS_REPLAY_FAIL";
inline constexpr const char* kRoomGameInfoFail = "REQUEST_GET_RECORD_BQTROOMGAME_INFO_FAIL_DISCONNET";
inline constexpr const char* kReplayShareInfoFail = "REQUEST_GET_RECORD_BQTROOM_SHARE_INFO_FAIL_DISCONNET";

// --- Alerts ---
inline constexpr const char* kLoginNetworkError = "网络异常，登陆失败";
inline constexpr const char* kTimedOut = "网络连接超时";

// --- Stored settings ---
// Set by the first device registration ever; later ones send "IsReg" "0".
inline constexpr const char* kIsRegFirst = "Is_Reg_First";

// --- Kit settings (KitCfg.xml) holding the SOAP header credentials; never logged ---
inline constexpr const char* kServiceUserSetting = "WebServiceUser";
inline constexpr const char* kServicePasswordSetting = "WebServicePassword";

}  // namespace webnames
