#pragma once
// Records of the private room's messages: readiness and offline flags, the room's state, the
// dissolve vote and the room-card count.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/Ref.h"
#include "room/wire/RoomMessages.h"

// Ready flags of the four seats (100/110).
class WeChatBQT_SingleBureauReady : public eng::Ref {
  public:
    static WeChatBQT_SingleBureauReady* createWithNoAutoRelease(const room::wire::SingleBureauReady& wire);

    // False for a seat outside 0..3.
    bool isReady(size_t seat) const { return seat < flags_.size() && flags_[seat] != 0; }
    const std::array<uint8_t, room::wire::kSeats>& getFlags() const { return flags_; }

  private:
    WeChatBQT_SingleBureauReady() = default;
    std::array<uint8_t, room::wire::kSeats> flags_{};
};

// Offline flags of the four seats (100/134).
class TESK_OfflineInfo : public eng::Ref {
  public:
    static TESK_OfflineInfo* createWithNoAutoRelease(const room::wire::OfflineInfo& wire);

    // False for a seat outside 0..3.
    bool isOffline(size_t seat) const { return seat < flags_.size() && flags_[seat] != 0; }
    const std::array<uint8_t, room::wire::kSeats>& getFlags() const { return flags_; }

  private:
    TESK_OfflineInfo() = default;
    std::array<uint8_t, room::wire::kSeats> flags_{};
};

// The private room's state (100/111), kept by the table controller until the next one; the game end
// info (100/113) refreshes its room number, hands played and match counters in place.
class WeChatBQT_GameTableUserInfo : public eng::Ref {
  public:
    static constexpr size_t kCounters = 7;
    // Match counters of one seat: 0 not read, 1 total score, 2 exposed ci, 3 concealed ci, 4 pi ci,
    // 5 self-draw, 6 bao ci.
    using Counters = std::array<uint32_t, kCounters>;
    static constexpr size_t kTotalScore = 1;

    static WeChatBQT_GameTableUserInfo* createWithNoAutoRelease(const room::wire::TableUserInfo& wire);

    uint32_t getRoomNumber() const { return w_.roomNumber; }
    void setRoomNumber(uint32_t v) { w_.roomNumber = v; }
    uint32_t getOwnerUserId() const { return w_.ownerUserId; }
    // Seconds for the prompt layer's countdown, 0 = none.
    uint32_t getCountdown() const { return w_.countdown; }
    uint16_t getHandsPlayed() const { return w_.handsPlayed; }
    void setHandsPlayed(uint16_t v) { w_.handsPlayed = v; }
    bool getRoomEnded() const { return w_.roomEnded != 0; }

    // The room rule, in the server's order.
    const room::wire::RoomRule& getRule() const { return w_.rule; }
    uint16_t getHandsPerMatch() const { return w_.rule.handsPerMatch; }
    uint16_t getCiRule() const { return w_.rule.ciRule; }
    uint16_t getHonourRule() const { return w_.rule.honourRule; }
    uint16_t getGangBase() const { return w_.rule.gangBase; }
    uint16_t getCiBase() const { return w_.rule.ciBase; }
    uint16_t getSelfDrawMultiplier() const { return w_.rule.selfDrawMultiplier; }

    // Zeros for a seat outside 0..3; setting one is ignored.
    Counters getCounters(size_t seat) const {
        return seat < w_.counters.size() ? w_.counters[seat] : Counters{};
    }
    void setCounters(size_t seat, const Counters& c) {
        if (seat < w_.counters.size()) w_.counters[seat] = c;
    }
    uint32_t getTotalScore(size_t seat) const { return getCounters(seat)[kTotalScore]; }

  private:
    WeChatBQT_GameTableUserInfo() = default;
    room::wire::TableUserInfo w_;
};

// Dissolve vote status (100/115).
class WeChatBQT_DismissGameInfo : public eng::Ref {
  public:
    static WeChatBQT_DismissGameInfo* createWithNoAutoRelease(const room::wire::DismissGameInfo& wire);

    // 1 asked, 2 agreed, 3 refused, 4 waiting, 5 offline; 0 for a seat outside 0..3.
    uint16_t getVoteState(size_t seat) const { return seat < w_.voteState.size() ? w_.voteState[seat] : 0; }
    // 0 = leave the countdown unchanged.
    uint32_t getSecondsLeft() const { return w_.secondsLeft; }
    // 0 status update, 1 new request, 2 vote ended.
    uint16_t getKind() const { return w_.kind; }

  private:
    WeChatBQT_DismissGameInfo() = default;
    room::wire::DismissGameInfo w_;
};

// A player's room-card count (2/118).
class WeChatBQT_GameUserProps : public eng::Ref {
  public:
    static WeChatBQT_GameUserProps* createWithNoAutoRelease(const room::wire::UserProps& wire);

    uint32_t getUserId() const { return userId_; }
    uint16_t getRoomCardCount() const { return roomCardCount_; }

  private:
    WeChatBQT_GameUserProps() = default;
    uint32_t userId_ = 0;
    uint16_t roomCardCount_ = 0;
};
