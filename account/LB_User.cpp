/*
 * Holds one shared user record, created on first use, and copies server data into it. A user head
 * fills the ids, raw nickname and seat, then passes its score to upUserScoreData for the separate
 * balance fields. The nickname stays in GBK and is converted each time getAccountName needs it.
 * The room list is the one member held by reference count.
 */
#include "account/LB_User.h"

#include <algorithm>
#include <cstring>

#include "app/text/CodeConverter.h"
#include "room/wire/WireText.h"

namespace {
LB_User* g_user = nullptr;
}

LB_User* LB_User::getInstance() {
    if (!g_user) g_user = new LB_User;
    return g_user;
}

void LB_User::destroyInstance() {
    if (g_user) g_user->release();
    g_user = nullptr;
}

LB_User::LB_User() {
    // The field initialisers give zeros; this call sets the starting values that are not zero,
    // such as face 1, gender 1 and a room card count of -1.
    resetUserData();
}

LB_User::~LB_User() {
    if (m_roomList) m_roomList->release();
}

void LB_User::resetUserData() {
    m_isWeChatLogin = false;
    m_faceId = 1;
    m_userID = 0;
    m_gameId = 0;
    m_memeberLv = 0;
    m_accountName.fill(0);
    m_userName.clear();
    m_gender = 1;
    m_tableId = m_chairId = m_userStatus = 0;
    m_gameGold = 0;
    m_winCount = m_loseCount = m_drawCount = m_fleeCount = 0;
    m_currentExperience = 0;
    m_gameTicket = 0;
    m_gameShell = 0;
    m_visitor = 0;
    m_roomCardCount = -1;
    m_isTrusteeship = m_isLandLord = m_isWin = m_isRun = false;
    m_gameChairId = 0;
    m_isPhoneVerification = false;
    m_antiName.clear();
    m_antiIdentify.clear();
    setRoomListDic(nullptr);
}

std::string LB_User::getAccountName() const {
    if (!m_userName.empty()) return m_userName;
    return CodeConverter::GBKToUTF8(room::wire::readTextField(m_accountName.data(), m_accountName.size()));
}

void LB_User::setAccountName(const uint8_t* bytes, size_t len) {
    m_userName.clear();
    m_accountName.fill(0);
    // Input beyond 32 bytes is cut: 40 bytes keep the first 32, while 10 bytes leave 22 zeros
    // behind them.
    if (bytes) std::memcpy(m_accountName.data(), bytes, std::min(len, m_accountName.size()));
}

void LB_User::setRoomListDic(eng::Ref* list) {
    if (list == m_roomList) return;
    // Retains the new list before releasing the old one, in case the old list holds the last
    // reference to the new.
    if (list) list->retain();
    if (m_roomList) m_roomList->release();
    m_roomList = list;
}

void LB_User::setGameGoldAndLscore(int32_t v) {
    m_gameGold = v;
    m_userScoreInfo.score = v;
}

void LB_User::setInsureGoldAndTagUserScore(int32_t v) {
    m_insureGold = v;
    m_userScoreInfo.insureGold = v;
}

void LB_User::upUserData(const room::wire::StandardUserHead& head) {
    m_faceId = head.faceId;
    m_userID = head.userId;
    m_gameId = head.gameId;
    m_accountName = head.account;
    m_gender = head.gender;
    m_memeberLv = head.memberLevel;
    m_tableId = head.tableId;
    m_chairId = head.chairId;
    m_userStatus = head.userStatus;
    // Stores the whole record here because upUserScoreData updates only the separate fields, not
    // m_userScoreInfo.
    m_userScoreInfo = head.score;
    upUserScoreData(head.score);
}

void LB_User::upUserScoreData(const tagUserScore& s) {
    m_gameGold = s.gold;
    m_insureGold = s.insureGold;
    m_gameShell = s.shell;
    m_winCount = s.winCount;
    m_loseCount = s.loseCount;
    m_drawCount = s.drawCount;
    m_fleeCount = s.fleeCount;
    m_currentExperience = s.experience;
}

void LB_User::updateStatus(const LB_User& other) {
    m_tableId = other.m_tableId;
    m_chairId = other.m_chairId;
    m_userStatus = other.m_userStatus;
}
