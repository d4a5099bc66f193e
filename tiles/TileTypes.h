#pragma once
// Screen directions and tile kinds shared by the tile sprites, the hand controls and the slot table.

// Screen direction of a seat; the slot file names them south, east, north and west.
enum E_UserDirection : int {
    USER_DIRECTION_NONE = 0,
    USER_DIRECTION_SOUTH = 1,  // the local player, bottom
    USER_DIRECTION_EAST = 2,   // right
    USER_DIRECTION_NORTH = 3,  // opposite
    USER_DIRECTION_WEST = 4,   // left
};

// What a tile is used for. Kinds 1, 3 and 6 borrow the rows of kinds 2, 2 and 4.
enum E_CardType : int {
    CARD_TYPE_HAND = 0,
    CARD_TYPE_PENG = 1,
    CARD_TYPE_GANG = 2,
    CARD_TYPE_ANGANG = 3,  // face down tile of a concealed gang
    CARD_TYPE_TABLE = 4,   // a hand laid open
    CARD_TYPE_DISCARD = 5,
    CARD_TYPE_KOU = 6,
    CARD_TYPE_CHUPAI = 7,  // the enlarged tile being played
    CARD_TYPE_TINGHU = 8,
    CARD_TYPE_ENDCARD = 9,
};

inline bool isSeatDirection(int direction) {
    return direction >= USER_DIRECTION_SOUTH && direction <= USER_DIRECTION_WEST;
}

// Hand slot of a freshly drawn tile, set apart from the sorted hand.
inline constexpr int kDrawnSlot = 13;
inline constexpr int kMaxHandTiles = 14;
inline constexpr int kMaxMelds = 4;
inline constexpr int kMaxDiscards = 55;
