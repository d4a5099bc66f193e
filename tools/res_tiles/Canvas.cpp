/*
 * Paints shapes, text and other canvases into a float RGBA buffer and saves it as an image.
 * Colours are held multiplied by their alpha; blend() lays shapes and glyphs over what is there,
 * and blit() does the same for a whole canvas, so the order of calls decides what is on top. Round
 * shapes are given as a signed distance, negative inside, which becomes soft edge coverage, while
 * polygons are sampled. Text is placed by its visible ink, not by the font's line box. save()
 * divides the alpha out again.
 */
#include "tools/res_tiles/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/image/Image.h"
#include "engine/ui/Font.h"

// Takes 0xRRGGBB; the casts keep the low eight bits, so 0x336699 gives 0x33, 0x66 and 0x99, and a
// top byte is ignored.
Rgb hexColor(uint32_t rgb) {
    return Rgb{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
}

Rgb mix(Rgb a, Rgb b, float t) {
    // The subtraction is done in int, so it may go below zero: from 200 to 100 at t 0.25 gives
    // 175. Callers keep t within 0..1, as the result must fit a byte.
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(size_t(width) * size_t(height) * 4, 0.0f) {}

// Pixels outside the canvas are dropped here, so callers may draw over the edge. White at alpha
// 0.5 on an empty pixel stores 0.5 in all four channels; a second time it stores 0.75.
void Canvas::blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
    alpha = std::min(alpha, 1.0f);
    float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    const float k = 1 - alpha;
    p[0] = c.r / 255.0f * alpha + p[0] * k;
    p[1] = c.g / 255.0f * alpha + p[1] * k;
    p[2] = c.b / 255.0f * alpha + p[2] * k;
    p[3] = alpha + p[3] * k;
}

// `dist` gives the signed distance in pixels from a pixel's centre to the shape's edge. The box is
// widened by a pixel on each side so that the soft edge is not cut off.
template <class Dist>
void Canvas::fillShape(float x0, float y0, float x1, float y1, Rgb c, float alpha, Dist&& dist) {
    const int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    const int ix1 = std::min(w_, int(std::ceil(x1)) + 1), iy1 = std::min(h_, int(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float d = dist(x + 0.5f, y + 0.5f);
            // A centre on the edge is half covered; half a pixel inside is full and half a pixel
            // outside is nothing.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0) blend(x, y, c, alpha * cover);
        }
}

namespace {
float roundRectDistance(float px, float py, float x, float y, float w, float h, float r) {
    // Limiting the radius to half the shorter side turns an oversized one into a pill shape.
    r = std::min({r, w / 2, h / 2});
    const float cx = x + w / 2, cy = y + h / 2;
    // Distances are taken from the inner rectangle left after removing the radius on each side.
    // For a 10 x 10 box at 0,0 with radius 2, the point 9.5,5 has qx 1.5 and qy -3, so the result
    // is 1.5 - 2 = -0.5, just inside.
    const float qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
}  // namespace

void Canvas::fillRoundRect(float x, float y, float w, float h, float radius, Rgb c, float alpha) {
    fillShape(x, y, x + w, y + h, c, alpha,
              [&](float px, float py) { return roundRectDistance(px, py, x, y, w, h, radius); });
}

void Canvas::gradientRoundRect(float x, float y, float w, float h, float radius, Rgb top, Rgb bottom,
                               float alpha) {
    const int iy0 = std::max(0, int(std::floor(y)) - 1), iy1 = std::min(h_, int(std::ceil(y + h)) + 1);
    const int ix0 = std::max(0, int(std::floor(x)) - 1), ix1 = std::min(w_, int(std::ceil(x + w)) + 1);
    for (int py = iy0; py < iy1; ++py) {
        // The colour depends only on the row, so it is mixed once per row; the clamp covers the
        // extra rows above and below the box.
        const Rgb c = mix(top, bottom, std::clamp((py + 0.5f - y) / h, 0.0f, 1.0f));
        for (int px = ix0; px < ix1; ++px) {
            const float d = roundRectDistance(px + 0.5f, py + 0.5f, x, y, w, h, radius);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0) blend(px, py, c, alpha * cover);
        }
    }
}

void Canvas::strokeRoundRect(float x, float y, float w, float h, float radius, float thickness, Rgb c,
                             float alpha) {
    fillShape(x, y, x + w, y + h, c, alpha, [&](float px, float py) {
        // The line lies wholly inside the outline. With thickness 4, distances 0 and -4 both
        // become 0, the two edges, and -2 becomes -2, the middle.
        return std::fabs(roundRectDistance(px, py, x, y, w, h, radius) + thickness / 2) - thickness / 2;
    });
}

void Canvas::fillCircle(float cx, float cy, float r, Rgb c, float alpha) {
    fillShape(cx - r, cy - r, cx + r, cy + r, c, alpha,
              [&](float px, float py) { return std::hypot(px - cx, py - cy) - r; });
}

void Canvas::strokeCircle(float cx, float cy, float r, float thickness, Rgb c, float alpha) {
    // As with the rectangle, the ring reaches from r - thickness to r and does not grow past the
    // radius.
    fillShape(cx - r, cy - r, cx + r, cy + r, c, alpha, [&](float px, float py) {
        return std::fabs(std::hypot(px - cx, py - cy) - r + thickness / 2) - thickness / 2;
    });
}

void Canvas::fillPolygon(const std::vector<float>& xy, Rgb c, float alpha) {
    // 4 x 4 samples per pixel, even-odd rule.
    const size_t n = xy.size() / 2;
    // The bounds start inside out, so an empty list leaves the loops below without a pixel and
    // inside() is not called with n - 1 wrapped around.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]), maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]), maxY = std::max(maxY, xy[2 * i + 1]);
    }
    auto inside = [&](float px, float py) {
        bool in = false;
        // j trails i and starts at the last point, so the outline closes without repeating the
        // first point.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The first test holds only when the edge's ends lie on different sides of the row, so
            // yj - yi is not zero in the division.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    for (int y = std::max(0, int(minY)); y < std::min(h_, int(std::ceil(maxY)) + 1); ++y)
        for (int x = std::max(0, int(minX)); x < std::min(w_, int(std::ceil(maxX)) + 1); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            // 8 of the 16 samples inside give half of `alpha`.
            if (hits) blend(x, y, c, alpha * hits / 16.0f);
        }
}

namespace {
// A rendered line and the inclusive box of its visible pixels; x1 stays -1 when there are none,
// which callers must check before using the box.
struct Ink {
    std::vector<uint32_t> glyphs;
    int gw = 0, gh = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
Ink renderInk(const std::string& utf8, int size) {
    Ink ink;
    eng::FontManager* fonts = eng::FontManager::getInstance();
    _TTF_Font* font = fonts->font("CJK", size);
    if (!font) return ink;
    ink.glyphs = fonts->renderLine(font, utf8, ink.gw, ink.gh);
    ink.x0 = ink.gw, ink.y0 = ink.gh;
    // Alpha is the top byte. Pixels at 24 or less do not count, so faint fringes do not widen the
    // box.
    for (int y = 0; y < ink.gh; ++y)
        for (int x = 0; x < ink.gw; ++x)
            if ((ink.glyphs[size_t(y) * ink.gw + x] >> 24) > 24) {
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}
}  // namespace

int Canvas::fitSize(const std::string& utf8, float w, float h, int maxSize) {
    // Each size is rendered and measured from the largest down. Text without ink returns the size
    // being tried, and 6 is the floor even if the text is still too big.
    for (int size = maxSize; size > 6; --size) {
        const Ink ink = renderInk(utf8, size);
        if (ink.x1 < 0) return size;
        if (ink.x1 - ink.x0 + 1 <= w && ink.y1 - ink.y0 + 1 <= h) return size;
    }
    return 6;
}

void Canvas::drawText(const std::string& utf8, float cx, float cy, int size, Rgb c, bool bold) {
    const Ink ink = renderInk(utf8, size);
    if (ink.x1 < 0) return;
    // Bold is a second pass one pixel to the right, so the ink is one column wider and is centred
    // with that column included.
    const int inkW = ink.x1 - ink.x0 + 1 + (bold ? 1 : 0), inkH = ink.y1 - ink.y0 + 1;
    const int left = int(std::lround(cx - inkW / 2.0f)), top = int(std::lround(cy - inkH / 2.0f));
    for (int pass = 0; pass < (bold ? 2 : 1); ++pass)
        for (int y = ink.y0; y <= ink.y1; ++y)
            for (int x = ink.x0; x <= ink.x1; ++x) {
                const float a = (ink.glyphs[size_t(y) * ink.gw + x] >> 24) / 255.0f;
                blend(left + x - ink.x0 + pass, top + y - ink.y0, c, a);
            }
}

void Canvas::blit(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.h_; ++sy)
        for (int sx = 0; sx < src.w_; ++sx) {
            const float* s = &src.px_[(size_t(sy) * src.w_ + sx) * 4];
            if (s[3] <= 0) continue;
            const int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) continue;
            float* d = &px_[(size_t(dy) * w_ + dx) * 4];
            // The source is already multiplied by its alpha, so it is added as it stands and only
            // the target is scaled.
            for (int k = 0; k < 4; ++k) d[k] = s[k] + d[k] * (1 - s[3]);
        }
}

// Width and height swap, and pixel x,y moves to h - 1 - y,x: in a 3 x 2 canvas the top left pixel
// lands at 1,0, the top right.
Canvas Canvas::rotatedClockwise() const {
    Canvas out(h_, w_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            std::copy_n(&px_[(size_t(y) * w_ + x) * 4], 4, &out.px_[(size_t(x) * out.w_ + (h_ - 1 - y)) * 4]);
    return out;
}

// Pixel x,y moves to y,w - 1 - x: in a 3 x 2 canvas the top left pixel lands at 0,2, the bottom
// left.
Canvas Canvas::rotatedCounterClockwise() const {
    Canvas out(h_, w_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            std::copy_n(&px_[(size_t(y) * w_ + x) * 4], 4, &out.px_[(size_t(w_ - 1 - x) * out.w_ + y) * 4]);
    return out;
}

bool Canvas::save(const std::string& path) const {
    std::vector<uint32_t> rgba(size_t(w_) * h_);
    for (size_t i = 0; i < rgba.size(); ++i) {
        const float a = px_[i * 4 + 3];
        auto channel = [&](int k) {
            // A stored 0.25 at alpha 0.5 is really 0.5 and is saved as 128. Empty pixels become 0
            // instead of dividing by zero.
            return uint8_t(std::lround(std::clamp(a > 0 ? px_[i * 4 + k] / a : 0.0f, 0.0f, 1.0f) * 255));
        };
        rgba[i] = eng::Image::pack(channel(0), channel(1), channel(2),
                                   uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)));
    }
    return eng::Image::savePixels(rgba.data(), w_, h_, path);
}
