// The room-card shop and the invitation rewards end to end: the room server and the web service on
// one store in this process, the client core's shop and reward screens driven by touches, and the
// desktop host's payment stand-in paying through the web service's confirmations. A player with no
// room cards is refused a room with the server's text, buys cards, and then creates the room; a
// second player binds the first one's invitation code; both claims answer as they should.

#include <gtest/gtest.h>

#include <filesystem>

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "app/startup/AppDelegate.h"
#include "app/ui/DialogKit.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/RecordFile.h"
#include "platform/SettingsFile.h"
#include "screens/account/LB_RechargeScene.h"
#include "screens/account/LobbyOpenedScreens.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_AwardRoomScene.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "server/room/GbkText.h"
#include "server/web/WebServer.h"
#include "tests/server_room/RoomFixture.h"
#include "tests/support/Singletons.h"
#include "tests/support/Touches.h"
#include "web/WebNames.h"

namespace server::room::test {
namespace {

class ShopInvite : public RoomFixture {
  protected:
    void SetUp() override {
        RoomFixture::SetUp();
        web::WebSettings ws;
        ws.port = 0;
        ws.storePath = storePath_;
        ws.threads = 4;
        ws.storeConnections = 2;
        std::string error;
        web_ = web::WebServer::start(ws, &error);
        ASSERT_TRUE(web_) << error;
        const std::string base = "http://127.0.0.1:" + std::to_string(web_->port());

        clientDir_ = dir_ + "/client";
        std::filesystem::create_directories(clientDir_);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(clientDir_ + "/");
        const char* src = std::getenv("MJ_SOURCE_DIR");
        fu->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        driver_ = std::make_unique<eng::FrameDriver>();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        driver_->step();
        LB_GameCfg::getInstance()->readCfgText("<GameCfg><Android_Url>" + base +
                                               "/MahjongService.asmx</Android_Url><AliCarllBackUrl>" + base +
                                               "/pay/alipay-notify</AliCarllBackUrl><DefaultNamespace>"
                                               "http://tempuri.org/</DefaultNamespace></GameCfg>");
        platform::KitSettings::getInstance()->set(webnames::kServiceUserSetting, ws.headerUser);
        platform::KitSettings::getInstance()->set(webnames::kServicePasswordSetting, ws.headerPassword);
        AppNativeListener::install();
        platform::DesktopHostConfig hc;
        hc.paymentOutcome = "pay";
        hc.weChatPayNotifyUrl = base + "/pay/notify";
        hc.paymentKey = ws.paymentKey;
        auto host = std::make_unique<platform::DesktopHost>(hc);
        host_ = host.get();
        platform::Kits::setHost(std::move(host));
        installLobbyOpenedScreens();
    }
    void TearDown() override {
        lobby_openers::reset();
        mjtest::resetClient();
        driver_.reset();
        if (web_) web_->stop();
        RoomFixture::TearDown();
    }

    void signIn(std::uint32_t user) {
        LB_User::getInstance()->setUserID(user);
        LB_User::getInstance()->setPassword(passwordOf(user));
        LB_User::getInstance()->setRoomCardCount(cardsOf(user));
    }
    bool waitFor(const std::function<bool()>& p, double seconds = 20) {
        return driver_->runUntil([&] { return p(); }, seconds);
    }
    void touch(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        driver_->step();
        mjtest::tapAt(mjtest::centreOf(n));
    }
    std::string alertText() {
        auto* a = WeChatBQT_AlertLayer::getInstance();
        return a->isShowing() ? a->getText() : "";
    }
    // Create with the owner's connection: the room number, or the refusal's text.
    std::string tryCreate(std::uint32_t user) {
        auto c = logon(user);
        c->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                      wire::CreateRoomRequest{defaultRule()});
        auto answer = c->next();
        if (!answer) return "no answer";
        if (answer->is(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED))
            return gbkToUtf8(wire::getText(decodeAs<wire::SitFailed>(*answer).text));
        return answer->is(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS) ? "created" : "other";
    }
    LB_RechargeScene* openShop() {
        auto* shop = dynamic_cast<LB_RechargeScene*>(lobby_openers::makeRecharge());
        EXPECT_NE(shop, nullptr);
        scene_->addChild(shop, LB_RechargeScene::kZOrder);
        EXPECT_TRUE(waitFor([shop] { return shop->getProductList() != nullptr; })) << "no product list";
        driver_->advance(0.3);
        return shop;
    }
    // Product cell k (1..3), then the channel button.
    void buy(LB_RechargeScene* shop, int k, int channel) {
        touch(shop->getLayoutRoot()->seekByName("RechargeImageBG")->seekByName(std::to_string(k)));
        driver_->advance(0.5);
        ASSERT_TRUE(shop->getRechargePanel()->isVisible());
        touch(shop->getRechargePanel()->getChildByName(std::to_string(channel)));
    }
    WeChatBQT_AwardRoomScene* openAward() {
        auto* a = dynamic_cast<WeChatBQT_AwardRoomScene*>(lobby_openers::makeAward());
        EXPECT_NE(a, nullptr);
        scene_->addChild(a, WeChatBQT_AwardRoomScene::kZOrder);
        EXPECT_TRUE(waitFor([a] {
            auto* code = dialog::find<eng::ui::Text>(a->getLayoutRoot(), "ShareNumber");
            return code && !code->getString().empty();
        })) << "no progress";
        driver_->advance(0.3);
        return a;
    }
    bool settled() const {
        return eng::HttpClient::getInstance()->pendingCount() == 0 && host_->pendingPayments() == 0;
    }

