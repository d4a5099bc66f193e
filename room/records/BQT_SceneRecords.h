#pragma once
// Records of the scene message (main 101, sub 101), one per game status: the idle table, a running
// hand (restored after a reconnect) and the table between two hands.

#include <array>
#include <cstdint>

#include "engine/Ref.h"
#include "room/wire/RoomMessages.h"

// Idle table (game status 0).
class BQT_GameStatusFree : public eng::Ref {
  public:
    static BQT_GameStatusFree* createWithNoAutoRelease(const room::wire::StatusFree& wire);

    uint32_t getBaseValue() const { return w_.baseValue; }
    const room::wire::StatusFree& getWire() const { return w_; }

  private:
    BQT_GameStatusFree() = default;
    room::wire::StatusFree w_;
};

// A running hand (game status 102).
class BQT_GameStatusPlay : public eng::Ref {
  public:
    template <class T>
    using PerSeat = std::array<T, room::wire::kSeats>;

    static BQT_GameStatusPlay* createWithNoAutoRelease(const room::wire::StatusPlay& wire);

    uint32_t getBaseValue() const { return w_.baseValue; }
    uint16_t getBankerUser() const { return w_.bankerUser; }
    uint16_t getCurrentUser() const { return w_.currentUser; }
    // The local player's pending action: tile and mask (0 = none).
    uint8_t getActionCard() const { return w_.actionCard; }
    uint16_t getActionMask() const { return w_.actionMask; }
    uint8_t getLeftCardCount() const { return w_.leftCardCount; }
    // 0xFFFF when nothing was discarded yet.
    uint16_t getOutCardUser() const { return w_.outCardUser; }
    uint8_t cbOutCardData() const { return w_.outCardData; }
    const PerSeat<uint8_t>& cbDiscardCountFun() const { return w_.discardCount; }
    const room::wire::SeatDiscards& cbDiscardCardFun() const { return w_.discardCard; }
    const PerSeat<uint8_t>& getCardCount() const { return w_.cardCount; }
    // Only the local seat's tiles are real.
    const PerSeat<std::array<uint8_t, 14>>& cbCardDataFun() const { return w_.cardData; }
    // The local player's just-drawn tile, 0 = none.
    uint8_t getSendCardData() const { return w_.sendCardData; }
    const PerSeat<uint8_t>& cbWeaveCountFun() const { return w_.weaveCount; }
    const room::wire::SeatWeaves& WeaveItemArrayFun() const { return w_.weaveItems; }
    uint8_t getCiCard() const { return w_.ciCard; }
    uint32_t getExtraFlags() const { return w_.extraFlags; }
    uint8_t getNeedGangCi() const { return w_.needGangCi; }

  private:
    BQT_GameStatusPlay() = default;
    room::wire::StatusPlay w_;
};

// The table between two hands (game status 103).
class WeChatBQT_GameStatusEnd : public eng::Ref {
  public:
    template <class T>
    using PerSeat = std::array<T, room::wire::kSeats>;

    static WeChatBQT_GameStatusEnd* createWithNoAutoRelease(const room::wire::StatusEnd& wire);

    uint32_t getBaseValue() const { return w_.baseValue; }
    uint8_t getCiCard() const { return w_.ciCard; }
    const PerSeat<uint8_t>& cbDiscardCountFun() const { return w_.discardCount; }
    const room::wire::SeatDiscards& cbDiscardCardFun() const { return w_.discardCard; }
    const PerSeat<uint8_t>& cbWeaveCountFun() const { return w_.weaveCount; }
    const room::wire::SeatWeaves& WeaveItemArrayFun() const { return w_.weaveItems; }
    uint8_t getLeftCardCount() const { return w_.leftCardCount; }

  private:
    WeChatBQT_GameStatusEnd() = default;
    room::wire::StatusEnd w_;
};
