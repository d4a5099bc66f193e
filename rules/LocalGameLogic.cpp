/*
 * Splits a mahjong hand, held as one count per tile index, into melds plus a pair, and answers
 * win, claim and special-hand questions. Tile values reach the counts through the index
 * conversions. analyseShape then checks the size, lists candidate melds and lets Search combine
 * them on a scratch copy; analyseCard turns the hits into items, while analyseChiHuCard stops at
 * the first. The special-hand tests read such an item or the raw counts. The object's only state
 * is the per-seat flags.
 */
#include "rules/LocalGameLogic.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace rules;

namespace {

// Packs the real tiles at the front: 2 x 4 x 9 = 72 tiles of colours 1 and 2 in slots 0..71, then
// 3 x 4 = 12 honours in slots 72..83.
constexpr std::array<uint8_t, kDeckSlots> makeDeckTemplate() {
    std::array<uint8_t, kDeckSlots> deck{};
    size_t n = 0;
    for (uint8_t colour : {0x10, 0x20})
        for (int round = 0; round < 4; ++round)
            for (uint8_t face = 1; face <= 9; ++face) deck[n++] = colour | face;
    for (uint8_t honour = kHonourFirst; honour <= kHonourLast; ++honour)
        for (int copy = 0; copy < 4; ++copy) deck[n++] = honour;
    return deck;  // the remaining slots stay 0
}
constexpr std::array<uint8_t, kDeckSlots> kDeckTemplate = makeDeckTemplate();
static_assert(kDeckTemplate[kDeckTiles - 1] == kHonourLast && kDeckTemplate[kDeckTiles] == 0);

// One meld that could be cut from the hand. A peng repeats its index three times, so taking and
// returning tiles needs no case for the kind.
struct Candidate {
    uint8_t kind;
    uint8_t centre;
    uint8_t index[3];
};

struct CandidateTable {
    Candidate items[kMaxCandidates];
    uint8_t count = 0;

    void add(uint8_t kind, uint8_t i) {
        if (count == kMaxCandidates) return;  // unreachable with counts of at most 4
        Candidate& c = items[count++];
        c.kind = kind;
        c.centre = LocalGameLogic::switchToCardData(i);
        c.index[0] = i;
        c.index[1] = kind == kOpPeng ? i : static_cast<uint8_t>(i + 1);
        c.index[2] = kind == kOpPeng ? i : static_cast<uint8_t>(i + 2);
    }
};

// Tile indexes where a sequence may start: faces 1..7 of colours 1 and 2.
constexpr uint64_t kSequenceStarts = (uint64_t{0x7F} << 9) | (uint64_t{0x7F} << 18);
// Indexes that can form a meld at all: everything but colour 0.
constexpr uint64_t kMeldIndexes = ((uint64_t{1} << kCardKindCount) - 1) & ~uint64_t{0x1FF};

// Candidate melds in index order: a peng per triple outside colour 0, then one sequence per level
// of multiplicity in colours 1 and 2, so a run held twice gives two identical candidates. `held` has
// bit i set when index i is held; walking its bits keeps the loop free of unpredictable branches.
void buildCandidates(const uint8_t counts[kCardKindCount], uint64_t held, CandidateTable& table) {
    // m & (m - 1) clears the lowest set bit, so indexes come out ascending, the order the cut in
    // Search::walk depends on. The loop test keeps zero away from __builtin_ctzll, which is
    // undefined for it.
    for (uint64_t m = held & kMeldIndexes; m != 0; m &= m - 1) {
        auto i = static_cast<uint8_t>(__builtin_ctzll(m));
        uint8_t n = counts[i];
        if (n >= 3) table.add(kOpPeng, i);
        // The start mask also bounds the reads: the highest start is index 24, so i + 2 ends at
        // 26, and no run crosses into another colour.
        if ((kSequenceStarts >> i) & 1) {
            uint8_t runs = std::min({n, counts[i + 1], counts[i + 2]});
            for (uint8_t j = 0; j < runs; ++j) table.add(kOpChiLeft, i);
        }
    }
}

// Takes three tiles or leaves work as it was. For a peng on a count of 2, two are taken, the third
// test finds 0, and both go back.
bool takeCandidate(uint8_t work[kCardKindCount], const Candidate& c) {
    for (int k = 0; k < 3; ++k) {
        if (work[c.index[k]] == 0) {
            while (k-- > 0) ++work[c.index[k]];
            return false;
        }
        --work[c.index[k]];
    }
    return true;
}

void putCandidate(uint8_t work[kCardKindCount], const Candidate& c) {
    for (uint8_t i : c.index) ++work[i];
}

// Expects counts that add up to two tiles, as both callers' size arithmetic ensures; a count of 2
// is then the pair, and two single tiles give -1.
int firstPairIndex(const uint8_t counts[kCardKindCount]) {
    for (int i = 0; i < kCardKindCount; ++i)
        if (counts[i] == 2) return i;
    return -1;
}

// Walks the combinations of `missing` candidates in lexicographic order of their positions and calls
// visit(chosen, eyeIndex) for each one whose tiles are all held and which leaves a pair. Branches are
// cut only where no combination in them can succeed, so the results and their order are those of
// trying every combination. visit returns false to stop; the walk then answers false.
struct Search {
    const CandidateTable& table;
    uint8_t missing;
    uint8_t work[kCardKindCount];
    uint8_t chosen[kMaxWeave];

