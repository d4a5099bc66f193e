/*
 * Lets the player flip the music and effect switches and pick one of two voices, with BQT_AppData
 * holding the choices. A tap writes the setting first, then a refresh method reads it back and
 * sets the button looks, so the widgets keep no setting of their own. Both ways out go through
 * close, which saves the settings before playExit and, for quit, posts a notice at the end.
 */
#include "screens/room/WeChatBQT_LobbySettingLayer.h"

#include "engine/NotificationCenter.h"
#include "engine/ui/Button.h"
#include "session/BQT_AppData.h"

namespace {
// The stored site ID runs opposite to the button tags: tag 0 stores 1 and tag 1 stores 0.
constexpr int kMandarinSite = 1;
constexpr int kDialectSite = 0;
}  // namespace

bool WeChatBQT_LobbySettingLayer::init() {
    if (!initWithLayout(kLayout, kName)) return false;
    music_ = bind<eng::ui::Button>("MusicBtn");
    effect_ = bind<eng::ui::Button>("EffectBtn");
    mandarin_ = bind<eng::ui::Button>("Button_1");
    dialect_ = bind<eng::ui::Button>("Button_2");
    quit_ = bind<eng::ui::Button>("QuitButton");
    if (mandarin_) mandarin_->setTag(0);
    if (dialect_) dialect_->setTag(1);

    BQT_AppData* data = BQT_AppData::getInstance();
    dialog::bindButton(
        music_,
        [this, data] {
            // The stored flag means closed, so a tap inverts it: false, with music on, becomes
            // true and the refresh loads kSwitchOff.
            data->setCloseMusic(!data->getCloseMusic());
            refreshSwitches();
        },
        dialog::Feel::Switch);
    dialog::bindButton(
        effect_,
        [this, data] {
            data->setCloseEffect(!data->getCloseEffect());
            refreshSwitches();
        },
        dialog::Feel::Switch);
    dialog::bindButton(mandarin_, [this] { chooseVoice(mandarin_->getTag()); });
    dialog::bindButton(dialect_, [this] { chooseVoice(dialect_->getTag()); });
    dialog::bindButton(bind<eng::ui::Widget>("CloseButton"), [this] { close(false); });
    dialog::bindButton(quit_, [this] { close(true); });
    dialog::bindButton(bind<eng::ui::Widget>("TouchPanel"), nullptr, dialog::Feel::None);

    refreshSwitches();
    refreshVoiceButtons();
    return true;
}

void WeChatBQT_LobbySettingLayer::SetGameMode(bool inGame) {
    if (quit_) quit_->setVisible(!inGame);
}

void WeChatBQT_LobbySettingLayer::refreshSwitches() {
    BQT_AppData* data = BQT_AppData::getInstance();
    if (music_) music_->loadTextureNormal(data->getCloseMusic() ? kSwitchOff : kSwitchOn);
    if (effect_) effect_->loadTextureNormal(data->getCloseEffect() ? kSwitchOff : kSwitchOn);
}

void WeChatBQT_LobbySettingLayer::chooseVoice(int tag) {
    BQT_AppData::getInstance()->setSiteID(tag == 0 ? kMandarinSite : kDialectSite);
    refreshVoiceButtons();
}

void WeChatBQT_LobbySettingLayer::refreshVoiceButtons() {
    // The chosen one is disabled (its disabled picture is the chosen look).
    const bool mandarin = BQT_AppData::getInstance()->getSiteID() == kMandarinSite;
    if (mandarin_) mandarin_->setEnabled(!mandarin);
    if (dialect_) dialect_->setEnabled(mandarin);
}

void WeChatBQT_LobbySettingLayer::close(bool quit) {
    // A second tap while the screen is leaving stops here, so a quick double tap on quit posts
    // kQuitNotice once.
    if (isLeaving()) return;
    BQT_AppData* data = BQT_AppData::getInstance();
    data->saveSetting();
    data->dialogOpen = false;
    playExit();
    if (quit) eng::NotificationCenter::getInstance()->postNotification(kQuitNotice, nullptr);
}
