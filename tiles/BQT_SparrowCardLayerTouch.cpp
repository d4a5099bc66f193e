// The local player's touches on his hand: choosing a tile, raising it, and playing it with a second
// tap or by dragging it up.

#include "app/sound/PlaySound.h"
#include "engine/Event.h"
#include "session/BQT_AppData.h"
#include "tiles/BQT_OperateNofifyControl.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"
#include "tiles/BQT_TileRequests.h"
#include "tiles/TileTypes.h"

// Turns a touch on the local hand into a chosen tile and, on the player's turn, a played one.
// onTouchBegan picks the tile, onTouchMoved drags it or switches to another, and onTouchEnded
// plays it, marks it for a second tap or puts the hand back. They share m_iSelectedSlot, where -1
// means nothing is chosen and a release does nothing. The selected flag follows the current
// choice, while the actice flag remembers an earlier tap.
BQT_CardSprite* BQT_SparrowCardLayer::handCardAt(const eng::Vec2& p, BQT_CardSprite* skip) const {
    for (const auto& card : m_pControls[0]->getHandCards())
        if (card.get() != skip && card->getBoundingBox().containsPoint(p)) return card.get();
    return nullptr;
}

void BQT_SparrowCardLayer::resetHandChoice(bool keepSelected) {
    for (const auto& card : m_pControls[0]->getHandCards()) {
        if (!keepSelected) card->setSelected(false);
        card->setActice(false);
    }
}

void BQT_SparrowCardLayer::chooseCard(BQT_CardSprite* card) {
    m_iSelectedSlot = card->getSlot();
    clearOutCardSprite();
    setHaveOutCardSpriteByValue(card->getCardValue());
    if (card->isSelected()) return;
    card->setSelected(true);
    for (const auto& other : m_pControls[0]->getHandCards())
        if (other.get() != card) other->setSelected(false);
}

void BQT_SparrowCardLayer::hidePromptIfShown() {
    if (m_pOperateControl && !m_pOperateControl->isHidden()) m_pOperateControl->setHidden(true, 0);
}

void BQT_SparrowCardLayer::playLocalCard(BQT_CardSprite* card) {
    const uint8_t value = card->getCardValue();
    hidePromptIfShown();
    m_pControls[0]->displayCurrentOutCardWithCard(card);
    BQT_TileRequests::get()->OnOutCard(value);
    m_iSelectedSlot = -1;
}

bool BQT_SparrowCardLayer::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!m_bWashFinish || BQT_AppData::getInstance()->connectionLost) return false;
    m_iSelectedSlot = -1;
    const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
    BQT_CardSprite* card = handCardAt(p, nullptr);
    if (!card) {
        resetHandChoice(false);
        clearOutCardSprite();
        // Accepts the touch even off the tiles, so that onTouchMoved can still choose one when the
        // finger slides onto the hand.
        return true;
    }
    if (card->isBlocked()) return false;
    chooseCard(card);
    return true;
}

void BQT_SparrowCardLayer::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    // In other directions' turns a moving finger changes nothing, and the choice made in
    // onTouchBegan stands until release.
    if (m_cbCurrentDirection != USER_DIRECTION_SOUTH) return;
    const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
    BQT_CardSprite* dragged =
        m_iSelectedSlot >= 0 ? m_pControls[0]->getHandCardBySlot(m_iSelectedSlot) : nullptr;
    if (dragged) {
        // Still within the chosen tile's own place (resting or raised): it stays there.
        const eng::Vec2 rest = dragged->getRestPosition();
        const eng::Size s = dragged->getBodySize();
        // Measured from the rest position, not from where the drag has put the tile: with rest.y
        // 60 and height 100 the box spans 10 to 110 + kRaise.
        if (eng::Rect(rest.x - s.width / 2, rest.y - s.height / 2, s.width, s.height + BQT_CardSprite::kRaise)
                .containsPoint(p)) {
            dragged->setSelected(true);
            return;
        }
    }
    // The dragged tile itself is under the finger; look for another one.
    if (BQT_CardSprite* card = handCardAt(p, dragged)) {
        if (card->isBlocked()) return;
        if (dragged) dragged->setSelected(false);
        chooseCard(card);
        return;
    }
    if (!dragged) return;
    dragged->setPosition(p);
    if (p.x < kPlayAreaLeft || p.x > kPlayAreaRight || p.y < kPlayAreaBottom || p.y > kPlayAreaTop) {
        // With the slot at -1 onTouchEnded returns at once, so a tile released out here, say at x
        // 1241, is not played.
        m_iSelectedSlot = -1;
        dragged->setSelected(false);
    }
}

void BQT_SparrowCardLayer::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (m_iSelectedSlot < 0) return;
    BQT_SparrowCardControl* local = m_pControls[0];
    BQT_CardSprite* card = local->getHandCardBySlot(m_iSelectedSlot);
    if (!card || card->isBlocked()) return;
    const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
    // Rest y 60 and height 100 give 110: a release at 111 counts as a drag, one at 110 as a tap.
    const float threshold = card->getRestPosition().y + card->getBodySize().height / 2;

    if (p.y > threshold) {
        // Dragged up.
        if (local->getIsTurnOutCard()) {
            // Keeps the tile alive to the end of the block, even if playing it drops the hand's
            // own reference.
            eng::RefPtr<BQT_CardSprite> played(card);
            playLocalCard(card);
            clearOutCardSprite();
            for (const auto& other : local->getHandCards()) {
                other->setBlocked(false);
                other->setActice(false);
            }
        } else {
            // Not his turn: every tile goes back to its place.
            m_iSelectedSlot = -1;
            resetHandChoice(false);
        }
        return;
    }

    // A tap.
    card->setSelected(true);
    // A first tap only marks the tile and clears the mark on the others, so playing takes two taps
    // on the same tile.
    if (!card->isActice()) {
        card->setActice(true);
        for (const auto& other : local->getHandCards())
            if (other.get() != card) other->setActice(false);
        return;
    }
    card->setActice(true);  // back in place if the finger moved it
    if (local->getIsTurnOutCard() && m_bWashFinish) {
        eng::RefPtr<BQT_CardSprite> played(card);
        playLocalCard(card);
        CleareBlack();
        clearOutCardSprite();
    }
}
