/*
 * Runs the room-card shop: it fills up to three product cells, opens a channel panel for the
 * tapped one and starts an Alipay or WeChat payment through the host. Data arrives as
 * notifications from the web service, and the handlers that take its answers ignore them once the
 * stored closed flag is set. onEnter() registers the observers first, then draws the built-in
 * list, drops it and asks for the real one. Price and card count pass through UserDefault from the
 * button press to the later analytics report, which a timer sends after the user's payment flag
 * goes up.
 */
#include "screens/account/LB_RechargeScene.h"

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/sound/PlaySound.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "platform/Analytics.h"
#include "platform/HostCalls.h"
#include "platform/Kits.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

// Both the layout's "ImageBtn1" to "ImageBtn3" and the loop in updateDisplay() depend on this
// count; further products in a list get no cell.
constexpr int kCells = 3;
// Frame ranges inside the shop's layout animation, opening then closing; they have to match the
// frames in kLayout.
constexpr int kPanelOpenFirst = 15, kPanelOpenLast = 23, kPanelCloseFirst = 24, kPanelCloseLast = 30;
constexpr int kWeChatSource = 4;
constexpr float kScaleSeconds = 0.2f;
// Marks the scale action so that scale() can stop its own predecessor without ending other actions
// on the node.
constexpr int kScaleTag = 0x5ca1f;

// The list the shop shows until the service answers, in the service's own form.
constexpr const char* kBuiltInProducts =
    R"({"Retcode":1,"Messagee":"","Content":{"Stagestore":[],"Goldstore":[)"
    R"({"Bid":69,"IconId":1,"Name":"2W金币","Subject":"2","Gold":6,"Type":"com.mahjong.bqt.one","Icon":""},)"
    R"({"Bid":71,"IconId":2,"Name":"20W金币","Subject":"6","Gold":18,"Type":"com.mahjong.Bqt.three","Icon":""},)"
    R"({"Bid":72,"IconId":3,"Name":"60W金币","Subject":"23","Gold":68,"Type":"com.mahjong.Bqt.four","Icon":""},)"
    R"({"Bid":73,"IconId":4,"Name":"200W金币","Subject":"2000000","Gold":100,"Type":"com.mahjong.Bqt.five","Icon":""},)"
    R"({"Bid":212,"IconId":5,"Name":"1000W金币","Subject":"10000000","Gold":500,"Type":"com.mahjong.Bqt.six","Icon":""}]}})";

// Gives null for a missing list, an index out of range or an entry that is not a dictionary, so
// callers need just one test.
eng::Dictionary* productAt(eng::RefArray* list, int i) {
    if (!list || i < 0 || size_t(i) >= list->size()) return nullptr;
    return dynamic_cast<eng::Dictionary*>(list->at(size_t(i)));
}

void scale(eng::Node* n, float s) {
    // A quick tap starts the return to 1.0 before the 0.2 second growth to 1.1 is over; without
    // this stop both would change the scale at once.
    n->stopAllActionsByTag(kScaleTag);
    eng::Action* a = eng::ScaleTo::create(kScaleSeconds, s);
    a->setTag(kScaleTag);
    n->runAction(a);
}

// Binds press feel and a release action by hand (the channel and product buttons keep their
// own handlers, as the frame handler does).
void bindPress(eng::ui::Widget* w, bool scales, bool sound, std::function<void()> onRelease) {
    if (!w) return;
    w->setTouchEnabled(true);
    w->addTouchEventListener([w, scales, sound, onRelease](eng::Ref*, eng::ui::Widget::TouchEventType t) {
        using T = eng::ui::Widget::TouchEventType;
        if (t == T::BEGAN) {
            if (scales) scale(w, 1.1f);
            if (sound) playButtonEffect(1);
        } else if (t == T::CANCELED) {
            if (scales) scale(w, 1.0f);
        } else if (t == T::ENDED) {
            // The scale is reset before the action runs because the action may remove the layer
            // and this widget with it; nothing touches w afterwards.
            if (scales) scale(w, 1.0f);
            if (onRelease) onRelease();
        }
    });
}

std::string textOf(eng::Dictionary* d, const char* key) {
    return d && d->has(key) ? d->getString(key) : std::string();
}

