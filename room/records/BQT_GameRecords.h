#pragma once
// Records of the hand's messages (main command 100): deal, discard, draw, claim prompt, claim
// result, hand end and chat. createWithNoAutoRelease copies the fields of the decoded wire record and
// gives the caller the one reference; the final consumer releases it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Ref.h"
#include "room/wire/RoomMessages.h"

using SeatTiles = std::array<std::array<uint8_t, 14>, room::wire::kSeats>;

// Game start (100/100): the local player's dealt hand, the banker, the dice and the ci tile.
class BQT_GameStartInfo : public eng::Ref {
  public:
    static BQT_GameStartInfo* createWithNoAutoRelease(const room::wire::GameStart& wire);

    // The tile the banker's win prompt names when the action mask has 0x40.
    uint8_t getStartCard() const { return startCard_; }
    uint16_t getBankerUser() const { return bankerUser_; }
    // Dice as sent, 0 to 5 (shown as 1 to 6).
    uint16_t getSiceFirst() const { return siceFirst_; }
    uint16_t getSiceSecond() const { return siceSecond_; }
    // Only the low byte of the wire mask is kept (0x10 gang, 0x40 win).
    uint8_t getActionMask() const { return actionMask_; }
    // Fourteen tiles; the fourteenth is meaningful only for the banker.
    const std::array<uint8_t, 14>& getCardData() const { return cardData_; }
    uint8_t getCiCard() const { return ciCard_; }
    uint32_t getExtraFlags() const { return extraFlags_; }
    uint8_t getNeedGangCi() const { return needGangCi_; }

  private:
    BQT_GameStartInfo() = default;
    uint8_t startCard_ = 0;
    uint16_t bankerUser_ = 0;
    uint16_t siceFirst_ = 0;
    uint16_t siceSecond_ = 0;
    uint8_t actionMask_ = 0;
    std::array<uint8_t, 14> cardData_{};
    uint8_t ciCard_ = 0;
    uint32_t extraFlags_ = 0;
    uint8_t needGangCi_ = 0;
};

// Discard (100/101).
class BQT_GameOutCard : public eng::Ref {
  public:
    static BQT_GameOutCard* createWithNoAutoRelease(const room::wire::OutCard& wire);

    uint16_t getOutCardUser() const { return outCardUser_; }
    uint8_t getOutCardData() const { return outCardData_; }

  private:
    BQT_GameOutCard() = default;
    uint16_t outCardUser_ = 0;
    uint8_t outCardData_ = 0;
};

// Draw (100/102). The other players see the draw with tile 0 and mask 0.
class BQT_GameSendCard : public eng::Ref {
  public:
    static BQT_GameSendCard* createWithNoAutoRelease(const room::wire::SendCard& wire);

    uint8_t getValue() const { return value_; }
    uint16_t getMask() const { return mask_; }
    uint16_t getCurrentUser() const { return currentUser_; }
    uint32_t getExtraFlags() const { return extraFlags_; }
    uint8_t getNeedGangCi() const { return needGangCi_; }

  private:
    BQT_GameSendCard() = default;
    uint8_t value_ = 0;
    uint16_t mask_ = 0;
    uint16_t currentUser_ = 0;
    uint32_t extraFlags_ = 0;
    uint8_t needGangCi_ = 0;
};

// Claim prompt (100/103), also built locally by the table for prompts after a draw, at game start
// and after a reconnect. The four client-side fields start cleared.
class BQT_GameOperateNotify : public eng::Ref {
  public:
    static constexpr size_t kMaxGangCards = 4;

    // Everything cleared (a locally built prompt).
    static BQT_GameOperateNotify* createWithNoAutoRelease();
    static BQT_GameOperateNotify* createWithNoAutoRelease(const room::wire::OperateNotify& wire);

    uint16_t getMask() const { return mask_; }
    void setMask(uint16_t v) { mask_ = v; }
    // The tile concerned ("CardValue").
    uint8_t getOperateNotifyCard() const { return card_; }
    void setOperateNotifyCard(uint8_t v) { card_ = v; }
    uint32_t getExtraFlags() const { return extraFlags_; }
    void setExtraFlags(uint32_t v) { extraFlags_ = v; }
    uint8_t getNeedGangCi() const { return needGangCi_; }
    void setNeedGangCi(uint8_t v) { needGangCi_ = v; }

