/*
 * Keeps one seat's tiles on the table in step with the game: hand, discards, melds, end tiles and
 * the single played tile in flight. Tiles enter the lists through addCard and are drawn by the
 * shared layer, so each removal must drop both the list entry and the layer child. A played tile
 * goes from flyPlayedCard to startFlight, then landOutCard turns it into a discard and
 * callbackMethod ends the move. Meanwhile the message hold in BQT_AppData is on, and
 * abandonLanding releases it if the move is cut short. m_iPengCount selects the hand's layout, so
 * melds are updated before the hand is placed.
 */
#include "tiles/BQT_SparrowCardControl.h"

#include <optional>

#include <algorithm>

#include "app/sound/PlaySound.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "rules/LocalGameLogic.h"
#include "session/BQT_AppData.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_TileLayerHost.h"
#include "tiles/TileTypes.h"

namespace {

constexpr int kPengSound = 14;
constexpr int kGangSound = 15;
constexpr float kPengDrawShift = 29;

// Brings a count from outside into 0..limit: too many is logged and cut, and a negative count
// becomes 0.
int clampCount(int count, int limit, const char* what, int direction) {
    if (count > limit) {
        ENG_LOGW("direction %d: %d %s cut to %d", direction, count, what, limit);
        return limit;
    }
    return std::max(count, 0);
}

// Gives -1 when there is no current table host, and displayPengCard then passes that on as the
// giver.
int chairToDirection(uint16_t chair) {
    BQT_TileLayerHost* host = BQT_TileLayerHost::current();
    return host ? host->convertUserChirdId(chair) : -1;
}

}  // namespace

// The caller owns the returned reference; null when the node cannot be initialised.
BQT_SparrowCardControl* BQT_SparrowCardControl::createWithNoAutoRelease(int direction) {
    auto* c = new BQT_SparrowCardControl();
    if (c->initWithUserType(direction)) return c;
    delete c;
    return nullptr;
}

bool BQT_SparrowCardControl::initWithUserType(int direction) {
    if (!Node::init()) return false;
    m_iDirection = direction;
    m_fHandCapacity = kFullCapacity;
    m_bIsTurnOutCard = false;
    m_iPengCount = 0;
    return true;
}

BQT_SparrowCardControl::~BQT_SparrowCardControl() {
    // Releases the message hold first, since a destroyed seat can no longer finish its landing.
    // The tiles are children of the layer, not of this node, and would stay on the table unless
    // removed here.
    abandonLanding();
    for (CardList* list : {&m_handCards, &m_discardCards, &m_pengCards, &m_endCards}) destroyAll(*list);
    if (m_pOutCard) m_pOutCard->removeFromParent();
}

// Both pointers are kept without a reference and either may be null; they are tested before each
// use.
void BQT_SparrowCardControl::setCardLayer(eng::Node* layer, eng::Node* discardPointer) {
    m_pLayer = layer;
    m_pDiscardPointer = discardPointer;
}

// --- Tiles -----------------------------------------------------------------------------------------

BQT_CardSprite* BQT_SparrowCardControl::addCard(CardList& list, uint8_t value, int kind, int slot, int group,
                                                bool arrow, int whoGive) {
    BQT_CardSprite* card = BQT_CardSprite::create(value, m_iDirection, kind, slot, group, arrow, whoGive);
    // On failure the list is left as it was, so it can hold fewer tiles than were asked for.
    if (!card) return nullptr;
    if (m_pLayer) m_pLayer->addChild(card, card->getLocalZOrder());
    list.emplace_back(card);
    return card;
}

void BQT_SparrowCardControl::destroyCard(CardList& list, BQT_CardSprite* card) {
    auto it = std::find(list.begin(), list.end(), card);
    if (it == list.end()) return;
    // Erasing the entry may drop the last reference besides the layer's, so this one keeps the
    // tile alive until it has left its parent.
    eng::RefPtr<BQT_CardSprite> keep = *it;
    list.erase(it);
    keep->removeFromParent();
}

