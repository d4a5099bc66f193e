/*
 * Returns the client's process-wide state to its starting values by a fixed run of teardown calls,
 * so a test begins without leftovers of the one before. Sources of late work go first, then state
 * is cleared layer by layer from the screens down to the account objects, and resetEngine() ends
 * the run with what lies beneath them. Two kinds of state are handled: singletons are destroyed,
 * while installed factories, hooks, counters and flags are set back one by one. New static state
 * in the client needs its own line here, in the group of its layer.
 */
#include "account/LB_AccoutManager.h"
#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/data/BQT_Game.h"
#include "app/host/HostEntries.h"
#include "app/host/LB_AndroidManager.h"
#include "app/host/LoadWXImg.h"
#include "app/share/ShareControl.h"
#include "app/share/SundryShare.h"
#include "app/sound/AudioEngineManager.h"
#include "app/sound/LB_AudioManager.h"
#include "app/sound/SoundDef.h"
#include "app/sound/SoundSettings.h"
#include "app/startup/BQT_BackGroundControl.h"
#include "app/startup/LB_KeyManager.h"
#include "app/startup/LB_LoadingScene.h"
#include "app/startup/MWCallBack.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "net/BQT_MessageHold.h"
#include "net/BQT_SocketTimer.h"
#include "platform/Kits.h"
#include "platform/NativeEntries.h"
#include "platform/SettingsFile.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/BQT_RoomClientResponse.h"
#include "room/BQT_TableMessageRoutes.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "screens/room/WeChatBQT_PromptLayer.h"
#include "screens/room/WeChatBQT_ResultTable.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "table/BQT_RoomViewLayer.h"
#include "table/BQT_TableColorTarget.h"
#include "tests/support/Singletons.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_TileLayerHost.h"
#include "tiles/BQT_TileRequests.h"
#include "tiles/XmlParser.h"
#include "voice/YVTool.h"
#include "web/LB_WebService.h"
#ifdef MJ_HAVE_ACCOUNT_SCREENS
#include "screens/account/LB_AlertLayer.h"
#include "screens/account/LB_FirstLoginScene.h"
#endif

namespace mjtest {

void resetClient() {
    // No HTTP completion may arrive while the rest goes (the worker posts to the director).
    eng::HttpClient::destroyInstance();
    // Scenes next: the nodes on them still point at the objects below.
    eng::Director::destroyInstance();

    // Screens and table.
#ifdef MJ_HAVE_ACCOUNT_SCREENS
    LB_AlertLayer::destroyInstance();
    // Reset through the class, without an instance, and only in binaries built with the account
    // screens.
    LB_FirstLoginScene::resetUpdateTries();
#endif
    // Null clears the installed maker. Left in place, a callback of one test would be run by the
    // next, perhaps after the things it captured are gone. The other setters given null below
    // follow the same rule.
    WeChatBQT_LobbyScene::setFirstLoginMaker(nullptr);
    WeChatBQT_AlertLayer::setSceneLoaderFactory(nullptr);
    WeChatBQT_AlertLayer::destroyInstance();
    WeChatBQT_PromptLayer::setEpochClock(nullptr);
    WeChatBQT_PromptLayer::destroyInstance();
    WeChatBQT_ResultTable::install(nullptr);
    BQT_TableHooks::reset();
    lobby_openers::reset();
    BQT_TableTiles::setFactory(nullptr);
    BQT_TableColorTarget::setCurrent(nullptr);
    BQT_RoomViewLayer::destroyInstance();
    BQT_TileLayerHost::setCurrent(nullptr);
    BQT_TileRequests::set(nullptr);
    XmlParser::destroyInstance();

    // Web service, plaza and room connections, and session.
    LB_WebService::destroyInstance();
    LB_PlazaClientRequest::destroyInstance();
    // Set through the class once the instance is gone, so clearing the port does not depend on
    // what destroying the instance does.
    LB_PlazaClientRequest::setPlazaPort(0);
    BQT_RoomClientRequest::setConnectionFactory(nullptr);
    BQT_RoomClientRequest::destroyInstance();
    BQT_RoomClientResponse::destroyInstance();
    BQT_TableMessageRoutes::setCurrent(nullptr);
    session::setDialogPresenter(nullptr);
    WeChatBQT_GameControl::destroyInstance();
    BQT_AppData::destroyInstance();
    BQT_GameNotifytionCenter::destroyInstance();
    BQT_MessageHold::set(false);
    // A plain global that no destroy call covers, so it is zeroed by hand.
    g_fSocketTimer = 0;

    // Voice, application shell, platform, account.
    YVSDK::YVTool::destroyInstance();
    MWCallBack::destroyInstance();
    LB_KeyManager::destroyInstance();
    BQT_BackGroundControl::installTable(nullptr);
    BQT_BackGroundControl::destroyInstance();
    LB_LoadingScene::setNextSceneFactory(nullptr);
    BQT_SoundSettings::install(nullptr);
    BQT_ShareControl::install(nullptr);
    Sundry::setScreenCapture(nullptr);
    setSoundRandom(nullptr);
    platform::setNativeListener(nullptr);
    // hostHooks() hands out a reference, so assigning a default-made value replaces the whole set
    // at once, including hooks added to the struct later.
    hostHooks() = LB_HostHooks{};
    AppNativeListener::setUpdateResultCode(0);
    BQT_CardSprite::m_iColrIndex = 0;
    BQT_Game::reset();
    LoadWXImg::destroyInstance();
    LB_AndroidManager::destroyInstance();
    LB_AudioManager::destroyInstance();
    AudioEngineManager::destroyInstance();
    LB_GameCfg::destroyInstance();
    platform::Kits::reset();
    platform::KitSettings::destroyInstance();
    LB_AccoutManager::destroyInstance();
    LB_Token::destroyInstance();
    LB_User::destroyInstance();

    // Destroys the HTTP client and the director a second time. The calls at the top are there for
    // the order; this repeat also takes any instance that a step in between has created.
    resetEngine();
}

}  // namespace mjtest