    template <class Visit>
    bool walk(uint8_t depth, uint8_t start, Visit& visit) {
        if (depth == missing) {
            int eye = firstPairIndex(work);
            return eye < 0 || visit(chosen, eye);
        }
        // Leaves enough candidates for the melds still to pick: with 5 candidates and 3 missing,
        // depth 0 stops at position 2 and depth 1 at 3. analyseShape first turns away tables
        // smaller than missing, which would make this wrap.
        uint8_t last = table.count - (missing - depth);
        // Both carry over between candidates, which works only because work is back in its entry
        // state after each iteration.
        uint8_t scanned = 0, below = 0;
        for (uint8_t p = start; p <= last; ++p) {
            const Candidate& c = table.items[p];
            // Candidates are ordered by their lowest index, so no candidate from here on takes a tile
            // below c's: those tiles can only end up as the pair. Once they cannot, nothing further can.
            for (; scanned < c.index[0]; ++scanned) {
                uint8_t n = work[scanned];
                if (n == 0) continue;
                below += n;
                // One, three or four left-over tiles cannot be the pair, and two separate twos
                // make below 4. The answer is true because only this branch is exhausted; the
                // caller may still succeed with its next candidate.
                if (n != 2 || below > 2) return true;
            }
            if (!takeCandidate(work, c)) continue;
            chosen[depth] = p;
            // Starting at p + 1 uses a position once at most, so a run held twice is taken through
            // its two separate entries.
            bool goOn = walk(depth + 1, p + 1, visit);
            putCandidate(work, c);
            if (!goOn) return false;
        }
        return true;
    }
};

// WrongSize and NoPair make analyseCard answer false even when its list already holds items.
// Searched means the size fitted, not that a decomposition was found.
enum class Shape { WrongSize, NoPair, Searched };

// The hand must hold 3 x missing + 2 tiles with missing + weaveCount = 4. visit(chosen, table, eye)
// is called per decomposition, in the order the results are listed.
template <class Visit>
Shape analyseShape(const uint8_t counts[kCardKindCount], uint8_t weaveCount, Visit&& visit) {
    uint8_t sum = 0;
    uint64_t held = 0;
    for (int i = 0; i < kCardKindCount; ++i) {
        sum += counts[i];
        held |= uint64_t{counts[i] != 0} << i;
    }
    uint8_t rest = sum - 2;  // wraps for fewer than two tiles
    // 14 tiles give rest 12 and missing 4; 11 give 9 and 3, which needs one laid-down meld. Hands
    // of 0 or 1 tiles wrap to 254 or 255 and fail the bound.
    if (rest > 12 || rest % 3 != 0) return Shape::WrongSize;
    uint8_t missing = rest / 3;
    if (missing + weaveCount != kMaxWeave) return Shape::WrongSize;

    CandidateTable table;
    if (missing == 0) {
        int eye = firstPairIndex(counts);
        if (eye < 0) return Shape::NoPair;
        // With four melds down nothing is chosen, so the visitor gets a null list it must not
        // read; the append loop in analyseCard runs zero times then.
        visit(nullptr, table, eye);
        return Shape::Searched;
    }
    buildCandidates(counts, held, table);
    if (table.count < missing) return Shape::Searched;

    Search search{table, missing, {}, {}};
    std::memcpy(search.work, counts, kCardKindCount);
    auto atLeaf = [&](const uint8_t* chosen, int eye) { return visit(chosen, table, eye); };
    search.walk(0, 0, atLeaf);
    return Shape::Searched;
}

}  // namespace

