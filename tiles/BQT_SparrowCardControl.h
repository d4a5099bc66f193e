#pragma once
// The tiles of one seat: its hand, its melds, its discards, the tiles laid open at the end of a hand
// and the enlarged tile it is playing. Every tile stands where the slot table puts it; the control
// adds and removes tiles as the server's events (or a replay's orders) arrive and keeps the hand
// sorted. Tiles are drawn on the tile layer the control is given; the control itself draws nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "room/wire/RoomMessages.h"

class BQT_CardSprite;

class BQT_SparrowCardControl : public eng::Node {
  public:
    using CardList = std::vector<eng::RefPtr<BQT_CardSprite>>;
    using WeaveItem = room::wire::WeaveItem;

    static constexpr float kFullCapacity = 14;
    static constexpr int kDrawSound = 21;
    static constexpr int kLandSound = 20;
    static constexpr float kFlightSpeed = 4000;  // units per second
    static constexpr float kShowPlayedTile = 0.4f;
    static constexpr float kPointerLift = 30;

    static BQT_SparrowCardControl* createWithNoAutoRelease(int direction);
    bool initWithUserType(int direction);
    ~BQT_SparrowCardControl() override;

    // Where the tiles go and the layer's discard pointer (both owned by the layer).
    void setCardLayer(eng::Node* layer, eng::Node* discardPointer);

    void setIsTurnOutCard(bool mayPlay) { m_bIsTurnOutCard = mayPlay; }
    bool getIsTurnOutCard() const { return m_bIsTurnOutCard; }

    // Back to an empty seat: capacity 14, no melds, next deal slot 0, every tile destroyed.
    void clearCardControl();

    // One tile dealt or drawn; ignored when the hand is full.
    void displayGameSendCard(uint8_t cardValue);
    void playSendCardEffect(BQT_CardSprite* card);
    // Sorts the hand by value and puts every tile in its slot.
    void resetPosition();

    // Rebuilds the hand (at most 14 tiles); `show` lays other seats' hands open.
    void displayHandCard(const uint8_t* cards, int count, uint8_t currentSendCard, bool show, bool clearAll);
    // Rebuilds the melds from weave records (at most 4; the provider chair is mapped by the table).
    void displayPengCard(const WeaveItem* weaves, int count);
    // Rebuilds the discards (at most 55).
    void displayDiscardCard(const uint8_t* cards, int count);
    void updateGameEndSceneCard(const WeaveItem* weaves, int weaveCount, const uint8_t* discards,
                                int discardCount);
    void updateGameSceneOffLineHandCard(const uint8_t* cards, int count, uint8_t currentSendCard,
                                        const WeaveItem* weaves, int weaveCount, const uint8_t* discards,
                                        int discardCount);

    // A peng (0x08) or a gang (0x10, and 0x20 for a claimed ci) made by this seat.
    void displayOperateResultWithProvider(int provider, int operateCode, uint8_t cardValue);

    // Another seat plays a tile / the local player plays one of his hand tiles. While the tile flies
    // the room connection's messages are held back; they flow again once it has landed.
    void displayOutCardWithCard(uint8_t cardValue);
    void displayCurrentOutCardWithCard(BQT_CardSprite* card);
    void showUnderOffLineCurrentOutCard(uint8_t cardValue);
    // Puts the layer's discard pointer over a landed discard and releases the held messages.
    void callbackMethod(BQT_CardSprite* card);

    void displayCiCard(uint8_t ciCard);
    void displayBlackCard(const std::vector<uint8_t>& playedCards);
    void changeCardCorlor(int colorIndex);
    // Tiles the local player may declare gang (at most 4 are written).
    void getGangCard(uint8_t gangCards[4], int& gangCount, uint8_t currentSendCard) const;
    // Group of the first meld tile of that value, or -1.
    int isExistInPengSheet(uint8_t cardValue) const;
    int getGenderWithChildId(int direction) const;

    // A tile shown beside an opened hand at the end (slot 13).
    void addEndCard(uint8_t cardValue, int kind, bool ciMarked);

