/*
 * Joins each SOAP method of the shared wire table to the function that answers it, and finds an
 * entry by method name. Names and parameter order come from that table; only the handler is added
 * here.
 */
#include "server/web/Operations.h"

#include "server/web/OperationHandlers.h"
#include "web/wire/SoapOperations.h"

namespace server::web {
namespace {

// The entry holds views of the method name and parameters, so the data behind them must outlive
// the list.
Operation with(const webwire::Operation& wire, std::string (*handler)(CallContext&, const Params&)) {
    return Operation{wire.method, wire.params, handler};
}

}  // namespace

const std::vector<Operation>& operations() {
    // Built once, on the first call, and constant afterwards, so pointers into it stay good. The
    // handlers share one signature, so the compiler would not notice two swapped.
    static const std::vector<Operation> list = {
        with(webwire::kUserLoginWithWX, ops::userLoginWithWX),
        with(webwire::kUserLoginWithId, ops::userLoginWithId),
        with(webwire::kGetLoginNotice, ops::getLoginNotice),
        with(webwire::kAddMobileReg, ops::addMobileReg),
        with(webwire::kGetShareInfo, ops::getShareInfo),
        with(webwire::kGetRecordVRRoomGameList, ops::getRecordRoomGameList),
        with(webwire::kGetRecordVRRoomGameInfo, ops::getRecordRoomGameInfo),
        with(webwire::kGetRecordVRRoomOutDate, ops::getRecordRoomOutDate),
        with(webwire::kGetRecordVRRoomOutDateByShareCode, ops::getRecordRoomOutDateByShareCode),
        with(webwire::kGetRecordVRRoomOutDateShareInfo, ops::getRecordRoomOutDateShareInfo),
        with(webwire::kGetBindMode, ops::getBindMode),
        with(webwire::kGetBindProgress, ops::getBindProgress),
        with(webwire::kGetBindReward1, ops::getBindReward1),
        with(webwire::kGetBindReward2, ops::getBindReward2),
        with(webwire::kGetBindShare, ops::getBindShare),
        with(webwire::kRequestProducts, ops::requestProducts),
        with(webwire::kGetLinkInfo2, ops::getLinkInfo),
        with(webwire::kWeinxinpay, ops::weixinPay),
    };
    return list;
}

// Compares the exact name, case included, entry by entry.
const Operation* findOperation(const std::string& method) {
    for (const Operation& op : operations())
        if (method == op.method) return &op;
    return nullptr;
}

}  // namespace server::web
