// The hand control's replay operations: a replay shows every hand face up and can step backwards,
// so tiles are always taken by value and every operation can be undone.

#include <algorithm>

#include "app/sound/PlaySound.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/ReplayOperation.h"
#include "tiles/TileTypes.h"

namespace {

constexpr int kPengSound = 14;
constexpr int kGangSound = 15;
constexpr int kAnCiSound = 10;
constexpr int kMingCiSound = 11;
constexpr int kPiCiSound = 12;
constexpr int kZiMoSound = 13;

}  // namespace

// The seat at SOUTH holds hand tiles; the other three lay theirs out as table tiles, which in a
// replay are face up.
int BQT_SparrowCardControl::handKind() const {
    return m_iDirection == USER_DIRECTION_SOUTH ? CARD_TYPE_HAND : CARD_TYPE_TABLE;
}

// Rebuilds the starting hand from nothing, so cards must hold thirteen values. SOUTH leaves out
// zero values and marks the ci; the other seats get all thirteen, unmarked.
void BQT_SparrowCardControl::displayReplayCard(const uint8_t cards[13], uint8_t ciCard) {
    destroyAll(m_handCards);
    m_iSendSlot = kDrawnSlot;
    m_cbCiCard = ciCard;
    if (m_iDirection == USER_DIRECTION_SOUTH) {
        for (int i = 0; i < 13; ++i)
            if (cards[i] != 0) markCi(addCard(m_handCards, cards[i], CARD_TYPE_HAND, i, m_iPengCount));
    } else {
        for (int i = 0; i < 13; ++i) addCard(m_handCards, cards[i], CARD_TYPE_TABLE, i, 0);
    }
    resetPosition();
}

// Sets the last draw apart again: takes one tile of that value out, sorts the rest, then adds it
// at the drawn slot. Sorting after the add would pull it back into the row. A zero value, or one
// the hand lacks, changes nothing.
void BQT_SparrowCardControl::moveLastDrawToSlot13(uint8_t lastSendCard, int kind) {
    if (lastSendCard == 0 || removeHandByValue(lastSendCard, 1) == 0) return;
    resetPosition();
    markCi(addCard(m_handCards, lastSendCard, kind, kDrawnSlot, m_iPengCount));
}

void BQT_SparrowCardControl::displayReplaySendCard(uint8_t cardValue, uint8_t lastSendCard, uint8_t ciCard,
                                                   bool add, bool sound) {
    // A full hand ignores the draw before anything changes, the stored ci included. With capacity
    // 11, for example, a twelfth tile is refused.
    if (add && static_cast<float>(m_handCards.size()) >= m_fHandCapacity) return;
    m_cbCiCard = ciCard;
    const int kind = handKind();
    if (!add) {
        removeHandByValue(cardValue, 1);
        resetPosition();
        if (m_iDirection != USER_DIRECTION_SOUTH) --m_iSendSlot;
    } else {
        // A tile still standing apart joins the hand before the new one takes its place.
        if (m_iDirection != USER_DIRECTION_SOUTH && m_iSendSlot > kDrawnSlot - 1 &&
            getHandCardBySlot(kDrawnSlot))
            resetPosition();
        markCi(addCard(m_handCards, cardValue, kind, kDrawnSlot, m_iPengCount));
        if (lastSendCard != cardValue) moveLastDrawToSlot13(lastSendCard, kind);
    }
    // No sort follows a draw with sound, so a tile just put at the drawn slot stays apart; a
    // silent step sorts it into the hand.
    if (sound)
        playVoice(kDrawSound);
    else
        resetPosition();
}

bool BQT_SparrowCardControl::removeLastDiscard(uint8_t cardValue) {
    // Searches from the newest discard, since an older one may have the same value, and returns at
    // once because destroyCard works on the list being walked.
    for (auto it = m_discardCards.rbegin(); it != m_discardCards.rend(); ++it) {
        if ((*it)->getCardValue() == cardValue) {
            destroyCard(m_discardCards, it->get());
            return true;
        }
    }
    return false;
}

void BQT_SparrowCardControl::addDiscardSilently(uint8_t cardValue) {
    addCard(m_discardCards, cardValue, CARD_TYPE_DISCARD, static_cast<int>(m_discardCards.size()), 0);
}