// A null dictionary or a missing key gives 0, as textOf() gives "", so an incomplete product shows
// as zero instead of failing.
int intOf(eng::Dictionary* d, const char* key) {
    return d && d->has(key) ? d->getInt(key) : 0;
}

}  // namespace

LB_RechargeScene::~LB_RechargeScene() {
    // Balances the retain() in updateDisplay(); onEnter() does the same when it drops a list.
    if (products_) products_->release();
    if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

bool LB_RechargeScene::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    return true;
}

bool LB_RechargeScene::closed() {
    return eng::UserDefault::getInstance()->getBoolForKey(kClosedKey, false);
}

void LB_RechargeScene::onEnter() {
    eng::Layer::onEnter();
    // Cleared before anything is requested, since updateDisplay(), Textinfor() and
    // WeChatRecharge() return at once while the flag is true.
    eng::UserDefault::getInstance()->setBoolForKey(kClosedKey, false);
    // Built once per object: buildView() renames the cells and channel buttons, so a second run on
    // the same tree would not find them under their layout names.
    if (!root_) buildView();
    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        this, [this](eng::Ref* o) { updateDisplay(o); }, webnames::kRechargeInfo);
    nc->addObserver(
        this, [this](eng::Ref* o) { Textinfor(o); }, webnames::kRechargeText);
    nc->addObserver(
        this, [this](eng::Ref* o) { WeChatRecharge(o); }, webnames::kWeChatRecharge);
    // New user info is passed on as kGoldView, which asks for the card count to be redrawn.
    nc->addObserver(
        this, [](eng::Ref*) { eng::NotificationCenter::getInstance()->postNotification(kGoldView, nullptr); },
        webnames::kUserInfo);
    nc->addObserver(
        this,
        [](eng::Ref*) {
            WeChatBQT_AlertLayer::getInstance()->initTextByOneBtn(kNetworkFailed, "null", false, false);
        },
        webnames::kRechargeFail);

    LB_WebService* ws = LB_WebService::getInstance();
    // The answer handler is fed the built-in text as if the service had sent it, so the observers
    // above must already be registered for updateDisplay() to draw it.
    ws->responseRechargeInfo(kBuiltInProducts);
    // The built-in list gives way to the service's.
    if (products_) {
        // updateDisplay() ignores a list while products_ is set, so it has to be null for the
        // service's list to be taken. Until that list comes the cells keep the built-in texts, but
        // rechargeBtnEvent() finds no product and starts no payment.
        products_->release();
        products_ = nullptr;
    }
    ws->requestRechargeInfo();
    ws->requestRechatgeText();
    CommonMethod::removeWaitingLayer();

    if (root_) dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
    schedule([](float) { eng::NotificationCenter::getInstance()->postNotification(kGoldView, nullptr); },
             kGoldViewSeconds, "goldView");
    // Polls for a finished payment; the name is what onExit() uses to stop the timer, so the two
    // strings must stay equal.
    schedule([this](float) { checkWeChatPayment(); }, kWeChatCheckSeconds, "weChatCheck");
}

void LB_RechargeScene::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    unschedule("goldView");
    unschedule("weChatCheck");
    eng::UserDefault::getInstance()->setBoolForKey(kClosedKey, true);
    eng::Layer::onExit();
}

