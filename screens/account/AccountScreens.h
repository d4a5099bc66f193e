#pragma once
// Puts the account screens where the layers below look for them: the loading scene hands over
// to the first-login screen, the lobby's relogin goes back to it, the host's WeChat code and
// "install WeChat" entries reach it, the device information reaches the web service, and the
// private-room screens (shared alert, table screens) and the screens the lobby opens (history,
// invitations, shop) are installed. Called once at start-up, before the launch and after the host
// is in place; calling it again installs the same.

void installAccountScreens();
