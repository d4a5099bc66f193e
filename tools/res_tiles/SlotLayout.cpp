#include "tools/res_tiles/SlotLayout.h"

#include <sstream>

namespace {

// --- Measurements (design units, origin bottom-left; positions are tile centres) ---

// Local player: standing hand along the bottom, melds to its left.
constexpr int kSouthLeft = 150;  // room for the seat panel in the bottom-left corner
constexpr int kHandW = 70, kHandY = 60, kDrawnGap = 20;
constexpr int kMeldW = 52, kMeldY = 48, kMeldGap = 14, kMeldToHand = 20, kSouthGangLift = 18;

// Discards: flat tiles 34 x 48 (bottom, top) and 48 x 34 (sides), rows of 11, five rows, laid as a
// pinwheel so that the four blocks never overlap and the centre stays free.
constexpr int kFlatW = 34, kFlatH = 48, kFlatRowStep = 40;  // rows overlap by the tile's edge
constexpr int kSideW = 48, kSideH = 34, kSideStep = 27;
constexpr int kPerRow = 11, kRows = 5;
constexpr int kLongH = kPerRow * kFlatW;                      // 374
constexpr int kShortV = (kRows - 1) * kFlatRowStep + kFlatH;  // 208
constexpr int kLongV = (kPerRow - 1) * kSideStep + kSideH;    // 304
constexpr int kShortH = kRows * kSideW;                       // 240
constexpr int kPinLeft = 640 - (kLongH + kShortH) / 2;        // 333
constexpr int kPinBottom = 136;                               // above the raised hand

// Opposite seat: a row along the top, melds at the screen's right.
constexpr int kNorthY = 684, kNorthRight = 1060, kNorthStep = 35, kNorthMeldPitch = 3 * kFlatW + 12;
constexpr int kNorthGangLift = 10;

// Side seats: columns; hands are standing backs 30 x 44, overlapping by 17. The right column
// stays clear of the operation prompt's last button (it ends at x 1085).
constexpr int kEastX = 1125, kWestX = 190, kColumnBottom = 150, kColumnTop = 700;
constexpr int kSideHandH = 44, kSideHandStep = 27, kSideMeldPitch = 100, kSideMeldToHand = 16;
constexpr int kSideGangLift = 10;
constexpr int kColumnDrawnGap = 12;

// Enlarged played tile, in front of each seat.
constexpr int kChupai[4][2] = {{640, 250}, {1000, 400}, {640, 540}, {280, 400}};

// Layer z-orders: discards below the pointer (80), melds, hands, the enlarged tile, all below the
// operation prompt (99).
constexpr int kZDiscard = 10, kZMeld = 66, kZHand = 82, kZChupai = 97;

const char* kWords[4] = {"south", "east", "north", "west"};

int regular(int group) {
    return 13 - 3 * group;
}  // hand tiles before the drawn slot

SlotRow row(int d, const char* kind, int group, int slot, const std::string& picture, int x, int y, int z,
            const std::string& face = "", int fx = 0, int fy = 0) {
    return SlotRow{kWords[d - 1], kind, group, slot, picture, x, y, z, face, fx, fy};
}

// --- South ---
int southHandStart(int g) {
    return kSouthLeft + (g ? g * (3 * kMeldW + kMeldGap) - kMeldGap + kMeldToHand : 0);
}
int southHandX(int g, int s) {
    const int start = southHandStart(g);
    if (s < 13) return start + kHandW * s + kHandW / 2;
    return start + kHandW * regular(g) + kDrawnGap + kHandW / 2;
}

// --- North (slots run right to left) ---
int northHandRight(int g) {
    return kNorthRight - (g ? g * kNorthMeldPitch + 4 : 0);
}
int northHandX(int g, int s) {
    const int right = northHandRight(g);
    if (s < 13) return right - kNorthStep * s - kFlatW / 2;
    const int lastLeft = right - kNorthStep * (regular(g) - 1) - kFlatW;
    return lastLeft - kColumnDrawnGap - kFlatW / 2;
}

// --- East (slots run bottom to top) and west (top to bottom); `h` is the tile's height ---
int eastHandY(int g, int s, int h) {
    const int start = kColumnBottom + (g ? g * kSideMeldPitch + 4 : 0);
    if (s < 13) return start + kSideHandStep * s + h / 2;
    const int lastTop = start + kSideHandStep * (regular(g) - 1) + h;
    return lastTop + kColumnDrawnGap + h / 2;
}
int westHandY(int g, int s, int h) {
    const int start = kColumnTop - (g ? g * kSideMeldPitch + 4 : 0);
    if (s < 13) return start - kSideHandStep * s - h / 2;
    const int lastBottom = start - kSideHandStep * (regular(g) - 1) - h;
    return lastBottom - kColumnDrawnGap - h / 2;
}

void handRows(std::vector<SlotRow>& out) {
    for (int g = 0; g <= 4; ++g)
        for (int s = 0; s <= 13; ++s) {
            out.push_back(row(1, "hand", g, s, "south_hand_board_0.png", southHandX(g, s), kHandY, kZHand + s,
                              "south_hand_tile_11.png", 35, 44));
            out.push_back(row(2, "hand", g, s, "east_hand_board_0.png", kEastX, eastHandY(g, s, kSideHandH),
                              kZHand + 13 - s));
            out.push_back(
                row(3, "hand", g, s, "north_hand_board_0.png", northHandX(g, s), kNorthY, kZHand + s));
            out.push_back(row(4, "hand", g, s, "west_hand_board_0.png", kWestX, westHandY(g, s, kSideHandH),
                              kZHand + s));
        }
}

// Hands laid open (and the two kinds the table format defines with the same places).
void openRows(std::vector<SlotRow>& out, const char* kind) {
    for (int g = 0; g <= 4; ++g)
        for (int s = 0; s <= 13; ++s) {
            out.push_back(row(1, kind, g, s, "south_hand_board_0.png", southHandX(g, s), kHandY, kZHand + s,
                              "south_hand_tile_11.png", 35, 44));
            out.push_back(row(2, kind, g, s, "east_table_board_0.png", kEastX, eastHandY(g, s, kSideH),
                              kZHand + 13 - s, "east_table_tile_11.png", 24, 21));
            out.push_back(row(3, kind, g, s, "north_table_board_0.png", northHandX(g, s), kNorthY, kZHand + s,
                              "south_table_tile_11.png", 17, 28));
            out.push_back(row(4, kind, g, s, "west_table_board_0.png", kWestX, westHandY(g, s, kSideH),
                              kZHand + s, "west_table_tile_11.png", 24, 21));
        }
}

void meldRows(std::vector<SlotRow>& out) {
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int at = i < 3 ? i : 1;  // the fourth gang tile lies over the middle one
            const bool top = i == 3;
            {
                const int x = kSouthLeft + j * (3 * kMeldW + kMeldGap) + kMeldW * at + kMeldW / 2;
                out.push_back(row(1, "gang", j, i, "south_meld_board_0.png", x,
                                  kMeldY + (top ? kSouthGangLift : 0), kZMeld + j * 4 + i,
                                  "south_meld_tile_11.png", 26, 43));
            }
            {
                const int y = kColumnBottom + j * kSideMeldPitch + kSideStep * at + kSideH / 2;
                out.push_back(row(2, "gang", j, i, "east_meld_board_0.png", kEastX,
                                  y + (top ? kSideGangLift : 0), kZMeld + (3 - j) * 4 + (top ? 3 : 2 - i),
                                  "east_table_tile_11.png", 24, 21));
            }
            {
                const int x = kNorthRight - j * kNorthMeldPitch - kFlatW * at - kFlatW / 2;
                out.push_back(row(3, "gang", j, i, "north_meld_board_0.png", x,
                                  kNorthY + (top ? kNorthGangLift : 0), kZMeld + j * 4 + i,
                                  "south_table_tile_11.png", 17, 28));
            }
            {
                const int y = kColumnTop - j * kSideMeldPitch - kSideStep * at - kSideH / 2;
                out.push_back(row(4, "gang", j, i, "west_meld_board_0.png", kWestX,
                                  y + (top ? kSideGangLift : 0), kZMeld + j * 4 + i, "west_table_tile_11.png",
                                  24, 21));
            }
        }
}

