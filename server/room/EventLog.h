#pragma once
// One line of text per game event, for the debug log. Concealed tiles are logged as they are:
// the log is the operator's, not a player's.

#include <string>

#include "server/game/Events.h"

namespace server::room {

std::string describeEvent(const game::Event& event);

}  // namespace server::room
