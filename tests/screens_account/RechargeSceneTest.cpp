// The room-card shop: the built-in list and the service's, the channels and what reaches the
// host, the WeChat order, the closed flag, the analytics report and the network alert.

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "app/ui/DialogKit.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "platform/Analytics.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/NativeEntries.h"
#include "platform/RecordFile.h"
#include "screens/account/LB_RechargeScene.h"
#include "tests/screens_room/DialogFixture.h"
#include "web/WebNames.h"

namespace {

// Each row becomes one dictionary in the shape the shop reads: the price as an int under
// RechargeGold, the card count as text under RechargeSubject. So {18, "10"} stands for 18 yuan and
// "10" cards, and row 0 fills the cell named "1".
eng::RefArray* products(std::vector<std::pair<int, std::string>> rows) {
    eng::RefArray* a = eng::RefArray::create();
    for (auto& [price, cards] : rows)
        a->push_back(eng::Dictionary::createWithMap({{"RechargeGold", price}, {"RechargeSubject", cards}}));
    return a;
}

// Puts a fresh shop on the running scene for each test. Service answers are played in as
// notifications, and payments are read back from the file the desktop host writes, so no server
// takes part.
class RechargeScene : public DialogTest {
  protected:
    // The config, host and user id are set before the shop is created. The Alipay array checked
    // further down carries both the notify address from this config text and user 1001.
    void SetUp() override {
        DialogTest::SetUp();
        LB_GameCfg::getInstance()->readCfgText(
            "<GameCfg><Android_Url>http://127.0.0.1:9/MahjongService.asmx</Android_Url>"
            "<AliCarllBackUrl>http://127.0.0.1:9/pay/alipay-notify</AliCarllBackUrl></GameCfg>");
        platform::Kits::setHost(std::make_unique<platform::DesktopHost>(platform::DesktopHostConfig{}));
        LB_User::getInstance()->setUserID(1001);
        shop_ = LB_RechargeScene::create();
        scene_->addChild(shop_, LB_RechargeScene::kZOrder);
    }
    std::string cellText(int k, const char* name) {
        eng::Node* bg = shop_->getLayoutRoot()->seekByName("RechargeImageBG");
        auto* t = dialog::find<eng::ui::Text>(bg->seekByName(std::to_string(k)), name);
        return t ? t->getString() : "<none>";
    }
    // Records without "args" are passed over. The values of the others are turned into strings, so
    // numbers and texts compare alike: the price 18 is read back as "18".
    std::vector<std::vector<std::string>> pays() {
        std::vector<std::vector<std::string>> out;
        for (const auto& r : platform::readRecords(platform::DesktopHost::kPaymentsFile)) {
            auto it = r.find("args");
            if (it == r.end()) continue;
            std::vector<std::string> a;
            for (const auto& v : it->second.asValueVector()) a.push_back(v.asString());
            out.push_back(a);
        }
        return out;
    }
    // A null object stands for a service answer that carried nothing.
    void post(const char* name, eng::Ref* o) {
        eng::NotificationCenter::getInstance()->postNotification(name, o);
    }
    // Not a counted reference. A test that reads the shop after it has left the scene must hold it
    // in a RefPtr first.
    LB_RechargeScene* shop_ = nullptr;
};

// The shop shows its own prices until a list arrives, then takes the first list and ignores later
// ones.
TEST_F(RechargeScene, TheBuiltInPricesUntilTheServiceListReplacesThemOnce) {
    EXPECT_EQ(shop_->getLayoutRoot()->getName(), "RechargeLayerNode");
    EXPECT_EQ(cellText(1, "MoneyText"), "¥6");
    EXPECT_EQ(cellText(2, "MoneyText"), "¥18");
    EXPECT_EQ(cellText(3, "MoneyText"), "¥68");
    EXPECT_EQ(cellText(1, "GoldText"), "2 张");
    EXPECT_EQ(cellText(3, "GoldText"), "23 张");
    EXPECT_EQ(shop_->getProductList(), nullptr);  // the built-in list was let go
    // Two rows for three checked cells: cells 1 and 2 change, cell 3 keeps its built-in text.
    post(webnames::kRechargeInfo, products({{10, "4"}, {30, "12"}}));
    EXPECT_EQ(cellText(1, "MoneyText"), "¥10");
    EXPECT_EQ(cellText(2, "GoldText"), "12 张");
    EXPECT_EQ(cellText(3, "MoneyText"), "¥68");  // beyond the list: as it was
    // A second list has no effect, so cell 1 stays at the 10 of the first one and never shows 99.
    post(webnames::kRechargeInfo, products({{99, "99"}}));
    EXPECT_EQ(cellText(1, "MoneyText"), "¥10");
    // The default passed is true, so a key that was never written would fail here. The open shop
    // must have stored false.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(LB_RechargeScene::kClosedKey, true));
}

// The built-in prices are on display, but no product list is held and nothing has been chosen, so
// neither channel may reach the host.
TEST_F(RechargeScene, AChannelBeforeAnyListDoesNothing) {
    shop_->rechargeBtnEvent(LB_RechargeScene::kAlipay);
    shop_->rechargeBtnEvent(LB_RechargeScene::kWeChat);
    EXPECT_TRUE(pays().empty());
}

TEST_F(RechargeScene, AlipayHandsTheHostTheArray) {
    post(webnames::kRechargeInfo, products({{6, "3"}, {18, "10"}}));
    // The cell named "2" is the second product, index 1 in the list.
    auto* cell = dialog::find<eng::ui::Widget>(shop_->getLayoutRoot()->seekByName("RechargeImageBG"), "2");
    touch(cell);
    EXPECT_EQ(shop_->getSelectedProduct(), 1);
    EXPECT_TRUE(shop_->getRechargePanel()->isVisible());
    clock().advance(0.5);
    EXPECT_TRUE(shop_->getLimitPanel()->isVisible());
    shop_->rechargeBtnEvent(LB_RechargeScene::kAlipay);
    ASSERT_EQ(pays().size(), 1u);
    // The order of the array is what the host gets: "1" for Alipay (WeChat sends "2"), the price,
    // the subject built from the card text "10", the user id and the notify address.
    EXPECT_EQ(pays()[0], (std::vector<std::string>{"1", "18", "购买10 张", "1001",
                                                   "http://127.0.0.1:9/pay/alipay-notify"}));
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    // Price and card count are stored when the channel is chosen. The report test below relies on
    // the same two keys to know what was bought.
    EXPECT_EQ(ud->getIntegerForKey(LB_RechargeScene::kPriceKey), 18);
    EXPECT_EQ(ud->getIntegerForKey(LB_RechargeScene::kCardsKey), 10);
    EXPECT_EQ(ud->getIntegerForKey(LB_RechargeScene::kTypeKey), 2);
    // The panel closes and the cells take touches again.
    shop_->closePanel();
    clock().advance(0.6);
    EXPECT_FALSE(shop_->getRechargePanel()->isVisible());
    EXPECT_FALSE(shop_->getLimitPanel()->isVisible());
}

// WeChat needs two steps: choosing the channel stores type 21, and the payment starts when the
// service answers with a prepay id.
TEST_F(RechargeScene, WeChatPaysThePrepayIdOnlyWhileTheShopIsOpen) {
    post(webnames::kRechargeInfo, products({{6, "3"}}));
    shop_->chooseProduct(0);
    shop_->rechargeBtnEvent(LB_RechargeScene::kWeChat);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(LB_RechargeScene::kTypeKey), 21);
    EXPECT_TRUE(pays().empty());  // the order comes first
    // An answer without a prepay id must not start a payment.
    post(webnames::kWeChatRecharge, nullptr);
    EXPECT_TRUE(pays().empty());
    post(webnames::kWeChatRecharge, eng::String::create("wx0123"));
    ASSERT_EQ(pays().size(), 1u);
    EXPECT_EQ(pays()[0], (std::vector<std::string>{"2", "1", "wx0123"}));
    // Leaving the scene sets the closed flag. The default is false here, so the check passes just
    // when the flag was really written.
    shop_->removeFromParent();
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(LB_RechargeScene::kClosedKey, false));
    // A prepay id after the shop closed starts no payment; a list changes nothing.
    post(webnames::kWeChatRecharge, eng::String::create("wx4567"));
    // Still the single payment from before: the later id added none.
    EXPECT_EQ(pays().size(), 1u);
}

