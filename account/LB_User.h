#pragma once
// The signed-in player as the servers describe them: ids, nickname, balances, room cards,
// real-name data and seat. Filled in stages by the plaza logon, the web service's user
// information and the room server. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "account/Synthesize.h"
#include "engine/Ref.h"
#include "room/wire/RoomMessages.h"

// The server's user-score record (score, gold, safe-box gold, shell points, counts, experience).
using tagUserScore = room::wire::UserScoreRecord;

class LB_User : public eng::Ref {
  public:
    static constexpr size_t kAccountNameSize = 32;

    static LB_User* getInstance();
    static void destroyInstance();

    // Accessors, in slot order.
    LB_SYNTHESIZE(bool, m_isWeChatLogin, IsWeChatLogin)
    LB_SYNTHESIZE(bool, m_isPhoneVerification, IsPhoneVerification)
    LB_SYNTHESIZE(uint8_t, m_gender, Gender)
    LB_SYNTHESIZE(int32_t, m_gameGold, GameGold)
    LB_SYNTHESIZE(int32_t, m_insureGold, InsureGold)
    LB_SYNTHESIZE(int32_t, m_gameShell, GameShell)
    LB_SYNTHESIZE(int32_t, m_gameTicket, GameTicket)
    LB_SYNTHESIZE(int32_t, m_visitor, Visitor)
    LB_SYNTHESIZE(int32_t, m_roomCardCount, RoomCardCount)
    LB_SYNTHESIZE(int32_t, m_winCount, WinCount)
    LB_SYNTHESIZE(int32_t, m_loseCount, LoseCount)
    LB_SYNTHESIZE(int32_t, m_drawCount, DrawCount)
    LB_SYNTHESIZE(int32_t, m_fleeCount, FleeCount)
    LB_SYNTHESIZE(int32_t, m_currentExperience, CurrentExperience)
    LB_SYNTHESIZE(uint32_t, m_userID, UserID)
    LB_SYNTHESIZE(uint32_t, m_gameId, GameId)
    LB_SYNTHESIZE(uint16_t, m_faceId, FaceId)
    LB_SYNTHESIZE(uint8_t, m_memeberLv, MemeberLv)
    LB_SYNTHESIZE_REF(std::string, m_password, Password)
    LB_SYNTHESIZE(int32_t, m_gameChairId, GameChairId)
    LB_SYNTHESIZE(uint16_t, m_chairId, ChairId)
    LB_SYNTHESIZE(uint16_t, m_tableId, TableId)
    LB_SYNTHESIZE(uint16_t, m_userStatus, UserStatus)
    LB_SYNTHESIZE_REF(tagUserScore, m_userScoreInfo, UserScoreInfo)
    LB_SYNTHESIZE(bool, m_isLandLord, IsLandLord)
    LB_SYNTHESIZE(bool, m_isTrusteeship, IsTrusteeship)
    LB_SYNTHESIZE(bool, m_isWin, IsWin)
    LB_SYNTHESIZE(bool, m_isRun, IsRun)
    LB_SYNTHESIZE(int32_t, m_gameScore, GameScore)
    LB_SYNTHESIZE_REF(std::string, m_userName, UserName)
    LB_SYNTHESIZE_REF(std::string, m_antiName, AntiName)
    LB_SYNTHESIZE_REF(std::string, m_antiIdentify, AntiIdentify)
    LB_SYNTHESIZE(bool, m_isRechargeSuc, isRechargeSuc)
    LB_SYNTHESIZE(bool, m_isWeiLogin, isWeiLogin)

  public:
    ~LB_User() override;

    // Back to a fresh sign-in; keeps the password, safe-box gold, score record, game score,
    // recharge flag and site id.
    void resetUserData();

    // The user name when set, otherwise the GBK nickname from the plaza as UTF-8.
    std::string getAccountName() const;
    // Clears the user name and keeps up to 32 nickname bytes, zero-padded (null: all zeros).
    void setAccountName(const uint8_t* bytes, size_t len = kAccountNameSize);
    void setAccountName(std::string_view gbk) {
        setAccountName(reinterpret_cast<const uint8_t*>(gbk.data()), gbk.size());
    }
    const std::array<uint8_t, kAccountNameSize>& getAccountNameBytes() const { return m_accountName; }

    void setSiteID(const std::string& id) { m_siteId = id; }
    const std::string& getSiteID() const { return m_siteId; }

    // The plaza's server list; the old one is released, the new one retained.
    void setRoomListDic(eng::Ref* list);
    eng::Ref* getRoomListDic() const { return m_roomList; }

    void setGameGoldAndLscore(int32_t v);
    void setInsureGoldAndTagUserScore(int32_t v);
    // Ids, nickname, gender, level, seat and score from a standard user head. The user name
    // (display name) is left alone.
    void upUserData(const room::wire::StandardUserHead& head);
    // Gold, safe-box gold, shell points, the four counts and experience.
    void upUserScoreData(const tagUserScore& score);
    void updateStatus(const LB_User& other);

  private:
    LB_User();

    eng::Ref* m_roomList = nullptr;
    std::array<uint8_t, kAccountNameSize> m_accountName{};
    std::string m_siteId;
};