    std::unique_ptr<web::WebServer> web_;
    std::string clientDir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    eng::Scene* scene_ = nullptr;
    platform::DesktopHost* host_ = nullptr;
};

TEST_F(ShopInvite, NoCardsNoRoomThenBuyThenCreate) {
    const std::uint32_t user = kFirstUser;
    openStore()->addRoomCards(user, -kStartCards);
    ASSERT_EQ(cardsOf(user), 0);
    const std::string refused = tryCreate(user);
    EXPECT_NE(refused.find("房卡不足"), std::string::npos) << refused;

    signIn(user);
    LB_RechargeScene* shop = openShop();
    // WeChat: the service makes the order, the stand-in pays and confirms it, the cards arrive.
    buy(shop, 1, LB_RechargeScene::kWeChat);
    ASSERT_TRUE(waitFor([&] { return cardsOf(user) == 2 && settled(); }))
        << "the WeChat payment added nothing";
    driver_->advance(1.0);
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 2);
    // The channel panel closes (the cells take touches again); Alipay: the stand-in notifies the
    // address the client named.
    touch(shop->getRechargePanel()->seekByName("ClosePay"));
    driver_->advance(0.6);
    EXPECT_FALSE(shop->getRechargePanel()->isVisible());
    buy(shop, 2, LB_RechargeScene::kAlipay);
    ASSERT_TRUE(waitFor([&] { return cardsOf(user) == 8 && settled(); }))
        << "the Alipay payment added nothing";
    driver_->step(2);  // the host's report reaches the main thread
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 8);

    // A cancelled and a declined payment show the host's texts and add nothing.
    host_->config().paymentOutcome = "cancel";
    driver_->advance(0.6);
    touch(shop->getRechargePanel()->getChildByName("2"));
    driver_->step(2);
    EXPECT_EQ(alertText(), platform::DesktopHost::kPayCancelledText);
    WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
    host_->config().paymentOutcome = "fail";
    driver_->advance(0.6);
    touch(shop->getRechargePanel()->getChildByName("2"));
    driver_->step(2);
    EXPECT_EQ(alertText(), platform::DesktopHost::kPayFailedText);
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(cardsOf(user), 8);

    EXPECT_EQ(tryCreate(user), "created");
    EXPECT_EQ(cardsOf(user), 7);
}

TEST_F(ShopInvite, ASecondPlayerBindsTheFirstOnesCodeAndBothClaimsAnswer) {
    const std::uint32_t inviter = kFirstUser, invitee = kFirstUser + 1;
    signIn(inviter);
    WeChatBQT_AwardRoomScene* mine = openAward();
    const std::string code = dialog::find<eng::ui::Text>(mine->getLayoutRoot(), "ShareNumber")->getString();
    EXPECT_EQ(code, "3E9");
    mine->removeFromParent();

    signIn(invitee);
    const int before = cardsOf(invitee);
    WeChatBQT_AwardRoomScene* award = openAward();
    ASSERT_TRUE(award->getInputGroup()->isVisible());
    // The player types the code into the field.
    touch(award->getInput());
    ASSERT_NE(eng::ui::ImeTarget::getAttached(), nullptr);
    eng::ui::ImeTarget::getAttached()->insertText(code);
    EXPECT_EQ(award->getInput()->getString(), code);
    touch(award->getBindButton());
    ASSERT_TRUE(waitFor([award] { return award->getPopUp()->isVisible(); })) << "no bind answer";
    const int bonus = cardsOf(invitee) - before;
    EXPECT_GT(bonus, 0);
    EXPECT_EQ(dialog::find<eng::ui::Text>(award->getPopUp(), "Text_1")->getString(),
              "您已经获得" + std::to_string(bonus) + "张房卡奖励！");
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_FALSE(award->getInputGroup()->isVisible());                      // the new progress: bound
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), before + bonus);  // the user info came
    // The invitee's claim: nothing is waiting, the claim stays off; asked anyway, the server says so.
    EXPECT_FALSE(award->getClaimButton()->isEnabled());
    award->claimRewards();
    ASSERT_TRUE(waitFor([&] { return settled() && award->getClaimButton()->isEnabled(); }));
    EXPECT_FALSE(alertText().empty());
    award->removeFromParent();

    // The inviter sees his friend, who has not played yet: nothing to claim either.
    WeChatBQT_AlertLayer::getInstance()->removeChildLayer();
    signIn(inviter);
    const int inviterCards = cardsOf(inviter);
    mine = openAward();
    ASSERT_TRUE(waitFor([mine] { return mine->getFriendList()->itemCount() == 2; }));
    eng::Node* row = mine->getFriendList()->getItem(1);
    EXPECT_EQ(dialog::find<eng::ui::Text>(row, "Text_3")->getString(), "未完成");
    EXPECT_EQ(mine->getWaitingCount(), 0);
    EXPECT_FALSE(mine->getClaimButton()->isEnabled());
    EXPECT_EQ(cardsOf(inviter), inviterCards);
    // A second binding of the same player is refused by the server.
    signIn(invitee);
    award = openAward();
    EXPECT_FALSE(award->getInputGroup()->isVisible());
    award->getInput()->setString(code);
    award->bindInviter();
    ASSERT_TRUE(waitFor([&] { return settled() && award->getBindButton()->isEnabled(); }));
    EXPECT_FALSE(alertText().empty());
    EXPECT_EQ(cardsOf(invitee), before + bonus);
}

}  // namespace
}  // namespace server::room::test
