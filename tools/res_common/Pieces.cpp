/*
 * Draws the shared panel and raised button by painting overlapping shapes from back to front,
 * sized from the canvas, so the order of the calls decides what stays visible.
 */
#include "tools/res_common/Pieces.h"

namespace pieces {

void panel(Canvas& c, float band) {
    const float w = c.width(), h = c.height();
    // Each pass starts one pixel further in but ends at the same bottom edge, h - 2, so the
    // overlapping faint layers darken inwards.
    for (int i = 0; i < 4; ++i) c.roundRect(4 + i, 8 + i, w - 8 - 2 * i, h - 10 - i, 22, Rgba{0, 0, 0, 18});
    c.roundRect(4, 2, w - 8, h - 10, 20, kPanelEdge);
    c.roundRect(7, 5, w - 14, h - 16, 17, kPanelBody);
    c.topBand(7, 5, w - 14, band, 17, kBandTop, kBandBottom);
    c.line(7, 5 + band, w - 7, 5 + band, 2, hex("#D9B97A"));
}

void button(Canvas& c, const std::string& label, Rgba top, Rgba bottom, Rgba edge, Rgba text, int size) {
    const float w = c.width(), h = c.height();
    c.roundRect(2, 6, w - 4, h - 8, 18, edge);
    c.roundRectGradient(2, 2, w - 4, h - 10, 18, top, bottom);
    c.roundRect(8, 5, w - 16, (h - 10) / 2.5f, 12, Rgba{255, 255, 255, 40});
    c.text(label, w / 2 + 1, (h - 8) / 2 + 2, size, Rgba{0, 0, 0, 70});
    c.text(label, w / 2, (h - 8) / 2, size, text);
}

}  // namespace pieces