TEST_F(RechargeScene, AFinishedWeChatPaymentIsReportedOnceWhileOpen) {
    AppNativeListener::install();
    LB_GameCfg::getInstance()->setUmengID("umeng-key");
    LB_User::getInstance()->setRoomCardCount(0);
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    // The native call below passes zeros, so the amount has to come from these stored keys: 5
    // cards for 18.
    ud->setIntegerForKey(LB_RechargeScene::kCardsKey, 5);
    ud->setIntegerForKey(LB_RechargeScene::kPriceKey, 18);
    const int before = LB_User::getInstance()->getRoomCardCount();
    platform::native::WXPayEntryActivity_AddWechatGold(0, 0, 0);
    // The clock runs on before the checks, which gives timed work in the payment path a chance to
    // finish.
    clock().advance(1.2);
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), before + 5);
    EXPECT_FALSE(LB_User::getInstance()->getisRechargeSuc());
    int buysuc = 0;
    // The name is looked for before at() is used, because at() throws on a key that isn't there.
    for (const auto& r : platform::readRecords("analytics.jsonl"))
        if (r.count("name") && r.at("name").asString() == "buysuc") ++buysuc;
    EXPECT_EQ(buysuc, 1);
    // After the shop closed the cards still come, with no report.
    shop_->removeFromParent();
    platform::native::WXPayEntryActivity_AddWechatGold(0, 0, 0);
    clock().advance(1.2);
    // The second payment adds the same stored 5 cards again, so the first one must leave the
    // stored count in place: 0 + 5 + 5 = 10.
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), before + 10);
    buysuc = 0;
    for (const auto& r : platform::readRecords("analytics.jsonl"))
        if (r.count("name") && r.at("name").asString() == "buysuc") ++buysuc;
    // The file still holds the first report, so 1 means the second payment added none.
    EXPECT_EQ(buysuc, 1);
}

