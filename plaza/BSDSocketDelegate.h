#pragma once
// What the plaza socket reports to its owner: the same five operations, in the same order and
// with the same do-nothing defaults, as the room socket's delegate.

#include "net/BQT_BSDSocketDelegate.h"

using BSDSocketDelegate = BQT_BSDSocketDelegate;
