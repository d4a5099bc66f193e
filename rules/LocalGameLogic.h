#pragma once
// The client's hand analysis: conversions between tile values, tile indexes and count arrays, the
// decomposition of a hand into melds and a pair, the win test for one tile, the gang search, the claim
// ranks and the special-hand predicates. The game server is the authority on claims and wins; the table
// uses this module for layout and prompts. Main thread only.
//
// Shape analysis forms melds from colours 1 and 2 and the honour tiles only: colour 0 tiles may be the
// pair but never a meld, and honour tiles never form sequences.

#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "rules/BQT_AnalyseItemClass.h"
#include "rules/BQT_CChiHuRight.h"
#include "rules/GetRandom.h"
#include "rules/RulesTypes.h"

class LocalGameLogic : public eng::Ref {
  public:
    using AnalyseItemArray = std::vector<eng::RefPtr<BQT_AnalyseItemClass>>;

    // What the special-hand tests recorded for one seat; all false at construction.
    struct SeatFlags {
        bool excluded = false;               // isBQQ, isMSG and isASG answer false
        bool qiXiaoDui = false;              // seven pairs
        bool qiXiaoDuiOneColour = false;     // seven pairs, all tiles of one colour
        bool qiXiaoDuiFour = false;          // seven pairs with a tile held four times
        bool qiXiaoDuiTwoFours = false;      // ... with at least two such tiles
        bool qiXiaoDuiThreeFours = false;    // ... with at least three
        bool qiXiaoDuiThreeHonours = false;  // seven pairs holding 0x35, 0x36 and 0x37
        bool qysPengExtendable = false;      // one colour, a laid-down peng's tile also in the hand
        bool qysFour = false;                // one colour, a tile held four times in the hand
    };
    static constexpr uint16_t kSeatCount = 4;

    ENG_CREATE_FUNC(LocalGameLogic)
    virtual bool init();

    // Tile index <-> tile value. Unsigned byte arithmetic: value 0 has no index (it gives 255).
    static uint8_t switchToCardData(uint8_t cardIndex);
    static uint8_t switchToCardIndex(uint8_t cardData);
    // Writes every held tile in index order, at most maxCount of them; returns the number written.
    static uint8_t switchToCardData(const uint8_t cardIndex[rules::kCardKindCount], uint8_t cardData[],
                                    uint8_t maxCount = rules::kMaxHandCount);
    // Zeroes the counts, then counts every valid tile value (others are skipped); returns cardCount.
    static uint8_t switchToCardIndex(const uint8_t cardData[], uint8_t cardCount,
                                     uint8_t cardIndex[rules::kCardKindCount]);
    static bool isValidCard(uint8_t cardData);

    // false (counts untouched) if the tile is not held.
    static bool removeCard(uint8_t cardIndex[rules::kCardKindCount], uint8_t removeCard);
    // All or nothing: on a missing tile the ones already removed are put back.
    static bool removeCard(uint8_t cardIndex[rules::kCardKindCount], const uint8_t removeCards[],
                           uint8_t removeCount);

    // Deals maxCount tiles (at most kDeckSlots) from the deck template in random order; the template
    // holds kDeckTiles real tiles followed by empty slots.
    static void randCardData(uint8_t cardData[], uint8_t maxCount);

    // Appends one item per way of splitting the hand into the missing melds and a pair (duplicates
    // kept, the list never cleared). Hands of the wrong size answer false; otherwise the answer is
    // whether the list holds anything afterwards.
    static bool analyseCard(const uint8_t cardIndex[rules::kCardKindCount], const _tagWeaveItem weaveItem[],
                            uint8_t weaveCount, AnalyseItemArray& analyseItemArray);
    static bool analyseCard(const uint8_t cardIndex[rules::kCardKindCount], const _tagWeaveItem weaveItem[],
                            uint8_t weaveCount, AnalyseItemArray& analyseItemArray, uint16_t seat);

