#pragma once
// The operation prompt: a row of buttons at the lower right offering peng, gang (one button per
// candidate tile, each with the tile's picture), win or ci win, and pass. Each button sends one
// operation request and hides the row. The tile layer creates the row once per table and fills it
// before every showing.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/Layer.h"

namespace eng {
class Menu;
class MenuItem;
class MenuItemSprite;
}  // namespace eng

class BQT_OperateNofifyControl : public eng::Layer {
  public:
    static constexpr int kMenuTag = 10;
    static constexpr int kTileTag = 20;
    static constexpr float kHeight = 210;
    static constexpr float kRightInset = 135, kBottom = 150;
    static constexpr float kLargeStep = 265, kSmallStep = 180;
    static constexpr float kTightLargeStep = 253, kTightSmallStep = 170;
    static constexpr float kHideExtra = 173;
    static constexpr float kSlide = 0.2f;

    static BQT_OperateNofifyControl* create();
    static BQT_OperateNofifyControl* createWithNoAutoRelease(int gangCount);
    bool initWithGangCount(int gangCount);

    // Shows the row for an action mask, or hides it (the mask is then not used).
    void setHidden(bool hide, uint8_t mask);
    bool isHidden() const { return m_bHidden; }

    // Button actions.
    void peng(eng::Ref* sender);
    void gang(eng::Ref* sender);
    void hu(eng::Ref* sender);
    void cancle(eng::Ref* sender);

    void setCardValue(uint8_t cardValue) { m_cbCardValue = cardValue; }
    uint8_t getCardValue() const { return m_cbCardValue; }
    uint8_t getActionMask() const { return m_cbActionMask; }
    void setSelfProvide(bool self) { m_bSelfProvide = self; }
    void setMutableGang(bool several) { m_bMutableGang = several; }
    bool getMutableGang() const { return m_bMutableGang; }
    void setGangCount(int count) { m_iGangCount = count; }
    int getGangCount() const { return m_iGangCount; }
    void setGangCard(int i, uint8_t cardValue);
    void setExtraFlags(uint32_t flags) { m_dwExtraFlags = flags; }
    void setNeedGangCi(uint8_t cardValue) { m_cbNeedGangCi = cardValue; }
    uint8_t getNeedGangCi() const { return m_cbNeedGangCi; }

    // The buttons shown, in display order.
    const std::vector<eng::MenuItemSprite*>& getShownButtons() const { return m_shown; }
    eng::MenuItemSprite* getPengButton() const { return m_pPeng; }
    eng::MenuItemSprite* getGangButton(int i) const { return i >= 0 && i < 4 ? m_pGang[i] : nullptr; }
    eng::MenuItemSprite* getHuButton() const { return m_pHu; }
    eng::MenuItemSprite* getCiButton() const { return m_pCi; }
    eng::MenuItemSprite* getCancelButton() const { return m_pCancel; }

  private:
    BQT_OperateNofifyControl() = default;
    eng::MenuItemSprite* makeButton(const char* picture, void (BQT_OperateNofifyControl::*action)(eng::Ref*));
    void show(eng::MenuItemSprite* button, const char* sizeClass);
    void attachTile(eng::MenuItemSprite* button, uint8_t cardValue);
    void layOut(float largeStep, float smallStep);
    void clearMayPlay();
    void hideAllButtons();

    uint8_t m_cbCardValue = 0;
    uint8_t m_cbActionMask = 0;
    bool m_bHidden = true;
    bool m_bSelfProvide = false;
    bool m_bMutableGang = false;
    int m_iGangCount = 0;
    std::array<uint8_t, 4> m_gangCards{};
    uint32_t m_dwExtraFlags = 0;
    uint8_t m_cbNeedGangCi = 0;

    eng::Menu* m_pMenu = nullptr;
    eng::MenuItemSprite* m_pPeng = nullptr;
    eng::MenuItemSprite* m_pGang[4] = {};
    eng::MenuItemSprite* m_pHu = nullptr;
    eng::MenuItemSprite* m_pCi = nullptr;
    eng::MenuItemSprite* m_pCancel = nullptr;
    std::vector<eng::MenuItemSprite*> m_shown;
};
