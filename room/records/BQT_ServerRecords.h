#pragma once
// Records of the room server's own messages (main commands 1 to 11 and the table message of the
// game frame): logon answers, user and table notices, system messages and online counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "plaza/records/ServerOnLineCount.h"
#include "room/wire/RoomMessages.h"

// The user data of "EVENT_LOGON_ERROR" (1/101): the code and the server's text as UTF-8. Codes of
// 101 and above name the server the user must log on to.
struct BQT_LogonErrorInfo {
    int32_t errorCode = 0;
    std::string text;
};

// The user is still seated in another room (1/104).
class BQT_GameLogonInfo : public eng::Ref {
  public:
    static BQT_GameLogonInfo* createWithNoAutoRelease(const room::wire::LogonInfo& wire);
    uint16_t getServerId() const { return serverId_; }

  private:
    BQT_GameLogonInfo() = default;
    uint16_t serverId_ = 0;
};

// A user's table, chair and status changed (2/101).
class BQT_GameUserStatus : public eng::Ref {
  public:
    static BQT_GameUserStatus* createWithNoAutoRelease(const room::wire::UserStatus& wire);
    uint32_t getUserId() const { return userId_; }
    uint16_t getTableId() const { return tableId_; }
    uint16_t getChairId() const { return chairId_; }
    uint8_t getStatus() const { return status_; }

  private:
    BQT_GameUserStatus() = default;
    uint32_t userId_ = 0;
    uint16_t tableId_ = 0;
    uint16_t chairId_ = 0;
    uint8_t status_ = 0;
};

// Taking a seat failed (2/103): the server's reason.
class BQT_GameSitFailed : public eng::Ref {
  public:
    // The text field the reason is converted into, terminator included.
    static constexpr size_t kTextCapacity = 512;

    static BQT_GameSitFailed* createWithNoAutoRelease(const room::wire::SitFailed& wire);
    const std::string& getText() const { return text_; }

  private:
    BQT_GameSitFailed() = default;
    std::string text_;
};

// A system message of the room (10/100) or of the table (101/300). Type bits: 0x1000 the room is
// closed, 0x0002 show as an alert, 0x0001 informational.
class BQT_GameMessage : public eng::Ref {
  public:
    static constexpr size_t kMaxSourceText = 1024;
    // The converted text's buffer, terminator included.
    static constexpr size_t kTextCapacity = 2048;

    // `length` is the text length field of the wire.
    static BQT_GameMessage* createWithNoAutoRelease(const room::wire::SystemMessage& wire, uint16_t length);
    uint16_t getType() const { return type_; }
    uint16_t getLength() const { return length_; }
    const std::string& getText() const { return text_; }

  private:
    BQT_GameMessage() = default;
    uint16_t type_ = 0;
    uint16_t length_ = 0;
    std::string text_;
};

namespace Sundry {

// One table's lock flag and play status (4/100 list entries and 4/101). A blank record (the table
// view's) names no table: id 0xFFFF.
class TableStatusInfo : public eng::Ref {
  public:
    static TableStatusInfo* createWithNoAutoRelease();
    static TableStatusInfo* createWithNoAutoRelease(const room::wire::TableStatus& wire);

    uint16_t getTableId() const { return tableId_; }
    void setTableId(uint16_t v) { tableId_ = v; }
    uint8_t getLock() const { return lock_; }
    void setLock(uint8_t v) { lock_ = v; }
    uint8_t getStatus() const { return status_; }
    void setStatus(uint8_t v) { status_ = v; }

  private:
    TableStatusInfo() = default;
    uint16_t tableId_ = room::wire::INVALID_CHAIR;
    uint8_t lock_ = 0;
    uint8_t status_ = 0;
};

}  // namespace Sundry

// The user data of "EVENT_SERVER_ONLINECOUNT" and "EVENT_WECHAT_UPDATE_ROOM_INFO".
using BQT_OnlineCountList = std::vector<eng::RefPtr<ServerOnLineCount>>;
