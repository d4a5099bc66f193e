#pragma once
// Tile codes, operation codes and the plain records shared by the hand analysis and the table layers.
//
// A tile value is one byte: colour in the high nibble (0..3), face in the low nibble, 0 = no tile.
// A count array holds kCardKindCount bytes, the number of tiles of each tile index a hand holds.

#include <cstdint>

#include "room/wire/RoomCommands.h"

namespace rules {

inline constexpr uint8_t kCardKindCount = 42;  // tile indexes 0..41, the size of a count array
inline constexpr uint8_t kMaxWeave = 4;        // melds in a finished hand
inline constexpr uint8_t kMaxHandCount = 14;   // tiles a hand holds at most
inline constexpr uint8_t kDeckSlots = 136;     // slots of the shuffle's deck template
inline constexpr uint8_t kDeckTiles = 84;      // real tiles in the template (colours 1, 2 and three honours)
inline constexpr uint8_t kMaxCandidates = 12;  // candidate melds a hand of 14 tiles can yield
inline constexpr uint8_t kGangResultCapacity = 16;

inline constexpr uint8_t kColourMask = 0xF0;
inline constexpr uint8_t kFaceMask = 0x0F;

// Operation codes, the wire's values (room/wire/RoomCommands.h) in the analysis' byte. The
// analysis only builds kOpChiLeft sequences (centre tile = lowest tile).
inline constexpr uint8_t kOpNone = room::wire::WIK_NULL;
inline constexpr uint8_t kOpChiLeft = room::wire::WIK_LEFT;
inline constexpr uint8_t kOpChiCenter = room::wire::WIK_CENTER;
inline constexpr uint8_t kOpChiRight = room::wire::WIK_RIGHT;
inline constexpr uint8_t kOpChiMask = kOpChiLeft | kOpChiCenter | kOpChiRight;
inline constexpr uint8_t kOpPeng = room::wire::WIK_PENG;
inline constexpr uint8_t kOpGang = room::wire::WIK_GANG;
inline constexpr uint8_t kOpCi = room::wire::WIK_CI;
inline constexpr uint8_t kOpHu = room::wire::WIK_HU;
static_assert(room::wire::WIK_HU <= 0xFF, "operation codes fit the analysis' byte");

// The three honour tiles of the deck template and of the honour-meld hands.
inline constexpr uint8_t kHonourFirst = 0x35;
inline constexpr uint8_t kHonourLast = 0x37;

}  // namespace rules

// A meld already laid down. The analysis reads only the kind and the centre tile.
struct _tagWeaveItem {
    uint8_t cbWeaveKind;    // operation code, kOpPeng or kOpGang at the table
    uint8_t cbCenterCard;   // tile value
    uint8_t cbPublicCard;   // exposed (1) or concealed (0) gang
    uint16_t wProvideUser;  // chair that gave the tile, 0xFFFF for none
    uint8_t cbCardData[4];  // three tiles for a peng, four for a gang
};

// One decomposition of a winning hand: laid-down melds first, then the melds found in the hand.
struct _tagAnalyseItem {
    uint8_t cbCardEye;         // tile value of the pair
    uint8_t bMagicEye;         // always written 0 by the analysis
    uint8_t cbWeaveKind[4];    // operation codes
    uint8_t cbCenterCard[4];   // tile values, parallel to cbWeaveKind
    uint8_t cbCardData[4][3];  // left 0 by the analysis
};

// Tiles that may be declared gang. The search appends and never clears; appends beyond the capacity
// are dropped.
struct _tagGangCardResult {
    uint8_t cbCardCount;
    uint8_t cbCardData[rules::kGangResultCapacity];
};