void BQT_SparrowCardControl::destroyAll(CardList& list) {
    for (auto& card : list) card->removeFromParent();
    list.clear();
}

void BQT_SparrowCardControl::destroyOutCard() {
    // Does nothing once landOutCard has taken the tile over; a discard still moving to its place
    // is not covered here.
    if (!m_pOutCard) return;
    abandonLanding();
    m_pOutCard->removeFromParent();
    m_pOutCard = nullptr;
}

// True only if a tile of this value is still on its first flight; after landOutCard it is already
// a discard and can no longer be cancelled here.
bool BQT_SparrowCardControl::cancelFlyingCard(uint8_t cardValue) {
    if (!m_pOutCard || m_pOutCard->getCardValue() != cardValue) return false;
    destroyOutCard();
    return true;
}

// Searches by slot number, not list index: a drawn tile sits in kDrawnSlot even when the hand
// holds fewer tiles.
BQT_CardSprite* BQT_SparrowCardControl::getHandCardBySlot(int slot) const {
    for (const auto& card : m_handCards)
        if (card->getSlot() == slot) return card.get();
    return nullptr;
}

// Removes up to n tiles of the value and returns how many were found. The search starts again each
// time because destroyCard erases from the list and invalidates the iterator.
int BQT_SparrowCardControl::removeHandByValue(uint8_t value, int n) {
    int removed = 0;
    while (removed < n) {
        auto it = std::find_if(m_handCards.begin(), m_handCards.end(),
                               [value](const auto& c) { return c->getCardValue() == value; });
        if (it == m_handCards.end()) break;
        destroyCard(m_handCards, it->get());
        ++removed;
    }
    return removed;
}

int BQT_SparrowCardControl::removeHandFront(int n) {
    int removed = 0;
    while (removed < n && !m_handCards.empty()) {
        destroyCard(m_handCards, m_handCards.front().get());
        ++removed;
    }
    return removed;
}

bool BQT_SparrowCardControl::removeLastHand() {
    if (m_handCards.empty()) return false;
    destroyCard(m_handCards, m_handCards.back().get());
    return true;
}

void BQT_SparrowCardControl::markCi(BQT_CardSprite* card) {
    // Value 0 means no ci tile is set, so tiles of value 0 never get the badge.
    if (card && m_cbCiCard != 0 && card->getCardValue() == m_cbCiCard) card->displayCiFlag(true);
}

void BQT_SparrowCardControl::playVoice(int soundId) const {
    // Only a recorded 2 selects voice 2; everything else, including 255 for no player, plays voice
    // 1.
    PlaySoundById(soundId, false, getGenderWithChildId(m_iDirection) == 2 ? 2 : 1);
}

void BQT_SparrowCardControl::hidePointer() {
    if (m_pDiscardPointer) m_pDiscardPointer->setVisible(false);
}

std::vector<uint8_t> BQT_SparrowCardControl::discardValues() const {
    std::vector<uint8_t> values;
    for (const auto& card : m_discardCards) values.push_back(card->getCardValue());
    return values;
}

// --- Whole seat ------------------------------------------------------------------------------------

void BQT_SparrowCardControl::clearCardControl() {
    m_fHandCapacity = kFullCapacity;
    m_bIsTurnOutCard = false;
    m_iPengCount = 0;
    m_iSendSlot = 0;
    destroyOutCard();
    // destroyOutCard returns early when the played tile is already a moving discard, so the hold
    // of that second move has to be released here.
    abandonLanding();
    for (CardList* list : {&m_handCards, &m_discardCards, &m_pengCards, &m_endCards}) destroyAll(*list);
}

// --- Dealing and drawing ---------------------------------------------------------------------------