void discardRows(std::vector<SlotRow>& out) {
    for (int slot = 0; slot < kPerRow * kRows; ++slot) {
        const int line = slot / kPerRow, k = slot % kPerRow;
        // South: first row nearest the centre, later rows toward the player (drawn over the ones above).
        out.push_back(row(1, "discard", 0, slot, "south_table_board_0.png",
                          kPinLeft + k * kFlatW + kFlatW / 2,
                          kPinBottom + kShortV - kFlatH / 2 - line * kFlatRowStep, kZDiscard + slot,
                          "south_table_tile_11.png", 17, 28));
        // East: columns from the centre outward, each from the bottom up.
        out.push_back(row(2, "discard", 0, slot, "east_table_board_0.png",
                          kPinLeft + kLongH + line * kSideW + kSideW / 2,
                          kPinBottom + kSideH / 2 + k * kSideStep,
                          kZDiscard + line * kPerRow + (kPerRow - 1 - k), "east_table_tile_11.png", 24, 21));
        // North: rows from the centre upward, each from the screen's right to its left.
        out.push_back(row(3, "discard", 0, slot, "north_table_board_0.png",
                          kPinLeft + kShortH + kLongH - k * kFlatW - kFlatW / 2,
                          kPinBottom + kLongV + kFlatH / 2 + line * kFlatRowStep,
                          kZDiscard + (kRows - 1 - line) * kPerRow + k, "south_table_tile_11.png", 17, 28));
        // West: columns from the centre outward, each from the top down.
        out.push_back(row(4, "discard", 0, slot, "west_table_board_0.png",
                          kPinLeft + kShortH - line * kSideW - kSideW / 2,
                          kPinBottom + kShortV + kLongV - kSideH / 2 - k * kSideStep,
                          kZDiscard + line * kPerRow + k, "west_table_tile_11.png", 24, 21));
    }
}