    bool getSelfProvide() const { return selfProvide_; }
    void setSelfProvide(bool v) { selfProvide_ = v; }
    bool getMutableGang() const { return mutableGang_; }
    void setMutableGang(bool v) { mutableGang_ = v; }
    int32_t getGangCount() const { return gangCount_; }
    void setGangCount(int32_t v) { gangCount_ = v; }
    const std::array<uint8_t, kMaxGangCards>& getGangCards() const { return gangCards_; }
    // Ignored for i outside 0..3.
    void setGangCard(size_t i, uint8_t tile) {
        if (i < kMaxGangCards) gangCards_[i] = tile;
    }

  private:
    BQT_GameOperateNotify() = default;
    uint16_t mask_ = 0;
    uint8_t card_ = 0;
    uint32_t extraFlags_ = 0;
    uint8_t needGangCi_ = 0;
    bool selfProvide_ = false;
    bool mutableGang_ = false;
    int32_t gangCount_ = 0;
    std::array<uint8_t, kMaxGangCards> gangCards_{};
};

// Claim result (100/104).
class BQT_GameOperateResult : public eng::Ref {
  public:
    static BQT_GameOperateResult* createWithNoAutoRelease(const room::wire::OperateResult& wire);

    uint16_t getUser() const { return user_; }
    // 0xFFFF when nobody provided the tile.
    uint16_t getProvider() const { return provider_; }
    // 8 peng, 16 gang, 32 ci, 64 win.
    uint16_t getOperateCode() const { return operateCode_; }
    uint8_t getOperateCard() const { return operateCard_; }

  private:
    BQT_GameOperateResult() = default;
    uint16_t user_ = 0;
    uint16_t provider_ = room::wire::INVALID_CHAIR;
    uint16_t operateCode_ = 0;
    uint8_t operateCard_ = 0;
};

// Hand end (100/105, private-room kind): the winner, the scores and every seat's hand.
class BQT_GameEndInfo : public eng::Ref {
  public:
    template <class T>
    using PerSeat = std::array<T, room::wire::kSeats>;

    static BQT_GameEndInfo* createWithNoAutoRelease(const room::wire::GameEnd& wire);

    // 0xFFFF for a drawn hand.
    uint16_t getProvideUser() const { return w_.provideUser; }
    uint8_t getProvideCard() const { return w_.provideCard; }
    const PerSeat<uint32_t>& dwChiHuKindFun() const { return w_.chiHuKind; }
    const PerSeat<uint32_t>& chiHuRight() const { return w_.chiHuRight; }
    const PerSeat<int32_t>& lGameScoreFun() const { return w_.gameScore; }
    const PerSeat<int32_t>& lMingGangScoreFun() const { return w_.mingGangScore; }
    const PerSeat<int32_t>& lAnGangScoreFun() const { return w_.anGangScore; }
    const PerSeat<int32_t>& lCiHuScoreFun() const { return w_.ciHuScore; }
    const PerSeat<uint8_t>& cbCardCountFun() const { return w_.cardCount; }
    const SeatTiles& cardData() const { return w_.cardData; }
    // Not 0xFFFF: hands of more than 13 tiles show their fourteenth.
    uint16_t getSeatValue() const { return w_.seatValue; }
    uint8_t getCiCard() const { return w_.ciCard; }

  private:
    BQT_GameEndInfo() = default;
    room::wire::GameEnd w_;
};

// Chat at the table (100/109): a quick phrase, an emoji or a free text.
class BQT_GameUserChat : public eng::Ref {
  public:
    static BQT_GameUserChat* createWithNoAutoRelease(const room::wire::UserChat& wire);

    uint16_t getChairId() const { return chairId_; }
    // 0 dialect, 1 Mandarin.
    uint8_t getVoiceLanguage() const { return voiceLanguage_; }
    // 0 free text, 1-78 emoji, 201-209 quick phrase.
    uint8_t getPhraseId() const { return phraseId_; }
    // The free text as the sender typed it (UTF-8; it travels unconverted).
    const std::string& getText() const { return text_; }

  private:
    BQT_GameUserChat() = default;
    uint16_t chairId_ = 0;
    uint8_t voiceLanguage_ = 0;
    uint8_t phraseId_ = 0;
    std::string text_;
};