void BQT_SparrowCardControl::displayGameSendCard(uint8_t cardValue) {
    // Tiles beyond the hand capacity are dropped. Each new meld lowers the capacity by 3, except
    // an added gang, whose peng has already done so.
    if (!isSeatDirection(m_iDirection) || static_cast<float>(m_handCards.size()) >= m_fHandCapacity) return;
    if (m_iDirection == USER_DIRECTION_SOUTH) {
        // After a draw the counter stands one past kDrawnSlot, so it is pulled back and each later
        // draw uses the drawn slot again.
        if (m_iSendSlot >= kDrawnSlot) m_iSendSlot = kDrawnSlot;
        const int slot = m_iSendSlot;
        BQT_CardSprite* card = addCard(m_handCards, cardValue, CARD_TYPE_HAND, slot, m_iPengCount);
        markCi(card);
        // The tile before the drawn slot completes the dealt hand, which is sorted once at that
        // point. The next tile stays apart in the drawn slot and is the first to play the draw
        // effect.
        if (slot == kDrawnSlot - 1) resetPosition();
        ++m_iSendSlot;
        if (m_iSendSlot > kDrawnSlot) playSendCardEffect(card);
        return;
    }
    if (m_iSendSlot >= kDrawnSlot) {
        m_iSendSlot = kDrawnSlot;
        // For the other seats a tile still in the drawn slot is replaced, so two never lie on top
        // of each other.
        if (BQT_CardSprite* drawn = getHandCardBySlot(kDrawnSlot)) destroyCard(m_handCards, drawn);
    }
    BQT_CardSprite* card = addCard(m_handCards, cardValue, CARD_TYPE_HAND, m_iSendSlot, m_iPengCount);
    ++m_iSendSlot;
    playSendCardEffect(card);
}

void BQT_SparrowCardControl::playSendCardEffect(BQT_CardSprite* /*card*/) {
    playVoice(kDrawSound);
    // Marks that the player has a tile to play; displayCurrentOutCardWithCard clears it when he
    // plays.
    if (m_iDirection == USER_DIRECTION_SOUTH) m_bIsTurnOutCard = true;
}

void BQT_SparrowCardControl::resetPosition() {
    // Sorts by value and renumbers the slots from 0 without gaps, so a tile in the drawn slot
    // moves into the row. Slot and meld count both affect the position and z-order, hence the
    // refresh and then the reorder in the layer.
    std::sort(m_handCards.begin(), m_handCards.end(),
              [](const auto& a, const auto& b) { return a->getCardValue() < b->getCardValue(); });
    for (size_t i = 0; i < m_handCards.size(); ++i) {
        m_handCards[i]->setSlot(static_cast<int>(i));
        m_handCards[i]->refresh(m_iPengCount, false);
        if (m_pLayer && m_handCards[i]->getParent() == m_pLayer)
            m_pLayer->reorderChild(m_handCards[i].get(), m_handCards[i]->getLocalZOrder());
    }
}

// --- Rebuilding ------------------------------------------------------------------------------------