bool LocalGameLogic::init() {
    return true;
}

// Colours 0..2 have nine faces but colour 3 has fifteen, hence the second formula: 9 gives 0x11,
// 26 gives 0x29, 27 gives 0x31, 31 gives 0x35.
uint8_t LocalGameLogic::switchToCardData(uint8_t cardIndex) {
    if (cardIndex <= 26) return static_cast<uint8_t>(((cardIndex / 9) << 4) | (cardIndex % 9 + 1));
    return static_cast<uint8_t>(0x30 | (cardIndex - 26));
}

// One formula is enough here because colour 3 comes last: 0x35 gives 3 x 9 + 5 - 1 = 31. Check
// isValidCard before using the result as a subscript.
uint8_t LocalGameLogic::switchToCardIndex(uint8_t cardData) {
    uint8_t colour = (cardData & kColourMask) >> 4;
    uint8_t face = cardData & kFaceMask;
    return static_cast<uint8_t>(colour * 9 + face - 1);
}

uint8_t LocalGameLogic::switchToCardData(const uint8_t cardIndex[kCardKindCount], uint8_t cardData[],
                                         uint8_t maxCount) {
    uint8_t written = 0;
    for (uint8_t i = 0; i < kCardKindCount; ++i) {
        for (uint8_t k = 0; k < cardIndex[i]; ++k) {
            if (written == maxCount) return written;
            cardData[written++] = switchToCardData(i);
        }
    }
    return written;
}

// The result is the input length, not the number counted: five values with one 0 among them return
// 5 while the counts add up to 4.
uint8_t LocalGameLogic::switchToCardIndex(const uint8_t cardData[], uint8_t cardCount,
                                          uint8_t cardIndex[kCardKindCount]) {
    std::memset(cardIndex, 0, kCardKindCount);
    for (uint8_t i = 0; i < cardCount; ++i) {
        if (isValidCard(cardData[i])) ++cardIndex[switchToCardIndex(cardData[i])];
    }
    return cardCount;
}

bool LocalGameLogic::isValidCard(uint8_t cardData) {
    uint8_t colour = (cardData & kColourMask) >> 4;
    uint8_t face = cardData & kFaceMask;
    if (colour <= 2) return face >= 1 && face <= 9;
    return colour == 3 && face >= 1;
}

bool LocalGameLogic::removeCard(uint8_t cardIndex[kCardKindCount], uint8_t removeCard) {
    if (!isValidCard(removeCard)) return false;
    uint8_t& n = cardIndex[switchToCardIndex(removeCard)];
    if (n == 0) return false;
    --n;
    return true;
}

// Repeated tiles need no special case: asking for two of a tile held once fails on the second and
// returns the first.
bool LocalGameLogic::removeCard(uint8_t cardIndex[kCardKindCount], const uint8_t removeCards[],
                                uint8_t removeCount) {
    for (uint8_t i = 0; i < removeCount; ++i) {
        if (removeCard(cardIndex, removeCards[i])) continue;
        // Put back what this call took, so a failed removal changes nothing.
        while (i-- > 0) ++cardIndex[switchToCardIndex(removeCards[i])];
        return false;
    }
    return true;
}

// Each draw takes slot r of the n - i still open and moves the last open slot into the gap, so no
// slot is dealt twice. Only the first n template slots take part: 84 deals just the real tiles,
// 136 mixes in 52 zeros.
void LocalGameLogic::randCardData(uint8_t cardData[], uint8_t maxCount) {
    uint8_t n = maxCount < kDeckSlots ? maxCount : kDeckSlots;
    std::array<uint8_t, kDeckSlots> table = kDeckTemplate;
    for (uint8_t i = 0; i < n; ++i) {
        unsigned r = GetRandom(n - i);
        cardData[i] = table[r];
        table[r] = table[n - 1 - i];
    }
}

