// The tile layer's replay forwarders: each picks the control of a direction and passes the hand's
// ci tile.

#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"
#include "tiles/ReplayOperation.h"
#include "tiles/TileTypes.h"

// Shows a replay on the hand controls, handing each step to the control that getSparrowCardControl
// finds for its direction and dropping the step when there is none. Dealt hands, draws and
// operations take m_cbCiCard along, so setReplayCiCard has to run before them; a discard needs no
// ci tile.
void BQT_SparrowCardLayer::displayReplayHandCard(int direction, const uint8_t cards[13]) {
    if (BQT_SparrowCardControl* c = getSparrowCardControl(direction)) c->displayReplayCard(cards, m_cbCiCard);
}

void BQT_SparrowCardLayer::displayReplaySendCard(int direction, uint8_t cardValue, uint8_t lastSendCard,
                                                 bool add, bool sound) {
    if (BQT_SparrowCardControl* c = getSparrowCardControl(direction))
        c->displayReplaySendCard(cardValue, lastSendCard, m_cbCiCard, add, sound);
}

void BQT_SparrowCardLayer::displayReplayOutCard(int direction, uint8_t cardValue, bool add) {
    if (BQT_SparrowCardControl* c = getSparrowCardControl(direction)) c->displayReplayOutCard(cardValue, add);
}

void BQT_SparrowCardLayer::displayReplayOperateCard(int direction, int whoGive, uint8_t cardValue,
                                                    uint8_t lastSendCard, int operation, bool forward,
                                                    bool plain) {
    BQT_SparrowCardControl* c = getSparrowCardControl(direction);
    // Returning here also leaves the giver's discards alone, so an unknown direction changes
    // neither hand. Past this point, whoGive equal to direction, say 2 and 2, fails the giver != c
    // test and skips the discard step.
    if (!c) return;
    // A claimed tile leaves the giver's discards (and comes back when stepping backwards).
    if (BQT_SparrowCardControl* giver = getSparrowCardControl(whoGive); giver && giver != c) {
        if (forward)
            giver->removeLastDiscard(cardValue);
        else
            giver->addDiscardSilently(cardValue);
    }
    c->displayReplayOperateCard(whoGive, cardValue, m_cbCiCard, lastSendCard, operation, forward, plain);
}
