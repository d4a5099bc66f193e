#pragma once
// Fills the lobby's slots for the screens built apart from it (the match history, the invitation
// rewards, the room-card shop) and lets the replay cache start a cached round.

void installLobbyOpenedScreens();
