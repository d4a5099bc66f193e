#pragma once
// The tile slot table of a 1280 x 720 table, computed from a few measurements: tile sizes, the
// hands' base lines and the discard pinwheel around the centre.

#include <string>
#include <vector>

struct SlotRow {
    std::string direction;  // south, east, north, west
    std::string kind;       // hand, gang, table, discard, chupai, Tinghu, endcard
    int group = 0;
    int slot = 0;
    std::string picture;
    int x = 0, y = 0, z = 0;
    std::string face;
    int faceX = 0, faceY = 0;
};

std::vector<SlotRow> buildSlotTable();
std::string slotTableXml(const std::vector<SlotRow>& rows);
