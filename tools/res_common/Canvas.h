#pragma once
// A small RGBA drawing surface for generated pictures: anti-aliased rounded rectangles,
// circles and strokes, vertical gradients, and centred text in the engine's CJK font, plain or
// with a gradient fill and an outline.

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// "#RRGGBB" with an optional alpha.
Rgba hex(const char* rgb, uint8_t alpha = 255);
Rgba mix(Rgba a, Rgba b, float t);

// How styledText paints its glyphs.
struct TextStyle {
    Rgba top, bottom;   // fill colour at the top of the ink, blending into the bottom colour
    float bold = 0;     // extra thickness of the strokes, in pixels
    float outline = 0;  // width of a border around the strokes (0: none)
    Rgba outlineColor;
};

class Canvas {
  public:
    Canvas(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }

    // Coordinates in pixels, origin top-left; shapes are blended over what is there.
    void roundRect(float x, float y, float w, float h, float radius, Rgba color);
    // Top colour to bottom colour.
    void roundRectGradient(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom);
    // Only the top `bandHeight` pixels of a rounded rectangle (square lower corners).
    void topBand(float x, float y, float w, float bandHeight, float radius, Rgba top, Rgba bottom);
    void circle(float cx, float cy, float r, Rgba color);
    void ring(float cx, float cy, float r, float thickness, Rgba color);
    void line(float x0, float y0, float x1, float y1, float thickness, Rgba color);
    // Brightens towards the centre of the given rectangle (the felt's light).
    void radialLight(float x, float y, float w, float h, float strength);
    // One line of text centred on (cx, cy); false when no font could be opened.
    bool text(const std::string& s, float cx, float cy, int size, Rgba color);
    // One line of text whose inked pixels are centred on (cx, cy); false without a font.
    bool styledText(const std::string& s, float cx, float cy, int size, const TextStyle& style);
    // Width of one line of text at that size (0 without a font).
    static int textWidth(const std::string& s, int size);

    bool save(const std::string& path) const;

  private:
    void blend(int x, int y, Rgba c, float coverage);
    template <class Coverage, class Color>
    void fill(float x0, float y0, float x1, float y1, Coverage&& cover, Color&& color);

    int w_, h_;
    std::vector<uint32_t> px_;  // straight RGBA, red in the low byte
};
