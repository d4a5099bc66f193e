/*
 * Offers the player his claims as a row of buttons and turns a press into at most one operation
 * request. The owner first sets the tile, the gang tiles, the extra flags and the ci tile, then
 * calls setHidden(false, mask), which collects the fitting buttons in m_shown, places them at the
 * right edge and slides them in. Row lengths come from counting large and small buttons by the
 * name show() gives them. Each press handler sends through BQT_TileRequests before it hides the
 * row, because hiding clears the ci tile.
 */
#include "tiles/BQT_OperateNofifyControl.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardLayer.h"
#include "tiles/BQT_TileRequests.h"
#include "tiles/TileTypes.h"
#include "room/wire/RoomCommands.h"

namespace {

constexpr uint8_t kMaskPeng = room::wire::WIK_PENG, kMaskGang = room::wire::WIK_GANG, kMaskHu = room::wire::WIK_HU;
constexpr uint32_t kCiWinFlags = room::wire::EXTRA_CI_MASK;
constexpr const char* kLarge = "big";
constexpr const char* kSmall = "small";

}  // namespace

BQT_OperateNofifyControl* BQT_OperateNofifyControl::create() {
    BQT_OperateNofifyControl* c = createWithNoAutoRelease(0);
    if (c) c->autorelease();
    return c;
}

// The caller owns the returned reference, while create() hands it to the autorelease pool. Null
// when the layer or one of the button pictures fails.
BQT_OperateNofifyControl* BQT_OperateNofifyControl::createWithNoAutoRelease(int gangCount) {
    auto* c = new BQT_OperateNofifyControl();
    if (c->initWithGangCount(gangCount)) return c;
    delete c;
    return nullptr;
}

eng::MenuItemSprite* BQT_OperateNofifyControl::makeButton(
    const char* picture, void (BQT_OperateNofifyControl::*action)(eng::Ref*)) {
    eng::Sprite* normal = eng::Sprite::create(picture);
    eng::Sprite* selected = eng::Sprite::create(picture);
    eng::Sprite* disabled = eng::Sprite::create(picture);
    if (!normal || !selected || !disabled) {
        ENG_LOGE("operate prompt: picture %s cannot be loaded", picture);
        return nullptr;
    }
    // The pressed picture grows a little about its centre.
    const eng::Size s = normal->getContentSize();
    // A picture 200 wide grows by 10 at this scale, so it moves left by 5, half the growth; the
    // height is treated the same way.
    selected->setScale(1.05f);
    selected->setPosition(-s.width * 0.025f, -s.height * 0.025f);
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(
        normal, selected, disabled, [this, action](eng::Ref* sender) { (this->*action)(sender); });
    item->setVisible(false);
    return item;
}

bool BQT_OperateNofifyControl::initWithGangCount(int gangCount) {
    if (!Layer::init()) return false;
    m_iGangCount = gangCount;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(eng::Size(win.width, kHeight));
    setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    setPosition(win.width - kRightInset, kBottom);

    m_pPeng = makeButton("BQT_game_peng_normal.png", &BQT_OperateNofifyControl::peng);
    // All four gang buttons are made whatever gangCount is, so the count can change later. The tag
    // is the index gang() uses to find the tile in m_gangCards.
    for (int i = 0; i < 4; ++i) {
        m_pGang[i] = makeButton("BQT_game_gang_normal.png", &BQT_OperateNofifyControl::gang);
        if (m_pGang[i]) m_pGang[i]->setTag(i);
    }
    m_pHu = makeButton("BQT_game_hu_normal.png", &BQT_OperateNofifyControl::hu);
    m_pCi = makeButton("BQT_game_ci_normal.png", &BQT_OperateNofifyControl::hu);
    m_pCancel = makeButton("BQT_game_cancel_normal.png", &BQT_OperateNofifyControl::cancle);
    if (!m_pPeng || !m_pHu || !m_pCi || !m_pCancel) return false;
    for (auto* g : m_pGang)
        if (!g) return false;

    m_pMenu = eng::Menu::createWithArray(
        {m_pPeng, m_pGang[0], m_pGang[1], m_pGang[2], m_pGang[3], m_pHu, m_pCi, m_pCancel});
    m_pMenu->setPosition(0, 0);
    addChild(m_pMenu, 1, kMenuTag);
    m_bHidden = true;
    return true;
}

void BQT_OperateNofifyControl::setGangCard(int i, uint8_t cardValue) {
    if (i >= 0 && i < 4) m_gangCards[size_t(i)] = cardValue;
}

void BQT_OperateNofifyControl::show(eng::MenuItemSprite* button, const char* sizeClass) {
    button->setVisible(true);
    button->setName(sizeClass);
    m_shown.push_back(button);
}

void BQT_OperateNofifyControl::attachTile(eng::MenuItemSprite* button, uint8_t cardValue) {
    // The buttons are reused for every showing, so the earlier tile has to go before a new one is
    // attached. If the new tile cannot be created, the button stays without one.
    button->removeChildByTag(kTileTag);
    BQT_CardSprite* tile =
        BQT_CardSprite::create(cardValue, USER_DIRECTION_SOUTH, CARD_TYPE_DISCARD, 0, 0, false, 0);
    if (!tile) return;
    tile->setAnchorPoint(eng::Vec2(0, 1));
    tile->setRestPosition(eng::Vec2(144, button->getContentSize().height - 20));
    button->addChild(tile, 1, kTileTag);
}