    // --- Replays ---
    void displayReplayCard(const uint8_t cards[13], uint8_t ciCard);
    void displayReplaySendCard(uint8_t cardValue, uint8_t lastSendCard, uint8_t ciCard, bool add, bool sound);
    void displayReplayOutCard(uint8_t cardValue, bool add);
    // `operation` is a Replay_Operation.
    void displayReplayOperateCard(int whoGive, uint8_t cardValue, uint8_t ciCard, uint8_t lastSendCard,
                                  int operation, bool forward, bool plain);
    // A discard put back or taken away without sound or pointer (undoing a claim).
    void addDiscardSilently(uint8_t cardValue);
    // A played tile still flying to the discards that someone claimed: it never lands.
    bool cancelFlyingCard(uint8_t cardValue);
    bool removeLastDiscard(uint8_t cardValue);

    // --- State ---
    int getDirection() const { return m_iDirection; }
    const CardList& getHandCards() const { return m_handCards; }
    const CardList& getDiscardCards() const { return m_discardCards; }
    const CardList& getPengCards() const { return m_pengCards; }
    const CardList& getEndCards() const { return m_endCards; }
    BQT_CardSprite* getOutCard() const { return m_pOutCard.get(); }
    BQT_CardSprite* getHandCardBySlot(int slot) const;
    float getHandCapacity() const { return m_fHandCapacity; }
    void setHandCapacity(float capacity) { m_fHandCapacity = capacity; }
    int getPengCount() const { return m_iPengCount; }
    int getSendSlot() const { return m_iSendSlot; }
    void setSendSlot(int slot) { m_iSendSlot = slot; }
    uint8_t getCiCard() const { return m_cbCiCard; }
    void setCiCard(uint8_t ciCard) { m_cbCiCard = ciCard; }

  protected:
    BQT_SparrowCardControl() = default;

    BQT_CardSprite* addCard(CardList& list, uint8_t value, int kind, int slot, int group, bool arrow = false,
                            int whoGive = 0);
    void destroyCard(CardList& list, BQT_CardSprite* card);
    void destroyAll(CardList& list);
    void destroyOutCard();
    // The enlarged tile of a play, flying from the hand place it left (its own place when none).
    void flyPlayedCard(uint8_t cardValue, std::optional<eng::Vec2> from);
    int removeHandByValue(uint8_t value, int n);
    int removeHandFront(int n);
    bool removeLastHand();
    void markCi(BQT_CardSprite* card);
    void playVoice(int soundId) const;
    void hidePointer();
    eng::Vec2 startFlight(BQT_CardSprite* outCard, const eng::Vec2& from);
    void landOutCard();
    void landDirectly(uint8_t value);
    // A flight that can no longer land must not keep the messages held.
    void abandonLanding();
    std::vector<uint8_t> discardValues() const;
    // Lays a peng or gang down; `byValue` takes the tiles from the hand by value, else by position
    // (other seats' hands hold hidden tiles).
    void layOperation(int provider, bool peng, uint8_t cardValue, bool byValue);
    // Pulls one tile of `lastSendCard` out of the sorted hand back to the drawn slot.
    void moveLastDrawToSlot13(uint8_t lastSendCard, int handKind);
    void undoReplayOperation(uint8_t cardValue, uint8_t lastSendCard, int operation);
    int handKind() const;

    int m_iDirection = 0;
    eng::Node* m_pLayer = nullptr;
    eng::Node* m_pDiscardPointer = nullptr;
    CardList m_handCards;
    CardList m_discardCards;
    CardList m_pengCards;
    CardList m_endCards;
    eng::RefPtr<BQT_CardSprite> m_pOutCard;
    bool m_bIsTurnOutCard = false;
    float m_fHandCapacity = kFullCapacity;
    int m_iPengCount = 0;
    int m_iSendSlot = 0;
    uint8_t m_cbCiCard = 0;
    bool m_bLandingPending = false;
};
