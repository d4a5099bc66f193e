#pragma once
// Puts the private-room screens where the layers below look for them: the shared alert and
// countdown prompt behind the session's dialog presenter, the round result, the dissolve vote
// and the colour chooser into the table's hooks, and the scene loader behind the alert's
// relogon action. Called once at start-up (before any table is shown); calling it again
// installs the same screens.

void installTableScreens();
