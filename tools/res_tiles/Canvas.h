#pragma once
// A small RGBA drawing surface for the generated tile pictures: anti-aliased rounded rectangles,
// circles and polygons, text in the CJK font centred in a box, quarter turns and PNG output.
// Coordinates are pixels from the top-left corner.

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

Rgb hexColor(uint32_t rgb);
Rgb mix(Rgb a, Rgb b, float t);

class Canvas {
  public:
    Canvas(int width, int height);

    int width() const { return w_; }
    int height() const { return h_; }

    void fillRoundRect(float x, float y, float w, float h, float radius, Rgb c, float alpha = 1);
    // Top colour blending into the bottom colour.
    void gradientRoundRect(float x, float y, float w, float h, float radius, Rgb top, Rgb bottom,
                           float alpha = 1);
    void strokeRoundRect(float x, float y, float w, float h, float radius, float thickness, Rgb c,
                         float alpha = 1);
    void fillCircle(float cx, float cy, float r, Rgb c, float alpha = 1);
    void strokeCircle(float cx, float cy, float r, float thickness, Rgb c, float alpha = 1);
    void fillPolygon(const std::vector<float>& xy, Rgb c, float alpha = 1);
    // The largest font size (at most maxSize) at which the inked pixels of `utf8` fit w x h.
    static int fitSize(const std::string& utf8, float w, float h, int maxSize);
    // Text at a font size, its inked pixels centred on (cx, cy).
    void drawText(const std::string& utf8, float cx, float cy, int size, Rgb c, bool bold = false);
    void blit(const Canvas& src, int x, int y);

    Canvas rotatedClockwise() const;
    Canvas rotatedCounterClockwise() const;
    bool save(const std::string& path) const;

  private:
    void blend(int x, int y, Rgb c, float alpha);
    // Coverage of a pixel by a shape given as a signed distance (negative inside).
    template <class Dist>
    void fillShape(float x0, float y0, float x1, float y1, Rgb c, float alpha, Dist&& dist);

    int w_, h_;
    std::vector<float> px_;  // premultiplied r, g, b, a in 0..1
};
