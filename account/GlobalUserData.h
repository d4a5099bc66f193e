#pragma once
// One player seen at a table, built from the room server's user head (standard or
// private-room). Reference-counted: the creator owns the record it gets from
// createWithNoAutoRelease and releases it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "account/LB_User.h"
#include "engine/Ref.h"
#include "room/wire/RoomMessages.h"

class GlobalUserData : public eng::Ref {
  public:
    static constexpr size_t kAccountBufferSize = 64;

    static GlobalUserData* createWithNoAutoRelease();
    static GlobalUserData* createWithNoAutoRelease(const room::wire::StandardUserHead& head);
    static GlobalUserData* createWithNoAutoRelease(const room::wire::PrivateUserHead& head);
    // Decodes a wire body first; null when it is too short.
    static GlobalUserData* createFromStandardHead(const uint8_t* body, size_t len);
    static GlobalUserData* createFromPrivateHead(const uint8_t* body, size_t len);

    // Every field is copied; the copy starts with its own single reference.
    GlobalUserData(const GlobalUserData& other);
    GlobalUserData& operator=(const GlobalUserData&) = delete;

    bool initWithStruct(const room::wire::StandardUserHead& head);
    bool initWithStruct(const room::wire::PrivateUserHead& head);
    // Table id, chair id and status from another record.
    void updateStatus(const GlobalUserData& other);
    // "account = %s, user_id = %lu, avatar_index = %u, table_id = %u, chair_id = %u, status = %d"
    std::string description() const;

    int32_t getAvatarIndex() const { return m_avatarIndex; }
    uint32_t getUserId() const { return m_userId; }
    uint32_t getGameId() const { return m_gameId; }
    // The nickname as UTF-8 (converted from the GBK of the wire).
    std::string getAccount() const;
    uint8_t getGender() const { return m_gender; }
    uint8_t getMemberLevel() const { return m_memberLevel; }
    const std::array<uint8_t, 4>& getAddress() const { return m_address; }
    // The address in dotted form, first byte first.
    std::string getAddressText() const;
    uint16_t getTableId() const { return m_tableId; }
    uint16_t getChairId() const { return m_chairId; }
    uint16_t getStatus() const { return m_status; }
    const tagUserScore& getScore() const { return m_score; }

    void setTableId(uint16_t v) { m_tableId = v; }
    void setChairId(uint16_t v) { m_chairId = v; }
    void setStatus(uint16_t v) { m_status = v; }

  private:
    GlobalUserData() = default;
    void setNickname(const std::array<uint8_t, 32>& gbk);

    int32_t m_avatarIndex = 0;
    uint32_t m_userId = 0;
    uint32_t m_gameId = 0;
    std::array<char, kAccountBufferSize> m_account{};  // zero-terminated UTF-8
    uint8_t m_gender = 0;
    uint8_t m_memberLevel = 0;
    std::array<uint8_t, 4> m_address{};
    uint16_t m_tableId = 0;
    uint16_t m_chairId = 0;
    uint16_t m_status = 0;
    tagUserScore m_score;
};
