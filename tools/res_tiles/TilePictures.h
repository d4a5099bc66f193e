#pragma once
// Paints every picture the tile display names: tile bodies per seat and kind in the three back
// colours, faces for every tile the room deals, the marks a tile can carry, the discard pointer
// and the operation prompt's buttons.

#include <string>
#include <vector>

// The tile values that get a face: three suits of nine and the seven honours.
std::vector<int> faceValues();

// Writes the tile pictures into `cardDir` and the prompt buttons into `operateDir`; returns the
// number of files written, or -1 when one could not be written.
int paintTilePictures(const std::string& cardDir, const std::string& operateDir);