void chupaiRows(std::vector<SlotRow>& out) {
    for (int d = 1; d <= 4; ++d)
        out.push_back(row(d, "chupai", 0, 0, "south_big_board_0.png", kChupai[d - 1][0], kChupai[d - 1][1],
                          kZChupai, "south_big_tile_11.png", 45, 71));
}

}  // namespace

std::vector<SlotRow> buildSlotTable() {
    std::vector<SlotRow> rows;
    handRows(rows);
    meldRows(rows);
    openRows(rows, "table");
    discardRows(rows);
    chupaiRows(rows);
    openRows(rows, "Tinghu");
    openRows(rows, "endcard");
    return rows;
}

std::string slotTableXml(const std::vector<SlotRow>& rows) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Generated by tools/res_tiles (mj_res_tiles); do not edit by hand. Attributes are read by\n"
        << "     position: direction, kind, group, slot, picture, x, y, z, face, face x, face y. -->\n"
        << "<CardInfo>\n";
    for (const SlotRow& r : rows)
        xml << "  <Card dir=\"" << r.direction << "\" kind=\"" << r.kind << "\" group=\"" << r.group
            << "\" slot=\"" << r.slot << "\" pic=\"" << r.picture << "\" x=\"" << r.x << "\" y=\"" << r.y
            << "\" z=\"" << r.z << "\" face=\"" << r.face << "\" fx=\"" << r.faceX << "\" fy=\"" << r.faceY
            << "\"/>\n";
    xml << "</CardInfo>\n";
    return xml.str();
}