bool LocalGameLogic::analyseCard(const uint8_t cardIndex[kCardKindCount], const _tagWeaveItem weaveItem[],
                                 uint8_t weaveCount, AnalyseItemArray& analyseItemArray) {
    _tagAnalyseItem base{};
    // Keeps a count above 4 from running past the item's arrays; analyseShape then answers
    // WrongSize for it.
    if (weaveCount <= kMaxWeave) {
        for (uint8_t j = 0; j < weaveCount; ++j) {
            base.cbWeaveKind[j] = weaveItem[j].cbWeaveKind;
            base.cbCenterCard[j] = weaveItem[j].cbCenterCard;
        }
    }
    auto append = [&](const uint8_t* chosen, const CandidateTable& table, int eye) {
        _tagAnalyseItem item = base;
        item.cbCardEye = switchToCardData(static_cast<uint8_t>(eye));
        // Found melds go behind the laid-down ones: with one meld down, chosen[0..2] fill slots
        // 1..3.
        for (uint8_t k = 0; weaveCount + k < kMaxWeave; ++k) {
            const Candidate& c = table.items[chosen[k]];
            item.cbWeaveKind[weaveCount + k] = c.kind;
            item.cbCenterCard[weaveCount + k] = c.centre;
        }
        analyseItemArray.push_back(
            AnalyseItemArray::value_type::adopt(BQT_AnalyseItemClass::createWithNoAutoRelease(&item)));
        return true;
    };
    Shape shape = analyseShape(cardIndex, weaveCount, append);
    return shape == Shape::Searched && !analyseItemArray.empty();
}

bool LocalGameLogic::analyseCard(const uint8_t cardIndex[kCardKindCount], const _tagWeaveItem weaveItem[],
                                 uint8_t weaveCount, AnalyseItemArray& analyseItemArray, uint16_t /*seat*/) {
    return analyseCard(cardIndex, weaveItem, weaveCount, analyseItemArray);
}

// Adds the tile to a private copy and tries seven pairs first, since such a hand need not split
// into melds. Laid-down melds matter only by their number. The right set is emptied even for an
// invalid tile.
uint8_t LocalGameLogic::analyseChiHuCard(const uint8_t cardIndex[kCardKindCount],
                                         const _tagWeaveItem weaveItem[], uint8_t weaveCount,
                                         uint8_t currentCard, BQT_CChiHuRight& chiHuRight) {
    chiHuRight.setEmpty();
    if (currentCard == 0 || !isValidCard(currentCard)) return kOpNone;

    uint8_t hand[kCardKindCount];
    std::memcpy(hand, cardIndex, kCardKindCount);
    ++hand[switchToCardIndex(currentCard)];

    if (isQiXiaoDui(hand, weaveItem, weaveCount)) return kOpHu;
    // Same search as analyseCard, but it stops at the first decomposition and builds no items.
    bool found = false;
    analyseShape(hand, weaveCount, [&](const uint8_t*, const CandidateTable&, int) {
        found = true;
        return false;
    });
    return found ? kOpHu : kOpNone;
}

uint8_t LocalGameLogic::analyseChiHuCard(const uint8_t* /*cardIndex*/, const _tagWeaveItem* /*weaveItem*/,
                                         uint8_t /*weaveCount*/, uint8_t /*currentCard*/,
                                         BQT_CChiHuRight& /*chiHuRight*/, BQT_CChiHuRight& /*chiHuRight2*/,
                                         uint16_t /*seat*/, const uint8_t* /*cardList*/,
                                         uint8_t /*listCount*/) {
    return kOpNone;
}

// The restriction narrows only the first pass, over fours in the hand; the second pairs a
// laid-down peng of card with its fourth tile. Results go in at cbCardCount, so the caller must
// have set it. A tile dropped at capacity does not count towards the answer.
uint8_t LocalGameLogic::analyseGangCard(const uint8_t cardIndex[kCardKindCount],
                                        const _tagWeaveItem weaveItem[], uint8_t weaveCount,
                                        _tagGangCardResult& gangCardResult, uint16_t /*seat*/,
                                        bool restrictToList, const uint8_t cardList[], uint8_t listCount,
                                        uint8_t card) {
    bool appended = false;
    auto append = [&](uint8_t tile) {
        if (gangCardResult.cbCardCount >= kGangResultCapacity) return;
        gangCardResult.cbCardData[gangCardResult.cbCardCount++] = tile;
        appended = true;
    };

    // 0xFF matches no index below 42, and the second loop tests for it before using it as a
    // subscript.
    uint8_t cardIdx = isValidCard(card) ? switchToCardIndex(card) : 0xFF;
    for (uint8_t i = 0; i < kCardKindCount; ++i) {
        if (cardIndex[i] != 4) continue;
        if (!restrictToList) {
            append(switchToCardData(i));
        } else if (i == cardIdx) {
            for (uint8_t k = 0; k < listCount; ++k)
                if (cardList[k] == card) append(card);
        }
    }

    for (uint8_t j = 0; j < weaveCount; ++j) {
        const _tagWeaveItem& w = weaveItem[j];
        if (w.cbWeaveKind != kOpPeng || w.cbCenterCard != card || cardIdx == 0xFF) continue;
        if (cardIndex[cardIdx] == 1) append(w.cbCenterCard);
    }
    return appended ? kOpGang : kOpNone;
}

