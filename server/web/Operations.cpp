#include "server/web/Operations.h"

#include "server/web/OperationHandlers.h"

namespace server::web {

const std::vector<Operation>& operations() {
    static const std::vector<Operation> list = {
        {"UserLoginWithWX", {"code", "siteid", "kindid"}, ops::userLoginWithWX},
        {"UserLoginWithId", {"userId", "pwd"}, ops::userLoginWithId},
        {"new_GetLoginNotice", {"typeid", "kindid"}, ops::getLoginNotice},
        {"AddMobileReg",
         {"userid", "kindid", "kindversion", "phone", "placeid", "phoneversion", "machine", "isIOS", "IsReg"},
         ops::addMobileReg},
        {"GetShareInfo", {"kindid"}, ops::getShareInfo},
        {"GetRecordVRRoomGameList", {"UserID", "PWD"}, ops::getRecordRoomGameList},
        {"GetRecordVRRoomGameInfo", {"UserID", "PWD", "GameNum", "RoomNum"}, ops::getRecordRoomGameInfo},
        {"GetRecordVRRoomOutDate",
         {"UserID", "PWD", "GameNum", "RoomNum", "PlayNum"},
         ops::getRecordRoomOutDate},
        {"GetRecordVRRoomOutDateByShareCode",
         {"UserID", "PWD", "ShareCode"},
         ops::getRecordRoomOutDateByShareCode},
        {"GetRecordVRRoomOutDateShareInfo",
         {"UserID", "PWD", "GameNum", "RoomNum", "PlayNum"},
         ops::getRecordRoomOutDateShareInfo},
        {"GetBindMode", {}, ops::getBindMode},
        {"GetBindProgress", {"userid"}, ops::getBindProgress},
        {"GetBindReward1", {"userid", "codeid"}, ops::getBindReward1},
        {"GetBindReward2", {"userid"}, ops::getBindReward2},
        {"GetBindShare", {"userid", "userName"}, ops::getBindShare},
        {"new_RequestProducts", {"typeid", "release"}, ops::requestProducts},
        {"new_GetLinkInfo2", {}, ops::getLinkInfo},
        {"Weinxinpay", {"price", "cardnum", "userid", "kindid"}, ops::weixinPay},
    };
    return list;
}

const Operation* findOperation(const std::string& method) {
    for (const Operation& op : operations())
        if (method == op.method) return &op;
    return nullptr;
}

}  // namespace server::web
