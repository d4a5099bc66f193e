/*
 * Builds the records for the room server's notices from decoded wire structs. Numeric fields are
 * copied as they are, while text is converted from GBK to UTF-8 and then cut to a fixed capacity
 * without splitting a character.
 */
#include "room/records/BQT_ServerRecords.h"

#include "room/records/RecordText.h"

BQT_GameLogonInfo* BQT_GameLogonInfo::createWithNoAutoRelease(const room::wire::LogonInfo& w) {
    auto* r = new BQT_GameLogonInfo;
    r->serverId_ = w.serverId;
    return r;
}

BQT_GameUserStatus* BQT_GameUserStatus::createWithNoAutoRelease(const room::wire::UserStatus& w) {
    auto* r = new BQT_GameUserStatus;
    r->userId_ = w.userId;
    r->tableId_ = w.tableId;
    r->chairId_ = w.chairId;
    r->status_ = w.userStatus;
    return r;
}

BQT_GameSitFailed* BQT_GameSitFailed::createWithNoAutoRelease(const room::wire::SitFailed& w) {
    auto* r = new BQT_GameSitFailed;
    r->text_ = room::cutUtf8(room::gbkFieldToUtf8(w.text.data(), w.text.size()), kTextCapacity - 1);
    return r;
}

BQT_GameMessage* BQT_GameMessage::createWithNoAutoRelease(const room::wire::SystemMessage& w,
                                                          uint16_t length) {
    auto* r = new BQT_GameMessage;
    r->type_ = w.type;
    // The caller's wire length is kept as given; it need not match text_ after conversion.
    r->length_ = length;
    // gbkToUtf8 lowers the 1024-byte source limit to 1023, and the result keeps at most 2047
    // bytes.
    r->text_ = room::cutUtf8(room::gbkToUtf8(w.text, kMaxSourceText), kTextCapacity - 1);
    return r;
}

namespace Sundry {

TableStatusInfo* TableStatusInfo::createWithNoAutoRelease() {
    return new TableStatusInfo;
}

TableStatusInfo* TableStatusInfo::createWithNoAutoRelease(const room::wire::TableStatus& w) {
    auto* r = new TableStatusInfo;
    r->tableId_ = w.tableId;
    r->lock_ = w.lock;
    r->status_ = w.status;
    return r;
}

}  // namespace Sundry
