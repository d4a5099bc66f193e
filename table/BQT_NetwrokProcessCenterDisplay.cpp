// The desk: loading the layout and wiring its widgets, and the display operations of the centre
// (turn pointer, wall counter, ci tile, dice, animations), the banker mark and the table colours.

#include <cstdio>

#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "app/ui/DialogKit.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "table/BQT_NetwrokProcessCenterUtil.h"
#include "tiles/BQT_CardSprite.h"
#include "voice/YVTool.h"

using bqt_table::format;
using bqt_table::setText;
using bqt_table::showNode;

namespace {

constexpr const char* kCardColorKey = "CardColor";
constexpr const char* kDeskColorKey = "DeskColor";

// Hides an armature when its movement has run to the end.
void hideOnComplete(eng::Armature* a, eng::Node* hide) {
    // The node to hide may differ from the armature that plays. The callback keeps a plain pointer
    // to it, so that node has to live as long as the armature can report.
    if (!a) return;
    a->getAnimation()->setMovementEventCallFunc(
        [hide](eng::Armature*, eng::MovementEventType type, const std::string&) {
            if (type == eng::MovementEventType::COMPLETE && hide) hide->setVisible(false);
        });
}

}  // namespace

// The order counts: the nodes are bound before anything touches them, the colours are read before
// the background is loaded, and the chat objects are built before the talk button is wired to
// them.
void BQT_NetwrokProcessCenter::loadDeskView() {
    eng::Node* root = eng::CSLoader::createNode(BQT_DeskNodes::kLayout);
    if (!root) {
        ENG_LOGE("desk layout: %s", eng::CSLoader::lastError().c_str());
        // An empty node stands in for a layout that failed to load. All lookups below it then
        // fail, and the rest of the setup runs with null widgets.
        root = eng::Node::create();
    }
    root->setName(kDeskName);
    addChild(root);
    // bind appends to the list, so names from an earlier load would otherwise be logged again.
    missingNodes_.clear();
    if (!desk_.bind(root, &missingNodes_))
        for (const std::string& name : missingNodes_) ENG_LOGE("desk layout lacks %s", name.c_str());

    // Hidden until the room or the hand asks for them.
    for (eng::Node* n :
         {desk_.roomBg, desk_.sameIp, desk_.deskHu, desk_.deskData, desk_.waiting, desk_.direction,
          desk_.siceNode, static_cast<eng::Node*>(desk_.jieSanButton),
          static_cast<eng::Node*>(desk_.inviteButton), desk_.shareTo, desk_.listBg, desk_.wiseck,
          static_cast<eng::Node*>(desk_.operateAnima), desk_.alertNode, desk_.clickIp})
        showNode(n, false);
    for (int i = 0; i < kSeats; ++i) {
        showNode(desk_.userQu[i], false);
        showNode(desk_.userYu[i], false);
        showNode(desk_.seats[i].panel, false);
        showNode(desk_.ipPanels[i].panel, false);
        showNode(desk_.seats[i].zhuang, false);
        showNode(desk_.seats[i].ready, false);
        showNode(desk_.seats[i].offline, false);
    }
    // Stays hidden until displayAudioBtn shows it, which requires a successful voice login.
    showNode(desk_.yuYinButton, false);
    // Remembers where the layout puts these two counters.
    if (desk_.zText) zTextPosition_ = desk_.zText->getPosition();
    if (desk_.cText) cTextPosition_ = desk_.cText->getPosition();

    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // A colour that was never saved reads as 0. The card colour is also copied to BQT_CardSprite,
    // which holds one index for all its sprites.
    cardColor_ = settings->getIntegerForKey(kCardColorKey, 0);
    deskColor_ = settings->getIntegerForKey(kDeskColorKey, 0);
    BQT_CardSprite::m_iColrIndex = cardColor_;
    // Desk colours count from 0 but the files from 1: colour 0 loads "ORBA_DeskBg_1.png".
    if (desk_.deskBg) desk_.deskBg->loadTexture(format("ORBA_DeskBg_%d.png", deskColor_ + 1));

    // Both dice hide their common parent, so the first movement to complete takes both off the
    // desk.
    hideOnComplete(desk_.sice1, desk_.siceNode);
    hideOnComplete(desk_.sice2, desk_.siceNode);
    hideOnComplete(desk_.operateAnima, desk_.operateAnima);

    // The tiles go below the layout's card node, or directly below the desk when the layout has
    // none.
    if (eng::Node* tiles = tiles_ ? tiles_->node() : nullptr) {
        if (desk_.cardNode)
            desk_.cardNode->addChild(tiles);
        else
            root->addChild(tiles);
    }
    bindDeskWidgets();
    buildChat();
    bindChatWidgets();
    BQT_TableHooks::requestShareTexts();
}

