/*
 * Builds records of players at a table from decoded user heads and hands them out as plain
 * pointers. Each factory allocates a record and passes the head to initWithStruct, which copies
 * the fields and converts the nickname through setNickname. The byte-buffer factories decode first
 * and then join the same path. Later seat changes come in through updateStatus or the setters,
 * without rebuilding the record.
 */
#include "account/GlobalUserData.h"

#include <cstdio>

#include "app/text/SundryText.h"
#include "room/wire/WireCodec.h"
#include "room/wire/WireText.h"

GlobalUserData* GlobalUserData::createWithNoAutoRelease() {
    return new GlobalUserData;
}

GlobalUserData* GlobalUserData::createWithNoAutoRelease(const room::wire::StandardUserHead& head) {
    auto* p = new GlobalUserData;
    p->initWithStruct(head);
    return p;
}

GlobalUserData* GlobalUserData::createWithNoAutoRelease(const room::wire::PrivateUserHead& head) {
    auto* p = new GlobalUserData;
    p->initWithStruct(head);
    return p;
}

// A failed decode returns null before anything is allocated, so the caller has a record to release
// only when the result is non-null.
GlobalUserData* GlobalUserData::createFromStandardHead(const uint8_t* body, size_t len) {
    room::wire::StandardUserHead head;
    if (!room::wire::decode(body, len, head)) return nullptr;
    return createWithNoAutoRelease(head);
}

GlobalUserData* GlobalUserData::createFromPrivateHead(const uint8_t* body, size_t len) {
    room::wire::PrivateUserHead head;
    if (!room::wire::decode(body, len, head)) return nullptr;
    return createWithNoAutoRelease(head);
}

// The reference-count base is default-constructed instead of copied. A field added to the class
// must be added to this list too, or copies silently get its default value.
GlobalUserData::GlobalUserData(const GlobalUserData& o)
    : eng::Ref(),
      m_avatarIndex(o.m_avatarIndex),
      m_userId(o.m_userId),
      m_gameId(o.m_gameId),
      m_account(o.m_account),
      m_gender(o.m_gender),
      m_memberLevel(o.m_memberLevel),
      m_address(o.m_address),
      m_tableId(o.m_tableId),
      m_chairId(o.m_chairId),
      m_status(o.m_status),
      m_score(o.m_score) {}

void GlobalUserData::setNickname(const std::array<uint8_t, 32>& gbk) {
    // The nickname may fill all 32 bytes with no terminator; the buffer always ends in zeros.
    m_account.fill(0);
    // 32 GBK bytes hold up to 16 double-byte characters, which take at most 48 bytes in UTF-8, so
    // the 64-byte buffer keeps its trailing zero.
    const std::string raw = room::wire::readTextField(gbk.data(), gbk.size());
    Sundry::GBKToUTF8(raw.data(), raw.size(), m_account.data(), m_account.size());
}

bool GlobalUserData::initWithStruct(const room::wire::StandardUserHead& h) {
    m_avatarIndex = h.faceId;
    m_userId = h.userId;
    m_gameId = h.gameId;
    setNickname(h.account);
    m_gender = h.gender;
    m_memberLevel = h.memberLevel;
    // Nothing is taken from the standard head for the address, so it is zeroed; otherwise a record
    // filled earlier from a private head would keep its old one.
    m_address = {};
    m_tableId = h.tableId;
    m_chairId = h.chairId;
    m_status = h.userStatus;
    m_score = h.score;
    return true;
}

bool GlobalUserData::initWithStruct(const room::wire::PrivateUserHead& h) {
    m_avatarIndex = h.faceId;
    m_userId = h.userId;
    m_gameId = h.gameId;
    setNickname(h.account);
    m_gender = h.gender;
    m_memberLevel = h.memberLevel;
    m_address = h.address;
    m_tableId = h.tableId;
    m_chairId = h.chairId;
    m_status = h.userStatus;
    m_score = h.score;
    return true;
}

void GlobalUserData::updateStatus(const GlobalUserData& other) {
    m_tableId = other.m_tableId;
    m_chairId = other.m_chairId;
    m_status = other.m_status;
}

std::string GlobalUserData::getAccount() const {
    return std::string(m_account.data());
}

std::string GlobalUserData::getAddressText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", m_address[0], m_address[1], m_address[2], m_address[3]);
    return buf;
}

std::string GlobalUserData::description() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "account = %s, user_id = %lu, avatar_index = %u, table_id = %u, chair_id = %u, status = %d",
                  m_account.data(), static_cast<unsigned long>(m_userId),
                  static_cast<unsigned>(m_avatarIndex), static_cast<unsigned>(m_tableId),
                  static_cast<unsigned>(m_chairId), static_cast<int>(m_status));
    return buf;
}
