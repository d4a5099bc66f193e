/*
 * Hands factories and callbacks to the loading scene, the lobby and the host hooks, so that those
 * layers can open or reach these screens without including them.
 */
#include "screens/account/AccountScreens.h"

#include "app/host/HostEntries.h"
#include "app/startup/LB_LoadingScene.h"
#include "screens/account/LB_FirstLoginScene.h"
#include "screens/account/LobbyOpenedScreens.h"
#include "screens/room/TableScreens.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "session/DialogPresenter.h"
#include "web/LB_WebService.h"

void installAccountScreens() {
    installTableScreens();
    LB_LoadingScene::setNextSceneFactory([] { return LB_FirstLoginScene::createScene(); });
    WeChatBQT_LobbyScene::setFirstLoginMaker([] { return LB_FirstLoginScene::createScene(); });
    // Taken by reference: the assignments below change the shared hooks and replace what they
    // held.
    LB_HostHooks& hooks = hostHooks();
    hooks.weChatCode = [](const std::string& code) { LB_FirstLoginScene::onWeChatCode(code); };
    hooks.showAlert = [](const std::string& text) { session::showAlert(text); };
    LB_WebService::installHostHook();
    installLobbyOpenedScreens();
}