void BQT_NetwrokProcessCenter::bindDeskWidgets() {
    using dialog::bindButton;
    if (desk_.touchPanel) {
        desk_.touchPanel->setTouchEnabled(true);
        // Without this the panel would keep the touches to itself; it only needs to notice them in
        // order to close the list menu.
        desk_.touchPanel->setSwallowTouches(false);
        desk_.touchPanel->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType t) {
            if (t == eng::ui::Widget::TouchEventType::ENDED) touchPanelEvent();
        });
    }
    // w is captured by value, so each button passes itself to the shared handler, which can tell
    // by the pointer which one was pressed.
    for (eng::ui::Widget* w : {desk_.functionButton, desk_.quYuButton, desk_.jieSanButton, desk_.inviteButton,
                               desk_.shareWeiXin, desk_.shareDingDing, desk_.shareZfb})
        bindButton(w, [this, w] { onClickButtonCallback(w); });
    bindButton(desk_.sure1, [this] { alertEvent(desk_.sure1); });
    // The element type is spelled out because these are ImageView pointers; a bare braced list
    // would make w an ImageView pointer instead of the Widget pointer the callback is given here.
    for (eng::ui::Widget* w : std::initializer_list<eng::ui::Widget*>{
             desk_.listMusic, desk_.listEffect, desk_.listYuYan, desk_.listPiFu, desk_.listJieSan})
        bindButton(w, [this, w] { onClickPanalCallback(w); });

    // A pressed head shows the player information; it hides a while after the finger lifts.
    for (int position = 1; position <= kSeats; ++position) {
        eng::ui::Widget* head = desk_.seats[size_t(position - 1)].head;
        if (!head) continue;
        head->setTouchEnabled(true);
        head->addTouchEventListener([this, position](eng::Ref*, eng::ui::Widget::TouchEventType t) {
            // Everything except BEGAN and MOVED counts as letting go, so a touch cancelled by the
            // system ends the display too. MOVED is ignored, as the finger is still down.
            if (t == eng::ui::Widget::TouchEventType::BEGAN)
                clickheadEvent(position, true);
            else if (t != eng::ui::Widget::TouchEventType::MOVED)
                clickheadEvent(position, false);
        });
    }
}

void BQT_NetwrokProcessCenter::touchPanelEvent() {
    showNode(desk_.listBg, false);
}

// --- The centre ---

void BQT_NetwrokProcessCenter::displayWhoOuts(int chair, bool show) {
    showNode(desk_.direction, show);
    if (!desk_.directionTo) return;
    // Picture number for view positions 1 to 4: position 1 uses "ORBA_DeskDirctionTo_3.png",
    // position 4 uses "ORBA_DeskDirctionTo_0.png".
    static constexpr int kFrameByPosition[] = {3, 1, 2, 0};
    const int position = chair < 0 ? -1 : viewPositionOf(chair, ownChair_);
    if (position < 1) {
        desk_.directionTo->setVisible(false);
        return;
    }
    desk_.directionTo->loadTexture(format("ORBA_DeskDirctionTo_%d.png", kFrameByPosition[position - 1]));
    desk_.directionTo->setVisible(true);
}

// With absolute set, n is the new count; otherwise n tiles are taken off it, so 60 left and n = 1
// gives 59. The count is kept even when the label is missing.
void BQT_NetwrokProcessCenter::displayLeastCard(int n, bool absolute) {
    tilesLeft_ = absolute ? n : tilesLeft_ - n;
    ENG_LOG("剩余%d张牌", tilesLeft_);
    if (!desk_.leastCard) return;
    // A count outside 0 to kMaxTiles is hidden rather than shown, but stays in tilesLeft_ as the
    // base for the next subtraction.
    const bool shown = tilesLeft_ >= 0 && tilesLeft_ <= kMaxTiles;
    desk_.leastCard->setVisible(shown);
    if (shown) desk_.leastCard->setString(std::to_string(tilesLeft_));
}

void BQT_NetwrokProcessCenter::displayUserZhuang(bool show, int chair) {
    const int position = chair < 0 ? -1 : viewPositionOf(chair, ownChair_);
    // Goes through every seat so that the previous mark disappears when the banker changes. A
    // negative chair matches no position and, like show = false, clears all marks.
    for (int p = 1; p <= kSeats; ++p) showNode(desk_.seats[size_t(p - 1)].zhuang, show && p == position);
}

