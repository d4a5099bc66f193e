/*
 * Keeps the users seated at the local player's table in a map by chair, holding one reference for
 * each. While notifying is on, a user entering or leaving is also passed straight to the table
 * controller, if one exists, as an event object built on the stack.
 */
#include "table/BQT_TableViewLayer.h"

#include "account/GlobalUserData.h"
#include "engine/Event.h"
#include "room/records/BQT_ServerRecords.h"
#include "table/BQT_NetwrokProcessCenter.h"

BQT_TableViewLayer* BQT_TableViewLayer::createWithNoAutoRelease() {
    auto* t = new BQT_TableViewLayer;
    t->init();
    return t;
}

BQT_TableViewLayer::BQT_TableViewLayer() : status_(Sundry::TableStatusInfo::createWithNoAutoRelease()) {}

BQT_TableViewLayer::~BQT_TableViewLayer() {
    clearUsers();
    status_->release();
}

void BQT_TableViewLayer::clearUsers() {
    for (auto& [chair, u] : users_) u->release();
    users_.clear();
}

uint16_t BQT_TableViewLayer::getTableId() const { return status_->getTableId(); }
void BQT_TableViewLayer::setTableId(uint16_t id) { status_->setTableId(id); }

void BQT_TableViewLayer::userEnterTableWithUser(GlobalUserData* user) {
    if (!user) return;
    const uint16_t chair = user->getChairId();
    // The new reference is taken before the old one is released, because the same record may be
    // sitting down again on its own chair and could otherwise be destroyed.
    user->retain();
    auto it = users_.find(chair);
    if (it != users_.end()) it->second->release();
    users_[chair] = user;
    if (!notify_) return;
    if (BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance()) {
        eng::EventCustom ev("EVENT_CURRENT_USER_STATUS");
        ev.setUserData(user);
        table->currentUserTatus(&ev);
    }
}

void BQT_TableViewLayer::userExitTableWithChairID(uint16_t chair) {
    auto it = users_.find(chair);
    if (it != users_.end()) {
        it->second->release();
        users_.erase(it);
    }
    // The controller is told even when no user was stored for that chair.
    if (!notify_) return;
    // The blank record loses this function's reference on return, so the handler must retain it to
    // keep it.
    if (BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance()) {
        // A blank record carrying only the chair of the player who left.
        eng::RefPtr<GlobalUserData> blank = eng::RefPtr<GlobalUserData>::adopt(GlobalUserData::createWithNoAutoRelease());
        blank->setChairId(chair);
        eng::EventCustom ev("EVENT_CURRENT_USER_STATUS2");
        ev.setUserData(blank.get());
        table->currentUserTatus2(&ev);
    }
}

GlobalUserData* BQT_TableViewLayer::getUserDataWithIndex(uint16_t chair) const {
    auto it = users_.find(chair);
    return it == users_.end() ? nullptr : it->second;
}

// The selected table id and the leaving flag are not touched.
void BQT_TableViewLayer::reSetTable() {
    status_->setTableId(0xFFFF);
    notify_ = true;
    clearUsers();
}
