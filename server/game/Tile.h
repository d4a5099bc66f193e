#pragma once
// Tile values, chairs and the operation, win-kind and prompt-flag codes shared with the client.
// A tile is one byte: colour in the high nibble (0..2 suits, 3 honours), face in the low nibble.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "room/wire/RoomCommands.h"

namespace server::game {

using Tile = std::uint8_t;
using Chair = std::uint16_t;

inline constexpr Chair kNoChair = 0xFFFF;
inline constexpr int kChairs = 4;
inline constexpr int kTileKinds = 34;  // 27 suit faces and 7 honours
inline constexpr int kCopies = 4;

constexpr Chair nextChair(Chair c) {
    return static_cast<Chair>((c + 1) % kChairs);
}
constexpr bool isChair(Chair c) {
    return c < kChairs;
}

constexpr int colourOf(Tile t) {
    return t >> 4;
}
constexpr int faceOf(Tile t) {
    return t & 0x0F;
}
constexpr bool isHonour(Tile t) {
    return colourOf(t) == 3;
}

constexpr bool isValidTile(Tile t, bool honours) {
    const int colour = colourOf(t);
    const int face = faceOf(t);
    if (colour <= 2) return face >= 1 && face <= 9;
    return honours && colour == 3 && face >= 1 && face <= 7;
}

// Dense index 0..33 for counting; -1 for a value that is no tile.
constexpr int tileIndex(Tile t) {
    if (!isValidTile(t, true)) return -1;
    return colourOf(t) * 9 + faceOf(t) - 1;
}

constexpr Tile tileAt(int index) {
    return static_cast<Tile>(((index / 9) << 4) | (index % 9 + 1));
}

// Four of every tile of the set, sorted: 136 tiles with honours, 108 without.
std::vector<Tile> fullTileSet(bool honours);
inline constexpr int tileSetSize(bool honours) {
    return honours ? 136 : 108;
}

// Per-kind counts of a group of tiles.
using TileCounts = std::array<std::uint8_t, kTileKinds>;
TileCounts countTiles(std::span<const Tile> tiles);
int totalTiles(const TileCounts& counts);
// Sorted list of the counted tiles.
std::vector<Tile> listTiles(const TileCounts& counts);

// The game's codes under the engine's names; the values are the wire's (room/wire/RoomCommands.h),
// defined once for the client and the servers.

// Operation codes of claims and results.
namespace op {
inline constexpr std::uint16_t kPass = ::room::wire::WIK_NULL;
inline constexpr std::uint16_t kPeng = ::room::wire::WIK_PENG;
inline constexpr std::uint16_t kGang = ::room::wire::WIK_GANG;
inline constexpr std::uint16_t kCi = ::room::wire::WIK_CI;
inline constexpr std::uint16_t kWin = ::room::wire::WIK_HU;
}  // namespace op

// Win kinds written into the hand-end record.
namespace win {
inline constexpr std::uint32_t kSelfDraw = ::room::wire::CHK_ZI_MO;
inline constexpr std::uint32_t kPiCi = ::room::wire::CHK_PI_CI;
inline constexpr std::uint32_t kMingCiExposed = ::room::wire::CHK_MING_CI;    // exposed gang of a played tile, then the ci tile
inline constexpr std::uint32_t kAnCi = ::room::wire::CHK_AN_CI;               // concealed gang, then the ci tile
inline constexpr std::uint32_t kMingCiAdded = ::room::wire::CHK_MING_CI_ADDED;  // added gang onto a peng, then the ci tile
}  // namespace win

// Extra flags of a prompt, telling the client which ci win is on offer.
namespace extra {
inline constexpr std::uint32_t kPiCi = ::room::wire::EXTRA_PI_CI;
inline constexpr std::uint32_t kMingCi = ::room::wire::EXTRA_MING_CI;
inline constexpr std::uint32_t kAnCi = ::room::wire::EXTRA_AN_CI;
}  // namespace extra

}  // namespace server::game
