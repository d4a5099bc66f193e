/*
 * Decides what becomes of a room table when the application is left, and keeps the outcome in
 * three flags that the return to the foreground reads. The departure sorts the cases by table,
 * match start and match end; the return then clears the waiting layer, does nothing more, or
 * reconnects.
 */
#include "app/startup/BQT_BackGroundControl.h"

#include "app/ui/CommonMethod.h"

namespace {
BQT_BackGroundControl* g_control = nullptr;
BQT_BackGroundTable* g_table = nullptr;
}  // namespace

BQT_BackGroundControl* BQT_BackGroundControl::getInstance() {
    if (!g_control) g_control = new BQT_BackGroundControl;
    return g_control;
}

void BQT_BackGroundControl::destroyInstance() {
    delete g_control;
    g_control = nullptr;
}

void BQT_BackGroundControl::installTable(BQT_BackGroundTable* table) {
    // Only the pointer is kept and destroyInstance does not touch it, so the table's owner must
    // install null before deleting the table.
    g_table = table;
}

void BQT_BackGroundControl::applicationDidEnterBackground() {
    BQT_BackGroundTable* t = g_table;
    if (!t || !t->hasTableController()) {
        leftFromTable_ = false;
        return;
    }
    if (!t->isMatchStarted()) {
        // All three are set, so the return has to look at matchNotStarted_ before droppedOnLeave_,
        // or it would reconnect a room already left.
        leftFromTable_ = matchNotStarted_ = droppedOnLeave_ = true;
        if (t->hasRoomView()) {
            t->closeRoomConnection();
            t->setConnectionLost(true);
        }
        t->returnToLobby(kReturnBeforeFirstHand);
        return;
    }
    if (t->isMatchOver()) {
        // With leftFromTable_ false, the return only removes the waiting layer.
        leftFromTable_ = droppedOnLeave_ = false;
        t->leaveFinishedMatch();
        return;
    }
    leftFromTable_ = true;
    if (t->hasRoomView()) {
        t->closeRoomConnection();
        droppedOnLeave_ = true;
        t->setConnectionLost(true);
    }
}

void BQT_BackGroundControl::applicationWillEnterForeground() {
    if (!leftFromTable_) {
        CommonMethod::removeWaitingLayer();
    } else if (matchNotStarted_) {
        // The lobby is already showing.
        matchNotStarted_ = droppedOnLeave_ = false;
    } else if (droppedOnLeave_) {
        // Cleared first, so a second foreground call without a new departure does not reconnect
        // again.
        droppedOnLeave_ = false;
        CommonMethod::addWaitingLayer(0);
        if (g_table) {
            g_table->reconnectRoom();
            g_table->setConnectionLost(true);
        }
    }
}
