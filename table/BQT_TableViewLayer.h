#pragma once
// The users of the local player's table, by chair, and the table's status record.

#include <cstdint>
#include <map>

#include "engine/Node.h"
#include "engine/Ref.h"

class GlobalUserData;
namespace Sundry {
class TableStatusInfo;
}

class BQT_TableViewLayer : public eng::Node {
public:
    static BQT_TableViewLayer* createWithNoAutoRelease();
    ~BQT_TableViewLayer() override;

    // Stores the user under his chair and tells the table controller (while notifying).
    void userEnterTableWithUser(GlobalUserData* user);
    void userExitTableWithChairID(uint16_t chair);
    GlobalUserData* getUserDataWithIndex(uint16_t chair) const;
    const std::map<uint16_t, GlobalUserData*>& getUsers() const { return users_; }
    // Table id 0xFFFF, notifying on, no users.
    void reSetTable();

    uint16_t getTableId() const;
    void setTableId(uint16_t id);
    Sundry::TableStatusInfo* getTableStatus() const { return status_; }

    void setSelectedTableId(uint16_t id) { selectedTableId_ = id; }
    uint16_t getSelectedTableId() const { return selectedTableId_; }
    bool isNotifying() const { return notify_; }
    // Set while the table is being left: a sit-down of the local user then opens no table.
    void setLeaving(bool leaving) { leaving_ = leaving; }
    bool isLeaving() const { return leaving_; }

private:
    BQT_TableViewLayer();
    void clearUsers();

    Sundry::TableStatusInfo* status_ = nullptr;
    std::map<uint16_t, GlobalUserData*> users_;  // retained
    uint16_t selectedTableId_ = 0xFFFF;
    bool notify_ = true;
    bool leaving_ = false;
};
