#pragma once
// The room server's GBK text helpers: the servers' shared ones (room/wire/GbkText.h).

#include "room/wire/GbkText.h"

namespace server::room {

using ::room::wire::cutGbk;
using ::room::wire::gbkToUtf8;
using ::room::wire::setGbkField;
using ::room::wire::utf8ToGbk;

}  // namespace server::room
