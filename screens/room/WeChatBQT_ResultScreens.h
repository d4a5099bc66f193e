#pragma once
// Puts the round result and the dissolve vote into the table controller's screen hooks. Called
// once at start-up (the table shows neither screen before).

void installResultScreens();
