#pragma once
// The operations of the SOAP web service as both ends see them: each method's name and its
// parameter names in wire order. The client builds its envelopes from this table and a server
// can check a request against it, so the two cannot disagree on a name or an order. Standard
// library only.
//
// The letter case of the parameter names differs from method to method ("userid", "userId",
// "UserID"); it is part of the wire format.

#include <span>
#include <string_view>

namespace webwire {

struct Operation {
    std::string_view method;
    std::span<const std::string_view> params;
};

namespace params {
inline constexpr std::string_view kUserLoginWithWX[] = {"code", "siteid", "kindid"};
inline constexpr std::string_view kUserLoginWithId[] = {"userId", "pwd"};
inline constexpr std::string_view kGetLoginNotice[] = {"typeid", "kindid"};
inline constexpr std::string_view kAddMobileReg[] = {
    "userid", "kindid", "kindversion", "phone", "placeid", "phoneversion", "machine", "isIOS", "IsReg"};
inline constexpr std::string_view kGetShareInfo[] = {"kindid"};
inline constexpr std::string_view kGetRecordVRRoomGameList[] = {"UserID", "PWD"};
inline constexpr std::string_view kGetRecordVRRoomGameInfo[] = {"UserID", "PWD", "GameNum", "RoomNum"};
inline constexpr std::string_view kGetRecordVRRoomOutDate[] = {"UserID", "PWD", "GameNum", "RoomNum",
                                                               "PlayNum"};
inline constexpr std::string_view kGetRecordVRRoomOutDateByShareCode[] = {"UserID", "PWD", "ShareCode"};
inline constexpr std::string_view kGetRecordVRRoomOutDateShareInfo[] = {"UserID", "PWD", "GameNum", "RoomNum",
                                                                        "PlayNum"};
inline constexpr std::string_view kGetBindProgress[] = {"userid"};
inline constexpr std::string_view kGetBindReward1[] = {"userid", "codeid"};
inline constexpr std::string_view kGetBindReward2[] = {"userid"};
inline constexpr std::string_view kGetBindShare[] = {"userid", "userName"};
inline constexpr std::string_view kRequestProducts[] = {"typeid", "release"};
inline constexpr std::string_view kWeinxinpay[] = {"price", "cardnum", "userid", "kindid"};
}  // namespace params

inline constexpr Operation kUserLoginWithWX{"UserLoginWithWX", params::kUserLoginWithWX};
inline constexpr Operation kUserLoginWithId{"UserLoginWithId", params::kUserLoginWithId};
inline constexpr Operation kGetLoginNotice{"new_GetLoginNotice", params::kGetLoginNotice};
inline constexpr Operation kAddMobileReg{"AddMobileReg", params::kAddMobileReg};
inline constexpr Operation kGetShareInfo{"GetShareInfo", params::kGetShareInfo};
inline constexpr Operation kGetRecordVRRoomGameList{"GetRecordVRRoomGameList",
                                                    params::kGetRecordVRRoomGameList};
inline constexpr Operation kGetRecordVRRoomGameInfo{"GetRecordVRRoomGameInfo",
                                                    params::kGetRecordVRRoomGameInfo};
inline constexpr Operation kGetRecordVRRoomOutDate{"GetRecordVRRoomOutDate", params::kGetRecordVRRoomOutDate};
inline constexpr Operation kGetRecordVRRoomOutDateByShareCode{"GetRecordVRRoomOutDateByShareCode",
                                                              params::kGetRecordVRRoomOutDateByShareCode};
inline constexpr Operation kGetRecordVRRoomOutDateShareInfo{"GetRecordVRRoomOutDateShareInfo",
                                                            params::kGetRecordVRRoomOutDateShareInfo};
inline constexpr Operation kGetBindMode{"GetBindMode", {}};
inline constexpr Operation kGetBindProgress{"GetBindProgress", params::kGetBindProgress};
inline constexpr Operation kGetBindReward1{"GetBindReward1", params::kGetBindReward1};
inline constexpr Operation kGetBindReward2{"GetBindReward2", params::kGetBindReward2};
inline constexpr Operation kGetBindShare{"GetBindShare", params::kGetBindShare};
inline constexpr Operation kRequestProducts{"new_RequestProducts", params::kRequestProducts};
inline constexpr Operation kGetLinkInfo2{"new_GetLinkInfo2", {}};
inline constexpr Operation kWeinxinpay{"Weinxinpay", params::kWeinxinpay};

inline constexpr const Operation* kAllOperations[] = {
    &kUserLoginWithWX,
    &kUserLoginWithId,
    &kGetLoginNotice,
    &kAddMobileReg,
    &kGetShareInfo,
    &kGetRecordVRRoomGameList,
    &kGetRecordVRRoomGameInfo,
    &kGetRecordVRRoomOutDate,
    &kGetRecordVRRoomOutDateByShareCode,
    &kGetRecordVRRoomOutDateShareInfo,
    &kGetBindMode,
    &kGetBindProgress,
    &kGetBindReward1,
    &kGetBindReward2,
    &kGetBindShare,
    &kRequestProducts,
    &kGetLinkInfo2,
    &kWeinxinpay,
};

// Null when no operation has this method name.
constexpr const Operation* findOperation(std::string_view method) {
    for (const Operation* op : kAllOperations)
        if (op->method == method) return op;
    return nullptr;
}

// Fixed values the client sends.
inline constexpr std::string_view kPrivateRoomKind = "106";
// The WeChat payment names the private-room game by a kind of its own.
inline constexpr std::string_view kWeChatPayKind = "1061";

}  // namespace webwire