uint8_t LocalGameLogic::estimatePengCard(const uint8_t cardIndex[kCardKindCount], uint8_t currentCard) {
    if (!isValidCard(currentCard)) return kOpNone;
    // Two held tiles and the offered one make the triple; three held also qualify, alongside a
    // gang.
    return cardIndex[switchToCardIndex(currentCard)] >= 2 ? kOpPeng : kOpNone;
}

uint8_t LocalGameLogic::estimateGangCard(const uint8_t cardIndex[kCardKindCount],
                                         const _tagWeaveItem* /*weaveItem*/, uint8_t /*weaveCount*/,
                                         uint8_t currentCard, uint16_t /*seat*/, bool /*flag*/) {
    if (!isValidCard(currentCard)) return kOpNone;
    // Exactly three, so that the offered tile is the fourth; four already in the hand are
    // analyseGangCard's case.
    return cardIndex[switchToCardIndex(currentCard)] == 3 ? kOpGang : kOpNone;
}

// Tests the strongest claim first, so a mask with several bits gets its highest rank: kOpPeng |
// kOpHu gives 4.
uint8_t LocalGameLogic::getUserActionRank(uint8_t userAction) {
    if (userAction & kOpHu) return 4;
    if (userAction & kOpGang) return 3;
    if (userAction & kOpPeng) return 2;
    if (userAction & kOpChiMask) return 1;
    return 0;
}

uint8_t LocalGameLogic::getChiHuActionRank(const BQT_CChiHuRight& /*chiHuRight*/) {
    return 1;
}

// A count of 4 passes as two pairs, and an empty hand passes too, so the caller must supply a full
// hand.
bool LocalGameLogic::isQiXiaoDui(const uint8_t cardIndex[kCardKindCount], const _tagWeaveItem* /*weaveItem*/,
                                 uint8_t weaveCount) {
    if (weaveCount != 0) return false;
    for (int i = 0; i < kCardKindCount; ++i) {
        uint8_t n = cardIndex[i];
        if (n != 0 && n != 2 && n != 4) return false;
    }
    return true;
}

bool LocalGameLogic::isQiXiaoDui(const uint8_t cardIndex[kCardKindCount], const _tagWeaveItem weaveItem[],
                                 uint8_t weaveCount, uint16_t seat) {
    SeatFlags* flags = seatFlags(seat);
    // Cleared before the test, so a failing call leaves these three false; the seat's other flags
    // are not reset here.
    if (flags) flags->qiXiaoDuiFour = flags->qiXiaoDuiTwoFours = flags->qiXiaoDuiThreeFours = false;
    if (!isQiXiaoDui(cardIndex, weaveItem, weaveCount)) return false;
    if (!flags) return true;

    int fours = 0;
    bool oneColour = true;
    int colour = -1;
    for (uint8_t i = 0; i < kCardKindCount; ++i) {
        if (cardIndex[i] == 0) continue;
        if (cardIndex[i] == 4) ++fours;
        int c = switchToCardData(i) >> 4;
        if (colour < 0) colour = c;
        if (c != colour) oneColour = false;
    }
    flags->qiXiaoDui = true;
    // These nest: counts of 4, 4, 2, 2, 2 give fours = 2, which sets the first two and not the
    // third.
    flags->qiXiaoDuiFour = fours >= 1;
    flags->qiXiaoDuiTwoFours = fours >= 2;
    flags->qiXiaoDuiThreeFours = fours >= 3;
    if (cardIndex[31] != 0 && cardIndex[32] != 0 && cardIndex[33] != 0) flags->qiXiaoDuiThreeHonours = true;
    if (oneColour) flags->qiXiaoDuiOneColour = true;
    return true;
}

bool LocalGameLogic::isPengPeng(const _tagAnalyseItem& analyseItem) {
    for (uint8_t kind : analyseItem.cbWeaveKind)
        if (kind & kOpChiMask) return false;
    return true;
}