void LB_RechargeScene::buildView() {
    if (LB_GameCfg::getInstance()->isAnalyticsOn()) platform::Kits::analytics()->event("rechargePage");
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return;
    root_->setName(kRootName);
    addChild(root_);
    anima1_ = root_->getChildByName("AnimaPanel1");
    anima2_ = root_->getChildByName("AnimaPanel2");
    anima3_ = root_->getChildByName("AnimaPanel3");
    exit_ = root_->getChildByName("ExitPanel");

    panel_ = dialog::find<eng::Node>(anima3_, "RechargePanel");
    if (panel_) panel_->setVisible(false);
    // Releasing on the panel itself closes it, just as its "ClosePay" button does.
    bindFrame(dynamic_cast<eng::ui::Widget*>(panel_), false, &LB_RechargeScene::closePanel);
    for (int ch : {kWeChat, kAlipay}) {
        auto* b = dialog::find<eng::ui::Widget>(panel_, "Button_" + std::to_string(ch));
        if (!b) continue;
        // The channel buttons become "1" and "2", the same names as the first two cells. They do
        // not clash because the cells are searched for under imageBg_ and these sit under panel_.
        b->setName(std::to_string(ch));
        bindPress(b, true, true, [this, ch] { rechargeBtnEvent(ch); });
    }
    if (auto* touch = dialog::find<eng::ui::Widget>(root_, "RechargeTouchPanel")) {
        // Stretched over the visible screen so that a tap beside the shop closes it.
        touch->setContentSize(eng::Director::getInstance()->getVisibleSize());
        bindFrame(touch, false, &LB_RechargeScene::closeShop);
    }
    imageBg_ = dialog::find<eng::Node>(anima2_, "RechargeImageBG");
    for (int k = 1; k <= kCells; ++k)
        if (eng::Node* cell = dialog::find<eng::Node>(imageBg_, "ImageBtn" + std::to_string(k)))
            cell->setName(std::to_string(k));
    limit_ = dialog::find<eng::Node>(imageBg_, "LimitPanel");
    if (limit_) limit_->setVisible(false);
    // Blanks the layout's placeholder texts until Textinfor() brings the real ones.
    for (const char* name : {"DaiLi_Text", "Server_Tel_Text"})
        if (auto* t = dialog::find<eng::ui::Text>(imageBg_, name)) t->setString(" ");
    bindFrame(dialog::find<eng::ui::Widget>(anima1_, "CallBack"), true, &LB_RechargeScene::closeShop);
    bindFrame(dialog::find<eng::ui::Widget>(panel_, "ClosePay"), true, &LB_RechargeScene::closePanel);
}

// One flag switches both the scaling and the click sound: the close buttons pass true, the large
// background panels false.
void LB_RechargeScene::bindFrame(eng::ui::Widget* w, bool scales, void (LB_RechargeScene::*action)()) {
    bindPress(w, scales, scales, [this, action] { (this->*action)(); });
}

void LB_RechargeScene::updateDisplay(eng::Ref* object) {
    // The first list wins: later ones are ignored until onEnter() clears products_.
    if (closed() || products_) return;
    auto* list = dynamic_cast<eng::RefArray*>(object);
    if (!list) return;
    products_ = list;
    // The list is used long after the notification, when a product is chosen and paid for, so a
    // reference is kept.
    products_->retain();
    if (!root_ || !imageBg_) return;
    for (int k = 1; k <= kCells; ++k) {
        // With two products, cells 1 and 2 are filled and cell 3 stays as the layout has it.
        if (size_t(k) > products_->size()) break;
        auto* cell = dialog::find<eng::ui::Widget>(imageBg_, std::to_string(k));
        if (!cell) continue;
        eng::Dictionary* p = productAt(products_, k - 1);
        cell->setVisible(true);
        // The tag holds the zero-based product index, so cell "2" carries 1 and chooseProduct(1)
        // selects the second product.
        cell->setTag(k - 1);
        bindPress(cell, true, true, [this, cell] { chooseProduct(cell->getTag()); });
        if (auto* money = dialog::find<eng::ui::Text>(cell, "MoneyText"))
            money->setString("¥" + std::to_string(intOf(p, "RechargeGold")));
        if (auto* gold = dialog::find<eng::ui::Text>(cell, "GoldText"))
            gold->setString(std::to_string(std::atoi(textOf(p, "RechargeSubject").c_str())) + " 张");
    }
}

void LB_RechargeScene::Textinfor(eng::Ref* object) {
    if (closed()) return;
    auto* d = dynamic_cast<eng::Dictionary*>(object);
    if (!d || !imageBg_) return;
    if (auto* t = dialog::find<eng::ui::Text>(imageBg_, "DaiLi_Text")) t->setString(textOf(d, "WeiXininfor"));
    if (auto* t = dialog::find<eng::ui::Text>(imageBg_, "Server_Tel_Text"))
        t->setString(textOf(d, "Telinfor"));
}

void LB_RechargeScene::chooseProduct(int index) {
    selected_ = index;
    if (panel_) panel_->setVisible(true);
    auto atLast = [this] {
        if (limit_) limit_->setVisible(true);
    };
    // When the animation cannot be played its end callback will not come, so the final state is
    // set directly; closePanel() and closeShop() follow the same pattern.
    if (!dialog::playFrames(root_, kLayout, kPanelOpenFirst, kPanelOpenLast, atLast)) atLast();
}

