#pragma once
// One plaza packet or raw chunk: the room link's buffer (8,192 data bytes and the length in use).

#include "net/BQT_SocketData.h"

using SocketData = BQT_SocketData;