// One centre can stand for its meld because sequences stay within their colour, so four centres
// and the pair cover the hand. Honours share colour 3 and match among themselves. Flags are
// written only after a match.
bool LocalGameLogic::isQYS(const uint8_t cardIndex[kCardKindCount], const _tagWeaveItem weaveItem[],
                           uint8_t weaveCount, const _tagAnalyseItem& analyseItem, uint16_t seat) {
    uint8_t colour = analyseItem.cbCenterCard[0] & kColourMask;
    for (uint8_t centre : analyseItem.cbCenterCard)
        if ((centre & kColourMask) != colour) return false;
    if ((analyseItem.cbCardEye & kColourMask) != colour) return false;

    SeatFlags* flags = seatFlags(seat);
    if (!flags) return true;
    for (uint8_t j = 0; j < weaveCount; ++j) {
        uint8_t centre = weaveItem[j].cbCenterCard;
        if (weaveItem[j].cbWeaveKind == kOpPeng && isValidCard(centre) &&
            cardIndex[switchToCardIndex(centre)] >= 1)
            flags->qysPengExtendable = true;
    }
    for (int i = 0; i < kCardKindCount; ++i)
        if (cardIndex[i] == 4) flags->qysFour = true;
    return true;
}

// Looks for a sequence with the winning five in the middle: 0x15 needs centre 0x14, the run 4-5-6,
// as the centre is the lowest tile. Passing the laid-down count as firstWeave skips those melds,
// which an item lists first.
bool LocalGameLogic::isBQQ(uint8_t firstWeave, const _tagAnalyseItem& analyseItem, uint8_t winCard,
                           uint16_t seat) const {
    if (isExcluded(seat)) return false;
    if ((winCard & kFaceMask) != 5) return false;
    for (uint8_t k = firstWeave; k < kMaxWeave; ++k) {
        if ((analyseItem.cbWeaveKind[k] & kOpChiLeft) &&
            static_cast<uint8_t>(analyseItem.cbCenterCard[k] + 1) == winCard)
            return true;
    }
    return false;
}

// Laid-down melds fill an item's first slots, so weaveCount limits the search to them; the second
// bound keeps a larger count inside the arrays.
bool LocalGameLogic::isMSG(uint8_t weaveCount, const _tagAnalyseItem& analyseItem, uint8_t winCard,
                           uint16_t seat) const {
    if (isExcluded(seat)) return false;
    for (uint8_t k = 0; k < weaveCount && k < kMaxWeave; ++k) {
        if (analyseItem.cbWeaveKind[k] == kOpPeng && analyseItem.cbCenterCard[k] == winCard) return true;
    }
    return false;
}

bool LocalGameLogic::isASG(const uint8_t cardIndex[kCardKindCount], uint8_t winCard, uint16_t seat) const {
    if (isExcluded(seat) || !isValidCard(winCard)) return false;
    return cardIndex[switchToCardIndex(winCard)] == 4;
}

bool LocalGameLogic::iSSZY(const uint8_t cardIndex[kCardKindCount]) {
    int sum = 0;
    for (int i = 0; i < kCardKindCount; ++i) sum += cardIndex[i];
    return sum == 2;
}

namespace {
// Counts laid-down and found melds alike. The deck has four copies of each honour, so none can
// form two melds: a result of 3 means all three honours, and 2 leaves one for the pair that
// isXiaoSY asks for.
int honourMelds(const _tagAnalyseItem& item) {
    int n = 0;
    for (int k = 0; k < kMaxWeave; ++k) {
        uint8_t kind = item.cbWeaveKind[k];
        uint8_t centre = item.cbCenterCard[k];
        if ((kind == kOpPeng || kind == kOpGang) && centre >= kHonourFirst && centre <= kHonourLast) ++n;
    }
    return n;
}
}  // namespace

bool LocalGameLogic::isDaSY(const _tagAnalyseItem& analyseItem) {
    return honourMelds(analyseItem) == 3;
}

bool LocalGameLogic::isXiaoSY(const _tagAnalyseItem& analyseItem) {
    uint8_t eye = analyseItem.cbCardEye;
    return eye >= kHonourFirst && eye <= kHonourLast && honourMelds(analyseItem) == 2;
}

void LocalGameLogic::setSeatExcluded(uint16_t seat, bool excluded) {
    if (SeatFlags* flags = seatFlags(seat)) flags->excluded = excluded;
}

// The static record gives outside seats a reference that stays valid. For a real seat the
// reference shows later changes and lives only as long as the object.
const LocalGameLogic::SeatFlags& LocalGameLogic::getSeatFlags(uint16_t seat) const {
    static const SeatFlags kNone{};
    return seat < kSeatCount ? seatFlags_[seat] : kNone;
}