// Places the buttons rightwards from the layer's origin, then moves them left by the whole row
// length. With peng and pass at the wide steps, pass starts 265 after peng and both move left by
// 265 + 180 = 445.
void BQT_OperateNofifyControl::layOut(float largeStep, float smallStep) {
    int large = 0, small = 0;
    for (eng::MenuItemSprite* b : m_shown) {
        const eng::Size s = b->getContentSize();
        b->setPosition(s.width / 2 + largeStep * large + smallStep * small, s.height / 2);
        (b->getName() == kLarge ? large : small) += 1;
    }
    const float shift = largeStep * large + smallStep * small;
    for (eng::MenuItemSprite* b : m_shown) b->runAction(eng::MoveBy::create(kSlide, eng::Vec2(-shift, 0)));
}

void BQT_OperateNofifyControl::setHidden(bool hide, uint8_t mask) {
    if (hide) {
        int large = 0, small = 0;
        for (eng::MenuItemSprite* b : m_shown) (b->getName() == kLarge ? large : small) += 1;
        // Uses the wide steps for a tight row too. Peng and pass move right by 265 + 180 + 173 =
        // 618.
        const float shift = kLargeStep * large + kSmallStep * small + kHideExtra;
        for (eng::MenuItemSprite* b : m_shown) b->runAction(eng::MoveBy::create(kSlide, eng::Vec2(shift, 0)));
        hideAllButtons();
        // The ci tile counts for one showing, so it has to be set again before the next.
        m_cbNeedGangCi = 0;
        m_bHidden = true;
        return;
    }

    m_cbActionMask = mask;
    m_shown.clear();
    if (mask & kMaskPeng) {
        show(m_pPeng, kLarge);
        attachTile(m_pPeng, m_cbCardValue);
    }
    if (mask & kMaskGang) {
        for (int n = 0; n < m_iGangCount && n < 4; ++n) {
            show(m_pGang[n], kLarge);
            attachTile(m_pGang[n], m_gangCards[size_t(n)]);
        }
    }
    if (mask & kMaskHu) {
        // A win uses the ci button when the extra flags hold a ci bit or a ci tile is waiting.
        // Both buttons run hu().
        show((m_dwExtraFlags & kCiWinFlags) || m_cbNeedGangCi ? m_pCi : m_pHu, kSmall);
    } else if (m_cbNeedGangCi) {
        show(m_pCi, kSmall);
    } else if (!(mask & (kMaskPeng | kMaskGang))) {
        m_bHidden = true;
        return;
    }
    // A slide from the last hide may still be running and would shift the newly placed buttons.
    // Pass joins m_shown after this loop, so it is stopped separately.
    for (eng::MenuItemSprite* b : m_shown) b->stopAllActions();
    stopAllActions();
    show(m_pCancel, kSmall);
    m_pCancel->stopAllActions();
    m_bHidden = false;

    layOut(kLargeStep, kSmallStep);
    int large = 0, small = 0;
    for (eng::MenuItemSprite* b : m_shown) (b->getName() == kLarge ? large : small) += 1;
    if (large > 2 && small > 1) {
        // Three choices and more: a tighter row. The first slide is replaced, not added to.
        for (eng::MenuItemSprite* b : m_shown) b->stopAllActions();
        // Three large and two small buttons now take 3 * 253 + 2 * 170 = 1099 instead of 1155.
        // layOut sets positions afresh, so nothing of the first placing remains.
        layOut(kTightLargeStep, kTightSmallStep);
    }
}

void BQT_OperateNofifyControl::hideAllButtons() {
    m_pPeng->setVisible(false);
    for (auto* g : m_pGang) g->setVisible(false);
    m_pHu->setVisible(false);
    m_pCi->setVisible(false);
    m_pCancel->setVisible(false);
}

void BQT_OperateNofifyControl::clearMayPlay() {
    // Has an effect only while the row is a direct child of the tile layer.
    if (auto* layer = dynamic_cast<BQT_SparrowCardLayer*>(getParent())) layer->setUnderTouch(false);
}

void BQT_OperateNofifyControl::peng(eng::Ref* /*sender*/) {
    BQT_TileRequests::get()->OnCardOperate(m_cbCardValue, kMaskPeng, false);
    setHidden(true, 0);
}

void BQT_OperateNofifyControl::gang(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    const int n = button ? button->getTag() : 0;
    clearMayPlay();
    // An unknown sender or a tag outside 0..3 falls back to the first gang tile.
    BQT_TileRequests::get()->OnCardOperate(m_gangCards[size_t(n >= 0 && n < 4 ? n : 0)], kMaskGang, false);
    setHidden(true, 0);
}

void BQT_OperateNofifyControl::hu(eng::Ref* /*sender*/) {
    clearMayPlay();
    // A waiting ci tile is sent as a gang of that tile with the last argument true, not as a win.
    if (m_cbNeedGangCi)
        BQT_TileRequests::get()->OnCardOperate(m_cbNeedGangCi, kMaskGang, true);
    else
        BQT_TileRequests::get()->OnCardOperate(m_cbCardValue, kMaskHu, true);
    setHidden(true, 0);
}

void BQT_OperateNofifyControl::cancle(eng::Ref* /*sender*/) {
    // With the self-provide flag set, passing sends nothing and just hides the row; otherwise mask
    // 0 is sent as the pass.
    if (!m_bSelfProvide) BQT_TileRequests::get()->OnCardOperate(m_cbCardValue, 0, false);
    setHidden(true, 0);
}