// Face and tile are stored first, because changeCiColor repeats this call with them to redraw in
// another colour.
void BQT_NetwrokProcessCenter::displayStartCiPai(bool faceDown, uint8_t tile) {
    ciFaceDown_ = faceDown;
    ciTile_ = tile;
    ENG_LOG("show ciCard%x   %d", tile, faceDown ? 1 : 0);
    if (desk_.huCard)
        desk_.huCard->loadTexture(
            format(faceDown ? "south_meld_cover_board_%d.png" : "south_meld_board_%d.png", cardColor_));
    if (!desk_.flowerPic) return;
    desk_.flowerPic->setVisible(!faceDown);
    // The tile number is written in hexadecimal: tile 0x15 loads "south_meld_tile_15.png". Face
    // down, only the cover is drawn and the picture stays hidden.
    if (!faceDown) desk_.flowerPic->loadTexture(format("south_meld_tile_%x.png", tile));
}

void BQT_NetwrokProcessCenter::displaySiceAnima(int dieA, int dieB) {
    // Needed for every throw, since the end of the previous one hid the node. Dice 3 and 5 play
    // "BQT_DiceA3" and "BQT_DiceB5".
    showNode(desk_.siceNode, true);
    if (desk_.sice1) desk_.sice1->getAnimation()->play(format("BQT_DiceA%d", dieA));
    if (desk_.sice2) desk_.sice2->getAnimation()->play(format("BQT_DiceB%d", dieB));
}

// operateAnima is shared with displayBaoCiStart and displayAnima, so each of them sets position
// and visibility anew; the handler set in loadDeskView hides it when the movement completes.
void BQT_NetwrokProcessCenter::displayGameStart() {
    if (!desk_.operateAnima) return;
    if (desk_.animaMid) desk_.operateAnima->setPosition(desk_.animaMid->getPosition());
    desk_.operateAnima->setVisible(true);
    desk_.operateAnima->getAnimation()->play("GameStart");
}

void BQT_NetwrokProcessCenter::displayBaoCiStart() {
    if (!desk_.operateAnima) return;
    if (desk_.animaMid) desk_.operateAnima->setPosition(desk_.animaMid->getPosition());
    desk_.operateAnima->setVisible(true);
    desk_.operateAnima->getAnimation()->play("GameStart1");
}

void BQT_NetwrokProcessCenter::displayAnima(int kind, uint16_t chair) {
    if (!desk_.operateAnima) return;
    static const char* const kMovements[] = {"pen", "gang", "hu", "ci", "hu_huangzhuang"};
    // kind runs from 1 to 5, so kind 2 plays "gang" at the chair's place. Any other kind, or a
    // chair without a position node, stops and hides whatever is running, which makes such a call
    // a way to clear the animation.
    eng::Node* at = desk_.animaAt(convertUserChirdId(chair));
    if (kind < 1 || kind > 5 || !at) {
        desk_.operateAnima->getAnimation()->stop();
        desk_.operateAnima->setVisible(false);
        return;
    }
    desk_.operateAnima->setPosition(at->getPosition());
    desk_.operateAnima->setVisible(true);
    desk_.operateAnima->getAnimation()->play(kMovements[kind - 1]);
}

void BQT_NetwrokProcessCenter::displayQuyuBtn(bool show) {
    showNode(desk_.quYuButton, show);
}

void BQT_NetwrokProcessCenter::displayAudioBtn(bool show) {
    // Without a voice login the call does nothing at all, even for show = false, and the button
    // keeps its current state.
    if (YVSDK::YVTool::getInstance()->isLoginSuccess()) showNode(desk_.yuYinButton, show);
}

void BQT_NetwrokProcessCenter::displayUserWaiting(bool show) {
    showNode(desk_.waiting, show);
}

// --- Colours ---

void BQT_NetwrokProcessCenter::ChangeTableCardCorlor(int desk, int card) {
    // -1 means "leave as it is", for desk and card separately, and an unchanged colour reloads
    // nothing. The ci tile is not redrawn here; changeCiColor does that.
    if (desk != -1 && desk != deskColor_) {
        deskColor_ = desk;
        if (desk_.deskBg) desk_.deskBg->loadTexture(format("ORBA_DeskBg_%d.png", desk + 1));
    }
    if (card != -1 && card != cardColor_) {
        cardColor_ = card;
        BQT_CardSprite::m_iColrIndex = card;
        if (tiles_) tiles_->changeCardColor(card);
    }
}

void BQT_NetwrokProcessCenter::changeCiColor(int card) {
    // A negative card redraws in the current colour. Since cardColor_ is set here without
    // recolouring the other tiles, a later ChangeTableCardCorlor with the same card would see no
    // change and skip them; call that one first.
    if (card >= 0) cardColor_ = card;
    displayStartCiPai(ciFaceDown_, ciTile_);
}