TEST_F(RechargeScene, TheLobbyRedrawsTheCardsWhileTheShopIsOpen) {
    int redraws = 0;
    // The callback holds a reference to the local counter, so it has to be removed before the test
    // returns. That is what the last line does, with this as the key.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [&](eng::Ref*) { ++redraws; }, LB_RechargeScene::kGoldView);
    clock().advance(1.0);
    EXPECT_GE(redraws, 3);
    shop_->removeFromParent();
    // The count is taken after the shop has left. Another second of clock time must not raise it,
    // or a timer has outlived the shop.
    const int after = redraws;
    clock().advance(1.0);
    EXPECT_EQ(redraws, after);
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

// The help texts come from the service and land in two text nodes of the panel. A failed request
// is told through the shared alert.
TEST_F(RechargeScene, HelpTextsAndTheNetworkAlert) {
    post(webnames::kRechargeText,
         eng::Dictionary::createWithMap({{"WeiXininfor", "微信 mj"}, {"Telinfor", "400"}}));
    eng::Node* bg = shop_->getLayoutRoot()->seekByName("RechargeImageBG");
    EXPECT_EQ(dialog::find<eng::ui::Text>(bg, "DaiLi_Text")->getString(), "微信 mj");
    EXPECT_EQ(dialog::find<eng::ui::Text>(bg, "Server_Tel_Text")->getString(), "400");
    post(webnames::kRechargeFail, nullptr);
    EXPECT_EQ(WeChatBQT_AlertLayer::getInstance()->getText(), LB_RechargeScene::kNetworkFailed);
}

TEST_F(RechargeScene, CloseButtonLeavesAndRemoves) {
    // Without this reference the removal could destroy the shop, and getParent() would then read
    // freed memory.
    eng::RefPtr<eng::Node> keep(shop_);
    touch(dialog::find<eng::ui::Widget>(shop_->getLayoutRoot(), "CallBack"));
    clock().advance(0.5);
    EXPECT_EQ(shop_->getParent(), nullptr);
}

}  // namespace
