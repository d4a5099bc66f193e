#pragma once
// Readers of the two texts of a recorded round: the hand text (four starting hands) and the
// play record (the orders in play). Both are read strictly by position; anything that does not
// fit the format (a text of the wrong length, a truncated order, an unknown letter, a chair that
// is no seat, a value that is no tile) refuses the whole text with the reason, so that a
// damaged record never reaches the table half-read. Standard library only (the fuzz target
// links it alone).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replaytext {

inline constexpr size_t kHandTiles = 13;
inline constexpr size_t kGroupLength = 2 + kHandTiles * 3;  // chair, separator, 13 x (hex hex sep)
inline constexpr size_t kHandTextLength = 4 * kGroupLength;
inline constexpr size_t kOrderLength = 6;  // chair, separator, letter, hex hex, separator

struct StartingHand {
    int chair = 0;
    std::array<uint8_t, kHandTiles> tiles{};
};

struct Order {
    int chair = 0;
    char letter = 0;
    int kind = 0;      // Replay_Operation
    uint8_t tile = 0;  // 0 for the letters without a tile
};

struct HandText {
    bool ok = false;
    std::string error;
    std::array<StartingHand, 4> hands{};  // in the order of the text
};

struct PlayRecord {
    bool ok = false;
    std::string error;
    std::vector<Order> orders;
    int firstMover = 0;  // the chair of the first order (0 when there is none)
    int gangCount = 0;   // "D", "X" and "A" orders
};

// A tile the game deals: faces 1-9 of colours 0-2, faces 1-7 of colour 3.
bool isTile(uint8_t value);
// The order kind of a letter, or -1 for a letter that is no order.
int kindOfLetter(char letter);
// Whether orders of this kind carry a tile.
bool kindHasTile(int kind);

HandText readHandText(std::string_view text);
PlayRecord readPlayRecord(std::string_view text);

}  // namespace replaytext
