/*
 * Stores small factory functions and callbacks, so that the code holding the slots can open these
 * screens without including their classes. Installing shows nothing; a screen is built when its
 * stored function runs.
 */
#include "screens/account/LobbyOpenedScreens.h"

#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "replay/BQT_Replay.h"
#include "replay/BQT_ReplayInfo.h"
#include "screens/account/LB_RechargeScene.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_AwardRoomScene.h"
#include "screens/room/WeChatBQT_HistoryScoreLayer.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "session/BQT_AppData.h"

void installLobbyOpenedScreens() {
    lobby_openers::setHistory([]() -> eng::Node* { return WeChatBQT_HistoryScoreLayer::create(); });
    lobby_openers::setAward([]() -> eng::Node* { return WeChatBQT_AwardRoomScene::create(); });
    lobby_openers::setRecharge([]() -> eng::Node* { return LB_RechargeScene::create(); });
    // A desktop host shows its payment texts in the application's alert.
    if (auto* desktop = dynamic_cast<platform::DesktopHost*>(platform::Kits::host()))
        desktop->setToastHandler([](const std::string& text) {
            // The action "null" makes the button merely close the alert, and the first false
            // leaves taps on the background without effect.
            WeChatBQT_AlertLayer::getInstance()->initTextByOneBtn(text, "null", false, false);
        });
    BQT_AppData::getInstance()->setReplayOpener([](const BQT_ReplayCacheEntry& entry) {
        const auto info = BQT_ReplayInfo::fromAnswer(entry.data);
        // The empty check comes first because the info is dereferenced in the call. An entry that
        // gives no info and a replay that does not open end in the same message.
        if (!info || !BQT_Replay::openReplay(*info))
            WeChatBQT_AlertLayer::getInstance()->initTextByOneBtn(recordtext::kReplayFailed, "null", false,
                                                                  false);
    });
}
