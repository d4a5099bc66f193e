/*
 * Registers the callbacks through which the table opens the round result and drives the vote
 * screen. The vote's create hands back a plain node and load receives it again, so the table needs
 * no knowledge of the screen's class.
 */
#include "screens/room/WeChatBQT_ResultScreens.h"

#include "screens/room/WeChatBQT_QuitJieSanLayer.h"
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"

void installResultScreens() {
    BQT_TableHooks::setRoundResultPresenter([](BQT_NetwrokProcessCenter*, BQT_GameEndInfo* end) {
        WeChatBQT_SingleBureauEndLayer::createToScene(end);
    });
    BQT_TableHooks::VotePresenter vote;
    vote.create = [](bool buttonsShown) -> eng::Node* {
        WeChatBQT_QuitJieSanLayer* screen = WeChatBQT_QuitJieSanLayer::create();
        if (screen) screen->displayButton(buttonsShown);
        return screen;
    };
    vote.load = [](eng::Node* screen, WeChatBQT_DismissGameInfo* status) {
        // A null node or one of another class is ignored.
        if (auto* v = dynamic_cast<WeChatBQT_QuitJieSanLayer*>(screen)) v->loadStatusView(status);
    };
    BQT_TableHooks::setVotePresenter(std::move(vote));
}
