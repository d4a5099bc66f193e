#pragma once
// Fills the lobby's slots for the screens built apart from it (the match history, the invitation
// rewards, the room-card shop), lets the replay cache start a cached round, and shows a desktop
// host's payment texts in the alert. Run again after the host is replaced.

void installLobbyOpenedScreens();