void BQT_SparrowCardControl::displayReplayOutCard(uint8_t cardValue, bool add) {
    if (add) {
        if (BQT_CardSprite* discard = addCard(m_discardCards, cardValue, CARD_TYPE_DISCARD,
                                              static_cast<int>(m_discardCards.size()), 0)) {
            callbackMethod(discard);
            discard->speak();
        }
    } else {
        // Stepping back takes away the latest discard of that value.
        removeLastDiscard(cardValue);
        hidePointer();
    }
    // The rebuild replaces the tiles in the list, so it is fed a copy of their values.
    const std::vector<uint8_t> values = discardValues();
    displayDiscardCard(values.data(), static_cast<int>(values.size()));
}

void BQT_SparrowCardControl::displayReplayOperateCard(int whoGive, uint8_t cardValue, uint8_t ciCard,
                                                      uint8_t lastSendCard, int operation, bool forward,
                                                      bool plain) {
    m_cbCiCard = ciCard;
    if (!forward) {
        undoReplayOperation(cardValue, lastSendCard, operation);
        return;
    }
    switch (operation) {
        case REPLAY_PENG:
            playVoice(kPengSound);
            break;
        case REPLAY_MING_GANG:
        case REPLAY_BU_GANG:
            playVoice(plain ? kGangSound : kMingCiSound);
            break;
        case REPLAY_AN_GANG:
            playVoice(plain ? kGangSound : kAnCiSound);
            break;
        case REPLAY_HU:
            playVoice(kZiMoSound);
            return;
        case REPLAY_PI_CI:
            playVoice(kPiCiSound);
            return;
        default:
            return;
    }
    // These two gangs use only this seat's tiles, so the seat counts as its own provider and
    // whoGive is ignored.
    const bool own = operation == REPLAY_BU_GANG || operation == REPLAY_AN_GANG;
    layOperation(own ? m_iDirection : whoGive, operation == REPLAY_PENG, cardValue, true);
    hidePointer();
}

void BQT_SparrowCardControl::undoReplayOperation(uint8_t cardValue, uint8_t lastSendCard, int operation) {
    int group = -1;
    for (const auto& card : m_pengCards)
        if (card->getCardValue() == cardValue) group = std::max(group, card->getGroup());
    if (group < 0) return;
    const int kind = handKind();

    int giveBack = 0;
    // A bu gang shrinks back to its peng: the tile in slot 3 goes, slot 1 gets its arrow back and
    // one tile returns to the hand. Meld count and capacity stay, because the peng is still down.
    if (operation == REPLAY_BU_GANG) {
        for (const auto& card : m_pengCards) {
            if (card->getGroup() == group && card->getSlot() == 3) {
                destroyCard(m_pengCards, card.get());
                break;
            }
        }
        for (const auto& card : m_pengCards)
            if (card->getGroup() == group && card->getSlot() == 1) card->displayJianTou(true);
        giveBack = 1;
    } else if (operation == REPLAY_PENG || operation == REPLAY_MING_GANG || operation == REPLAY_AN_GANG) {
        // Collects the meld in a second list first, because destroyCard changes m_pengCards and
        // must not do so while that list is being walked.
        CardList meld;
        for (const auto& card : m_pengCards)
            if (card->getGroup() == group) meld.push_back(card);
        for (const auto& card : meld) destroyCard(m_pengCards, card.get());
        --m_iPengCount;
        m_fHandCapacity += 3;
        // Returns only what this seat laid down itself: 2 for a peng, whose third tile another
        // seat gave, 3 for a ming gang and 4 for an an gang. Undoing a first peng raises the
        // capacity from 11 to 14.
        giveBack = operation == REPLAY_PENG ? 2 : operation == REPLAY_MING_GANG ? 3 : 4;
    } else {
        return;
    }
    // Slot 0 is only a starting place; the sort below gives each tile its real slot.
    for (int i = 0; i < giveBack; ++i) markCi(addCard(m_handCards, cardValue, kind, 0, m_iPengCount));
    resetPosition();
    if (operation == REPLAY_BU_GANG || operation == REPLAY_AN_GANG) moveLastDrawToSlot13(lastSendCard, kind);
}
