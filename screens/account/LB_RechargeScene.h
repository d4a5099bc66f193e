#pragma once
// The room-card shop (a layer, whatever its name says): up to three products, a payment channel
// for the chosen one, the WeChat payment order from the web service, and the payment handed to the
// host. The host reports a payment through AddGold / AddWechatGold, which add the cards; while the
// shop is open it makes the lobby redraw the card count and reports WeChat payments to analytics.

#include "engine/Value.h"
#include "engine/ui/Layer.h"

namespace eng::ui {
class Widget;
}

class LB_RechargeScene : public eng::Layer {
  public:
    static constexpr const char* kName = "LB_RechargeScene";
    static constexpr const char* kLayout = "ORBA_LBRechargeScene.csb";
    static constexpr const char* kRootName = "RechargeLayerNode";
    static constexpr const char* kClosedKey = "LB_RechargeScene_IS_CLOSE";
    static constexpr const char* kPriceKey = "RECHARGE_RMB";
    static constexpr const char* kCardsKey = "RECHARGE_GOLD_CALL_BACK";
    static constexpr const char* kTypeKey = "RECHARGE_TYPE";
    static constexpr const char* kGoldView = "UPDATE_LAYER_GOLD_VIEW";
    static constexpr const char* kNetworkFailed = "网络连接失败，请检查网络";
    static constexpr int kZOrder = 100;
    static constexpr int kWeChat = 1, kAlipay = 2;
    static constexpr int kAlipayType = 2, kWeChatType = 21;
    static constexpr float kGoldViewSeconds = 0.3f, kWeChatCheckSeconds = 0.5f, kDoubleTapGuard = 0.5f;

    ENG_CREATE_FUNC(LB_RechargeScene)
    ~LB_RechargeScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- Answers ---
    void updateDisplay(eng::Ref* products);
    void Textinfor(eng::Ref* texts);
    void WeChatRecharge(eng::Ref* prepayId);

    // --- Actions (what the buttons do on release) ---
    void chooseProduct(int index);
    void rechargeBtnEvent(int channel);
    void closeShop();
    void closePanel();

    eng::Node* getLayoutRoot() const { return root_; }
    eng::RefArray* getProductList() const { return products_; }
    int getSelectedProduct() const { return selected_; }
    eng::Node* getRechargePanel() const { return panel_; }
    eng::Node* getLimitPanel() const { return limit_; }
    // The finished-payment check of the repeating timer.
    void checkWeChatPayment();

  private:
    LB_RechargeScene() = default;
    void buildView();
    void bindFrame(eng::ui::Widget* w, bool scales, void (LB_RechargeScene::*action)());
    static bool closed();

    eng::Node* root_ = nullptr;
    eng::RefArray* products_ = nullptr;  // retained
    int selected_ = 0;
    eng::Node* anima1_ = nullptr;
    eng::Node* anima2_ = nullptr;
    eng::Node* anima3_ = nullptr;
    eng::Node* exit_ = nullptr;
    eng::Node* panel_ = nullptr;
    eng::Node* imageBg_ = nullptr;
    eng::Node* limit_ = nullptr;
    bool leaving_ = false;
};
