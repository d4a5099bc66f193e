#pragma once
// Picture pieces the generated screens share so that they look alike: the palette, the light dialog
// panel with its darker title band, and the raised button with a centred label.

#include <string>

#include "tools/res_common/Canvas.h"

namespace pieces {

inline const Rgba kPanelBody = hex("#F7F0E1");
inline const Rgba kPanelEdge = hex("#CDB78C");
inline const Rgba kBandTop = hex("#7E4C26");
inline const Rgba kBandBottom = hex("#5C3418");
inline const Rgba kBrown = hex("#6E4420");
inline const Rgba kWhite = hex("#FFFFFF");

// Felt and tile-back colours of the table, by their stored index.
inline const char* const kDeskColors[] = {"#1F5E3B", "#1E4A6B", "#5E2A35"};
inline const char* const kCardColors[] = {"#2E8B57", "#2F6DB5", "#C99A2E"};

// A light panel filling the canvas, with a soft shadow and a title band `band` pixels high.
void panel(Canvas& c, float band);

// A raised button filling the canvas: a darker lower edge under a gradient face, and its label.
void button(Canvas& c, const std::string& label, Rgba top, Rgba bottom, Rgba edge, Rgba text, int size);

}  // namespace pieces