    // kOpHu if the hand plus currentCard decomposes or is seven pairs, else 0. Clears the right set.
    static uint8_t analyseChiHuCard(const uint8_t cardIndex[rules::kCardKindCount],
                                    const _tagWeaveItem weaveItem[], uint8_t weaveCount, uint8_t currentCard,
                                    BQT_CChiHuRight& chiHuRight);
    // The server decides these wins: always 0, touches nothing.
    static uint8_t analyseChiHuCard(const uint8_t cardIndex[rules::kCardKindCount],
                                    const _tagWeaveItem weaveItem[], uint8_t weaveCount, uint8_t currentCard,
                                    BQT_CChiHuRight& chiHuRight, BQT_CChiHuRight& chiHuRight2, uint16_t seat,
                                    const uint8_t cardList[], uint8_t listCount);

    // Appends the declarable gangs (fours in the hand, or only card once per matching list entry when
    // restricted; then added gangs on laid-down pengs of card); kOpGang if this call appended anything.
    static uint8_t analyseGangCard(const uint8_t cardIndex[rules::kCardKindCount],
                                   const _tagWeaveItem weaveItem[], uint8_t weaveCount,
                                   _tagGangCardResult& gangCardResult, uint16_t seat, bool restrictToList,
                                   const uint8_t cardList[], uint8_t listCount, uint8_t card);

    static uint8_t estimatePengCard(const uint8_t cardIndex[rules::kCardKindCount], uint8_t currentCard);
    static uint8_t estimateGangCard(const uint8_t cardIndex[rules::kCardKindCount],
                                    const _tagWeaveItem weaveItem[], uint8_t weaveCount, uint8_t currentCard,
                                    uint16_t seat, bool flag);

    // 4 hu, 3 gang, 2 peng, 1 sequence, 0 nothing.
    static uint8_t getUserActionRank(uint8_t userAction);
    static uint8_t getChiHuActionRank(const BQT_CChiHuRight& chiHuRight);

    // No laid-down meld and every count 0, 2 or 4; the number of tiles is not checked.
    static bool isQiXiaoDui(const uint8_t cardIndex[rules::kCardKindCount], const _tagWeaveItem weaveItem[],
                            uint8_t weaveCount);
    // Same test; clears the seat's three four flags, and when the test passes records the seat's
    // seven-pairs flags.
    bool isQiXiaoDui(const uint8_t cardIndex[rules::kCardKindCount], const _tagWeaveItem weaveItem[],
                     uint8_t weaveCount, uint16_t seat);

    static bool isPengPeng(const _tagAnalyseItem& analyseItem);
    bool isQYS(const uint8_t cardIndex[rules::kCardKindCount], const _tagWeaveItem weaveItem[],
               uint8_t weaveCount, const _tagAnalyseItem& analyseItem, uint16_t seat);
    bool isBQQ(uint8_t firstWeave, const _tagAnalyseItem& analyseItem, uint8_t winCard, uint16_t seat) const;
    bool isMSG(uint8_t weaveCount, const _tagAnalyseItem& analyseItem, uint8_t winCard, uint16_t seat) const;
    bool isASG(const uint8_t cardIndex[rules::kCardKindCount], uint8_t winCard, uint16_t seat) const;
    static bool iSSZY(const uint8_t cardIndex[rules::kCardKindCount]);
    static bool isDaSY(const _tagAnalyseItem& analyseItem);
    static bool isXiaoSY(const _tagAnalyseItem& analyseItem);

    // The exclusion flag is false for every seat until its owner sets it here; nothing in the client
    // sets it, since the server rules on special hands.
    void setSeatExcluded(uint16_t seat, bool excluded);
    // Seats outside 0..3 record nothing and read as all false.
    const SeatFlags& getSeatFlags(uint16_t seat) const;

  protected:
    LocalGameLogic() = default;

  private:
    SeatFlags* seatFlags(uint16_t seat) { return seat < kSeatCount ? &seatFlags_[seat] : nullptr; }
    bool isExcluded(uint16_t seat) const { return seat < kSeatCount && seatFlags_[seat].excluded; }

    SeatFlags seatFlags_[kSeatCount];
};