void LB_RechargeScene::closePanel() {
    auto atLast = [this] {
        if (limit_) limit_->setVisible(false);
        if (panel_) panel_->setVisible(false);
    };
    if (!dialog::playFrames(root_, kLayout, kPanelCloseFirst, kPanelCloseLast, atLast)) atLast();
}

void LB_RechargeScene::closeShop() {
    // Further taps during the leave animation are ignored. leaving_ is not reset, so a closed shop
    // is not reused: the next one needs a new object.
    if (leaving_) return;
    leaving_ = true;
    auto remove = [this] {
        if (getParent()) removeFromParent();
    };
    if (!dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast, remove)) remove();
}

void LB_RechargeScene::rechargeBtnEvent(int channel) {
    eng::Dictionary* p = productAt(products_, selected_);
    if (!p) return;
    const int price = intOf(p, "RechargeGold");
    const std::string cardText = textOf(p, "RechargeSubject");
    // atoi reads the leading digits: "20W" gives 20, and an empty text gives 0.
    const int cards = std::atoi(cardText.c_str());
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    // Kept in UserDefault because checkWeChatPayment() reads both values later, when the payment
    // is reported as done.
    ud->setIntegerForKey(kPriceKey, price);
    ud->setIntegerForKey(kCardsKey, cards);
    ud->flush();
    if (limit_) {
        limit_->setVisible(true);
        // Drops the pending hide of an earlier tap, so that the 0.5 seconds count from the latest
        // one.
        limit_->stopAllActions();
        limit_->runAction(
            eng::Sequence::create({eng::DelayTime::create(kDoubleTapGuard), eng::Hide::create()}));
    }
    if (channel == kAlipay) {
        LB_WebService::getInstance()->requestRechargeInfo();
        ud->setIntegerForKey(kTypeKey, kAlipayType);
        ud->flush();
        const bool found = platform::hostcalls::exists(platform::javamethods::kPay);
        ENG_LOG(found ? "Ali Pay() exist!" : "Ali Pay() not exist!");
        if (!found) return;
        // The first argument is the host's own channel code, "1" here and "2" for WeChat, the
        // reverse of kWeChat and kAlipay; do not pass the channel constant instead.
        platform::hostcalls::pay({"1", std::to_string(price), "购买" + std::to_string(cards) + " 张",
                                  std::to_string(LB_User::getInstance()->getUserID()),
                                  LB_GameCfg::getInstance()->getAliCarllBackUrl()});
    } else if (channel == kWeChat) {
        // WeChat needs two steps: this asks the service for an order, and the host is called in
        // WeChatRecharge() once the prepay id arrives.
        LB_WebService::getInstance()->requestWeChatRecharge(std::to_string(price), cardText);
        ud->setIntegerForKey(kTypeKey, kWeChatType);
        ud->flush();
    }
}

void LB_RechargeScene::WeChatRecharge(eng::Ref* object) {
    // An order that arrives after the shop has closed starts no payment.
    if (closed()) return;
    auto* id = dynamic_cast<eng::String*>(object);
    if (!id) {
        ENG_LOG("No data");
        return;
    }
    ENG_LOG("Prepay_id=%s", id->getString().c_str());
    const bool found = platform::hostcalls::exists(platform::javamethods::kPay);
    ENG_LOG(found ? "Wechat Pay() exist!" : "Wechat Pay() not exist!");
    if (!found) return;
    platform::hostcalls::pay({"2", "1", id->getString()});
}

void LB_RechargeScene::checkWeChatPayment() {
    LB_User* user = LB_User::getInstance();
    if (!user->getisRechargeSuc()) return;
    // Cleared before the analytics test, so that a payment is reported once at most and the flag
    // does not stay up when analytics is off.
    user->setisRechargeSuc(false);
    if (!LB_GameCfg::getInstance()->isAnalyticsOn()) return;
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    platform::Analytics* a = platform::Kits::analytics();
    // Reports the price and card count stored by the latest press of a channel button.
    a->pay(double(ud->getIntegerForKey(kPriceKey)), kWeChatSource, double(ud->getIntegerForKey(kCardsKey)));
    a->event("buysuc");
}
