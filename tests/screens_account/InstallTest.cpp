// The lobby's slots are filled with the screens of their names.

#include "screens/account/LB_RechargeScene.h"
#include "screens/account/LobbyOpenedScreens.h"
#include "screens/room/WeChatBQT_AwardRoomScene.h"
#include "screens/room/WeChatBQT_HistoryScoreLayer.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "tests/screens_room/DialogFixture.h"

namespace {

// The openers are shared by the whole program, so they are emptied after each test; otherwise the
// first check below could find slots filled by an earlier test.
class LobbySlots : public DialogTest {
  protected:
    void TearDown() override {
        lobby_openers::reset();
        DialogTest::TearDown();
    }
};

// The history slot gives null before the installation, which shows that the installer fills it.
TEST_F(LobbySlots, EverySlotMakesItsScreen) {
    EXPECT_EQ(lobby_openers::makeHistory(), nullptr);
    installLobbyOpenedScreens();
    eng::RefPtr<eng::Node> history(lobby_openers::makeHistory());
    eng::RefPtr<eng::Node> award(lobby_openers::makeAward());
    eng::RefPtr<eng::Node> shop(lobby_openers::makeRecharge());
    EXPECT_NE(dynamic_cast<WeChatBQT_HistoryScoreLayer*>(history.get()), nullptr);
    EXPECT_NE(dynamic_cast<WeChatBQT_AwardRoomScene*>(award.get()), nullptr);
    EXPECT_NE(dynamic_cast<LB_RechargeScene*>(shop.get()), nullptr);
    EXPECT_EQ(history->getName(), "WeChatBQT_HistoryScoreLayer");
    // The node's name differs from its class here: WeChatBQT_AwardRoomScene goes by
    // WeChatBQT_AwardLayer.
    EXPECT_EQ(award->getName(), "WeChatBQT_AwardLayer");
    EXPECT_EQ(shop->getName(), "LB_RechargeScene");
}

}  // namespace
