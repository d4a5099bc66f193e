/*
 * Connects the session and table layers to concrete screens through a presenter object and a set
 * of hooks. Session dialogs are forwarded to the shared alert and prompt instances, while the vote
 * and the colour chooser are built anew for each call. The hooks deal in plain nodes, so the
 * concrete types stay known to this side alone.
 */
#include "screens/room/TableScreens.h"

#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_PromptLayer.h"
#include "screens/room/WeChatBQT_QuitJieSanLayer.h"
#include "screens/room/WeChatBQT_SelectColorLayer.h"
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"
#include "session/DialogPresenter.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_SceneLoader.h"

namespace {

// The shared alert and countdown prompt as the session's dialogs.
class SharedDialogs : public session::DialogPresenter {
  public:
    void showAlert(const std::string& text, const std::string& action) override {
        WeChatBQT_AlertLayer::getInstance()->initTextByOneBtn(text, action, false, false);
    }
    void askQuestion(const std::string& text, const std::string& eventName) override {
        WeChatBQT_AlertLayer::getInstance()->initTextByTwoBtn(text, eventName, -1);
    }
    // Takes the alert off at once, whichever kind it shows and without the exit animation.
    void closeAlert() override { WeChatBQT_AlertLayer::getInstance()->removeChildLayer(); }
    // Closes a two-button question only; a one-button message that has replaced it stays up.
    void closeQuestion() override { WeChatBQT_AlertLayer::TwocancelBtnCallBack(); }
    void showCountdown(int seconds, const std::string& text) override {
        WeChatBQT_PromptLayer::getInstance()->createToScene(seconds, text, false);
    }
    void closeCountdown() override { WeChatBQT_PromptLayer::getInstance()->removeChildLayer(); }
};

// Has static lifetime because the session is handed its address, not a copy.
SharedDialogs g_dialogs;

}  // namespace

void installTableScreens() {
    session::setDialogPresenter(&g_dialogs);
    WeChatBQT_AlertLayer::setSceneLoaderFactory(
        [](int mode) -> eng::Scene* { return BQT_SceneLoader::create(mode); });

    BQT_TableHooks::setRoundResultPresenter([](BQT_NetwrokProcessCenter*, BQT_GameEndInfo* end) {
        WeChatBQT_SingleBureauEndLayer::createToScene(end);
    });
    BQT_TableHooks::VotePresenter vote;
    vote.create = [](bool buttonsShown) -> eng::Node* {
        WeChatBQT_QuitJieSanLayer* screen = WeChatBQT_QuitJieSanLayer::create();
        // The buttons are set before the node is handed over, and a failed create is passed on as
        // null.
        if (screen) screen->displayButton(buttonsShown);
        return screen;
    };
    vote.load = [](eng::Node* screen, WeChatBQT_DismissGameInfo* status) {
        // The hook hands back a plain node, so the type is checked; a null or different node is
        // ignored.
        if (auto* v = dynamic_cast<WeChatBQT_QuitJieSanLayer*>(screen)) v->loadStatusView(status);
    };
    BQT_TableHooks::setVotePresenter(std::move(vote));
    BQT_TableHooks::setColorChooserMaker([]() -> eng::Node* { return WeChatBQT_SelectColorLayer::create(); });
}