void BQT_SparrowCardControl::displayHandCard(const uint8_t* cards, int count, uint8_t currentSendCard,
                                             bool show, bool clearAll) {
    destroyAll(m_handCards);
    destroyAll(m_endCards);
    // An empty hand with clearAll also clears discards, melds and the pointer; with tiles in the
    // hand clearAll has no effect.
    if (clearAll && count == 0) {
        abandonLanding();
        destroyAll(m_discardCards);
        destroyAll(m_pengCards);
        hidePointer();
    }
    count = clampCount(count, kMaxHandTiles, "hand tiles", m_iDirection);
    for (int i = 0; i < count; ++i) ENG_LOG("m_direction=%d: %x", m_iDirection, cards[i]);
    ENG_LOG("count=%d, currentSendCard=%x", count, currentSendCard);

    if (m_iDirection == USER_DIRECTION_SOUTH) {
        // Hand sizes leave remainder 1 while waiting and 2 with a drawn tile. For 11 tiles, 11 % 3
        // = 2: indexes 0..9 are sorted when index 9 is added, and index 10 then goes to the drawn
        // slot. For 10 tiles the remainder is 1 and the sort follows the last one.
        const int r = count % 3;
        for (int i = 0; i < count; ++i) {
            if (cards[i] != 0) {
                const int slot = (r == 2 && i == count - 1) ? kDrawnSlot : i;
                markCi(addCard(m_handCards, cards[i], CARD_TYPE_HAND, slot, m_iPengCount));
                if ((r == 1 && i == count - 1) || (r == 2 && i == count - 2)) resetPosition();
            } else if (r == 1 && i == count - 1) {
                resetPosition();
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        addCard(m_handCards, cards[i], show ? CARD_TYPE_TABLE : CARD_TYPE_HAND, i, m_iPengCount);
    resetPosition();
}

void BQT_SparrowCardControl::displayPengCard(const WeaveItem* weaves, int count) {
    // no
    destroyAll(m_pengCards);
    count = clampCount(count, kMaxMelds, "melds", m_iDirection);
    for (int j = 0; j < count; ++j) {
        const WeaveItem& w = weaves[j];
        // A weave that is neither gang nor peng lays no tiles but still uses up its group number
        // and counts in m_iPengCount.
        const int tiles = w.weaveKind == rules::kOpGang ? 4 : w.weaveKind == rules::kOpPeng ? 3 : 0;
        const int giver = chairToDirection(w.provideUser);
        for (int i = 0; i < tiles; ++i) {
            // A gang with publicCard 0 gets three concealed tiles without an arrow; its fourth is
            // laid as an ordinary gang tile with the giver's arrow.
            if (w.weaveKind == rules::kOpGang && w.publicCard == 0 && i < 3)
                addCard(m_pengCards, w.centerCard, CARD_TYPE_ANGANG, i, j);
            else
                addCard(m_pengCards, w.centerCard,
                        w.weaveKind == rules::kOpPeng ? CARD_TYPE_PENG : CARD_TYPE_GANG, i, j, true, giver);
        }
    }
    m_iPengCount = count;
}

void BQT_SparrowCardControl::displayDiscardCard(const uint8_t* cards, int count) {
    // A discard still moving to its place is destroyed with the list, so its message hold is
    // released first.
    abandonLanding();
    destroyAll(m_discardCards);
    count = clampCount(count, kMaxDiscards, "discards", m_iDirection);
    for (int i = 0; i < count; ++i) addCard(m_discardCards, cards[i], CARD_TYPE_DISCARD, i, 0);
}

void BQT_SparrowCardControl::updateGameEndSceneCard(const WeaveItem* weaves, int weaveCount,
                                                    const uint8_t* discards, int discardCount) {
    // Takes away a played tile still in flight, which would otherwise land as an extra discard
    // after the row is rebuilt.
    destroyOutCard();
    displayDiscardCard(discards, discardCount);
    displayPengCard(weaves, weaveCount);
}

void BQT_SparrowCardControl::updateGameSceneOffLineHandCard(const uint8_t* cards, int count,
                                                            uint8_t currentSendCard, const WeaveItem* weaves,
                                                            int weaveCount, const uint8_t* discards,
                                                            int discardCount) {
    displayDiscardCard(discards, discardCount);
    // Must come before the hand, which is placed by the m_iPengCount set here.
    displayPengCard(weaves, weaveCount);
    displayHandCard(cards, count, currentSendCard, false, false);
}

// --- Claims ----------------------------------------------------------------------------------------

void BQT_SparrowCardControl::displayOperateResultWithProvider(int provider, int operateCode,
                                                              uint8_t cardValue) {
    if (operateCode == rules::kOpGang) playVoice(kGangSound);
    if (operateCode == rules::kOpPeng) playVoice(kPengSound);
    // Any code other than peng is laid out as a gang, so only those two codes belong here. The
    // player's own hand loses tiles by value, the other seats' hands by count.
    layOperation(provider, operateCode == rules::kOpPeng, cardValue, m_iDirection == USER_DIRECTION_SOUTH);
}

void BQT_SparrowCardControl::layOperation(int provider, bool peng, uint8_t cardValue, bool byValue) {
    const bool south = m_iDirection == USER_DIRECTION_SOUTH;
    if (provider == m_iDirection) {
        // The seat's own tile means a concealed gang, or an added gang if a meld of that value
        // already lies on the table.
        const int group = isExistInPengSheet(cardValue);
        if (group < 0) {
            // Concealed gang from the hand.
            if (byValue) {
                removeHandByValue(cardValue, 4);
            } else {
                // With a drawn tile, 14 - 3 = 11 and 11 % 3 = 2, so the last one goes too and 10
                // remain. Without it, 13 - 3 = 10 and nothing more is taken.
                removeHandFront(3);
                if (m_handCards.size() % 3 == 2) removeLastHand();
            }
            for (int i = 0; i < 4; ++i)
                addCard(m_pengCards, cardValue, CARD_TYPE_ANGANG, i, m_iPengCount, true, provider);
            // Raised only after the four tiles have used the old count as their group, and before
            // resetPosition, which places the hand by the new count.
            ++m_iPengCount;
            resetPosition();
            m_fHandCapacity -= 3;
            return;
        }
        // Added gang: the fourth tile goes over the peng and takes its arrow.
        if (byValue) {
            removeHandByValue(cardValue, 1);
            resetPosition();
        } else if (m_handCards.size() % 3 == 2) {
            removeLastHand();
        }
        // The giver recorded on the peng is carried over to the fourth tile, so the arrow still
        // points at the seat that gave the peng. Meld count and capacity stay as they are because
        // no new group begins.
        int giver = 0;
        for (auto& card : m_pengCards) {
            if (card->getCardValue() != cardValue) continue;
            card->displayJianTou(false);
            giver = card->getWhoGive();
        }
        addCard(m_pengCards, cardValue, CARD_TYPE_GANG, 3, group, true, giver);
        return;
    }

    // The claimed tile comes from the provider, so the hand gives one fewer than the meld shows:
    // two for a peng, three for a gang.
    const int taken = peng ? 2 : 3;
    if (byValue)
        removeHandByValue(cardValue, taken);
    else
        removeHandFront(taken);
    const int tiles = peng ? 3 : 4;
    for (int i = 0; i < tiles; ++i)
        addCard(m_pengCards, cardValue, peng ? CARD_TYPE_PENG : CARD_TYPE_GANG, i, m_iPengCount, true,
                provider);
    ++m_iPengCount;
    resetPosition();
    if (peng && south && !m_handCards.empty()) {
        // The tile to play next stands apart, like a drawn one.
        BQT_CardSprite* last = m_handCards.back().get();
        last->setPosition(last->getPositionX() + kPengDrawShift, last->getPositionY());
        // The shifted place must also be the rest position, or a tile lowered after being chosen
        // would go back to the old spot.
        for (auto& card : m_handCards) card->setRestPosition(card->getPosition());
    }
    // A peng takes two tiles and one more must then be played; a gang takes three. Either way the
    // hand ends three smaller.
    m_fHandCapacity -= 3;
    hidePointer();
}

// Gives the group of the first meld tile with this value, or -1 if there is none.
int BQT_SparrowCardControl::isExistInPengSheet(uint8_t cardValue) const {
    for (const auto& card : m_pengCards)
        if (card->getCardValue() == cardValue) return card->getGroup();
    return -1;
}

int BQT_SparrowCardControl::getGenderWithChildId(int direction) const {
    return BQT_CardSprite::getGenderWithChildId(direction);
}

void BQT_SparrowCardControl::getGangCard(uint8_t gangCards[4], int& gangCount,
                                         uint8_t currentSendCard) const {
    // Counts tiles per kind over melds, hand and the tile just drawn; four of a kind is a
    // candidate. A peng on the table plus one in the hand makes 3 + 1 = 4. The drawn tile must not
    // be in the hand list as well, or it counts twice. Results are appended, so the caller sets
    // gangCount to its start value, normally 0.
    uint8_t counts[rules::kCardKindCount] = {};
    auto count = [&counts](uint8_t value) {
        if (LocalGameLogic::isValidCard(value)) ++counts[LocalGameLogic::switchToCardIndex(value)];
    };
    for (const auto& card : m_pengCards) count(card->getCardValue());
    // Finished gangs are zeroed before the hand is counted, so they are not offered again.
    for (uint8_t& c : counts)
        if (c == 4) c = 0;
    for (const auto& card : m_handCards) count(card->getCardValue());
    count(currentSendCard);
    for (uint8_t i = 0; i < rules::kCardKindCount; ++i) {
        if (counts[i] <= 3) continue;
        const uint8_t value = LocalGameLogic::switchToCardData(i);
        ENG_LOG("%x可以补杠", value);
        if (gangCount < 4) gangCards[gangCount++] = value;
    }
}

// --- Playing a tile --------------------------------------------------------------------------------

eng::Vec2 BQT_SparrowCardControl::startFlight(BQT_CardSprite* outCard, const eng::Vec2& from) {
    // From here each way out of the flight has to release the hold: callbackMethod, the early
    // exits of landOutCard, or abandonLanding.
    BQT_AppData::getInstance()->setMessageHold(true);
    m_bLandingPending = true;
    const eng::Vec2 to = outCard->getRestPosition();
    outCard->setPosition(from);
    // Dividing the distance by the speed gives long and short flights the same pace. The tile then
    // rests for kShowPlayedTile before it lands.
    outCard->runAction(eng::Sequence::create({eng::MoveTo::create(from.distance(to) / kFlightSpeed, to),
                                              eng::DelayTime::create(kShowPlayedTile),
                                              eng::CallFunc::create([this] { landOutCard(); })}));
    return to;
}

void BQT_SparrowCardControl::displayOutCardWithCard(uint8_t cardValue) {
    std::optional<eng::Vec2> from;
    if (!m_handCards.empty()) {
        // The position is read before the tile is removed. With an empty hand it stays unset and
        // the flight starts at its own target.
        from = m_handCards.back()->getPosition();
        removeLastHand();
    }
    flyPlayedCard(cardValue, from);
}

void BQT_SparrowCardControl::flyPlayedCard(uint8_t cardValue, std::optional<eng::Vec2> from) {
    destroyOutCard();
    BQT_CardSprite* out = BQT_CardSprite::create(cardValue, m_iDirection, CARD_TYPE_CHUPAI, 0, 0);
    // Without the enlarged picture there is no flight, but the hand is still closed up and the
    // tile goes straight to the discards.
    if (!out) {
        resetPosition();
        landDirectly(cardValue);
        return;
    }
    m_pOutCard = eng::makeRef(out);
    if (m_pLayer) m_pLayer->addChild(out, out->getLocalZOrder());
    out->speak();
    startFlight(out, from.value_or(out->getRestPosition()));
    resetPosition();
}

void BQT_SparrowCardControl::displayCurrentOutCardWithCard(BQT_CardSprite* card) {
    if (!card) return;
    m_bIsTurnOutCard = false;
    // The value is copied first because destroying the hand tile may free the sprite that was
    // passed in.
    const uint8_t value = card->getCardValue();
    std::optional<eng::Vec2> from;
    if (BQT_CardSprite* played = getHandCardBySlot(card->getSlot())) {
        from = played->getPosition();
        destroyCard(m_handCards, played);
    }
    flyPlayedCard(value, from);
}

void BQT_SparrowCardControl::landOutCard() {
    // The played tile was taken away before landing, so only the pending mark and the hold are
    // left to clear.
    if (!m_pOutCard) {
        m_bLandingPending = false;
        BQT_AppData::getInstance()->setMessageHold(false);
        return;
    }
    // The member is cleared so the seat has no flying tile any more, while this reference keeps
    // the sprite alive for its value and position below.
    eng::RefPtr<BQT_CardSprite> out = m_pOutCard;
    m_pOutCard = nullptr;
    out->removeFromParent();
    const uint8_t value = out->getCardValue();
    BQT_CardSprite* discard =
        BQT_AppData::getInstance()->isValidValue(value)
            ? addCard(m_discardCards, value, CARD_TYPE_DISCARD, static_cast<int>(m_discardCards.size()), 0)
            : nullptr;
    if (!discard) {
        // A tile the room does not deal (or a full discard row) never lands.
        m_bLandingPending = false;
        BQT_AppData::getInstance()->setMessageHold(false);
        return;
    }
    const eng::Vec2 to = discard->getRestPosition();
    const eng::Vec2 from = out->getPosition();
    discard->setPosition(from);
    // The callback holds its own reference, so the tile is still valid there even if the discard
    // list has dropped it.
    eng::RefPtr<BQT_CardSprite> keep(discard);
    discard->runAction(
        eng::Sequence::create({eng::MoveTo::create(from.distance(to) / kFlightSpeed, to),
                               eng::CallFunc::create([this, keep] { callbackMethod(keep.get()); })}));
}

void BQT_SparrowCardControl::landDirectly(uint8_t value) {
    ENG_LOGW("direction %d: no enlarged tile for %x", m_iDirection, value);
    if (!BQT_AppData::getInstance()->isValidValue(value)) return;
    if (BQT_CardSprite* discard =
            addCard(m_discardCards, value, CARD_TYPE_DISCARD, static_cast<int>(m_discardCards.size()), 0))
        callbackMethod(discard);
}

// Common end of every landing, also used by landDirectly and the reconnect path, which start no
// flight. A null tile moves no pointer but still releases the hold.
void BQT_SparrowCardControl::callbackMethod(BQT_CardSprite* card) {
    if (m_pDiscardPointer && card) {
        m_pDiscardPointer->setPosition(card->getPositionX(), card->getPositionY() + kPointerLift);
        m_pDiscardPointer->setVisible(true);
    }
    m_bLandingPending = false;
    BQT_AppData::getInstance()->setMessageHold(false);
    PlaySoundById(kLandSound, false, 1);
}

void BQT_SparrowCardControl::abandonLanding() {
    // The hold is shared by all seats through BQT_AppData, so a seat releases it only while its
    // own landing is pending.
    if (!m_bLandingPending) return;
    m_bLandingPending = false;
    BQT_AppData::getInstance()->setMessageHold(false);
}

void BQT_SparrowCardControl::showUnderOffLineCurrentOutCard(uint8_t cardValue) {
    if (BQT_AppData::getInstance()->privateRoom) {
        // In a private room the tile may already be among the restored discards, so the newest
        // match just gets the pointer. With discards 3, 5, 3 and value 3, the last one is chosen.
        // If none matches, the tile is added as elsewhere.
        for (auto it = m_discardCards.rbegin(); it != m_discardCards.rend(); ++it) {
            if ((*it)->getCardValue() == cardValue) {
                callbackMethod(it->get());
                return;
            }
        }
    }
    if (BQT_CardSprite* discard =
            addCard(m_discardCards, cardValue, CARD_TYPE_DISCARD, static_cast<int>(m_discardCards.size()), 0))
        callbackMethod(discard);
}

// --- Marks -----------------------------------------------------------------------------------------

void BQT_SparrowCardControl::displayCiCard(uint8_t ciCard) {
    // Remembered so that tiles added to the player's hand later also get the badge through markCi.
    m_cbCiCard = ciCard;
    for (auto& card : m_handCards) markCi(card.get());
}

void BQT_SparrowCardControl::displayBlackCard(const std::vector<uint8_t>& playedCards) {
    for (auto& card : m_pengCards) {
        // displayBlack marks a tile blocked, so this check keeps repeated calls from shading it
        // twice.
        if (card->isBlocked()) continue;
        if (std::find(playedCards.begin(), playedCards.end(), card->getCardValue()) != playedCards.end())
            card->displayBlack();
    }
}

void BQT_SparrowCardControl::changeCardCorlor(int colorIndex) {
    for (CardList* list : {&m_handCards, &m_discardCards, &m_pengCards})
        for (auto& card : *list) card->changeColor(colorIndex);
}

void BQT_SparrowCardControl::addEndCard(uint8_t cardValue, int kind, bool ciMarked) {
    // Every end tile is placed at the drawn slot, beside the hand. The caller decides on the
    // badge, and m_cbCiCard is not consulted.
    BQT_CardSprite* card = addCard(m_endCards, cardValue, kind, kDrawnSlot, m_iPengCount);
    if (card && ciMarked) card->displayCiFlag(true);
}
