/*
 * Paints anti-aliased shapes and text into an array of 32-bit pixels. A shape hands fill() a
 * bounding box, a function for the coverage at a point and one for the colour there; fill() visits
 * the pixels in the box and passes each covered one to blend(), which mixes it over what is
 * stored. Text takes its coverage from the alpha of rendered glyphs and goes straight to blend().
 * Later calls therefore paint over earlier ones, and save() writes out the state reached so far.
 */
#include "tools/res_common/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/image/Image.h"
#include "engine/ui/Font.h"

namespace {

// Signed distance from p to a rounded rectangle centred at c with half extents e.
float roundRectDistance(float px, float py, float cx, float cy, float ex, float ey, float r) {
    // q is the offset from an inner rectangle shrunk by r; taking r off at the end rounds the
    // corners. With ex = ey = 5 and r = 2, a point 5 to the right of the centre gives qx = 2, qy =
    // -3 and distance 0, and the centre gives -5. r must not exceed either half extent.
    const float qx = std::fabs(px - cx) - (ex - r);
    const float qy = std::fabs(py - cy) - (ey - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Turns a distance in pixels into an edge one pixel wide: 0.5 inside gives 1, on the edge 0.5, and
// 0.5 outside 0.
float coverageOf(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// A glyph mask grown by `radius` pixels: each pixel takes the strongest coverage within that
// distance, softened over the last pixel so that the grown edge stays smooth.
std::vector<float> grow(const std::vector<float>& mask, int w, int h, float radius) {
    if (radius <= 0) return mask;
    std::vector<float> out(mask.size(), 0.0f);
    // With radius 1.5 the search reaches 2 pixels: a neighbour at distance 1 counts fully, a
    // diagonal one about 0.59, and one at distance 2 not at all. Nothing grows beyond the mask, so
    // the caller has to leave a margin.
    const int r = int(std::ceil(radius));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const float weight =
                        std::clamp(radius + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    best = std::max(best, mask[size_t(sy) * size_t(w) + size_t(sx)] * weight);
                }
            out[size_t(y) * size_t(w) + size_t(x)] = best;
        }
    return out;
}

}  // namespace

Rgba hex(const char* rgb, uint8_t alpha) {
    // The casts keep the low eight bits: for #FFCC33, v >> 8 is 0xFFCC and becomes 0xCC. Text that
    // is not a hex number gives black.
    const unsigned long v = std::strtoul(rgb + (rgb[0] == '#' ? 1 : 0), nullptr, 16);
    return Rgba{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), alpha};
}

// t runs from 0 (a) to 1 (b) and must stay in that range, or a channel could wrap around in the
// cast. Alpha is mixed too.
Rgba mix(Rgba a, Rgba b, float t) {
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), 0) {}

// Source-over blending for straight alpha. The colour sum is divided by the resulting alpha, so
// soft edges keep their hue: white at coverage 0.5 on an empty pixel is stored as 255 with alpha
// 128, not as grey. Coverage must not exceed 1. Positions off the canvas are dropped, so shapes
// and text may hang over the edge.
void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    uint32_t& d = px_[size_t(y) * size_t(w_) + size_t(x)];
    const float sa = c.a / 255.0f * coverage;
    const float da = eng::Image::alpha(d) / 255.0f;
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto ch = [&](uint8_t s, uint8_t dst) {
        return uint8_t(std::lround((s * sa + dst * da * (1 - sa)) / oa));
    };
    d = eng::Image::pack(ch(c.r, eng::Image::red(d)), ch(c.g, eng::Image::green(d)),
                         ch(c.b, eng::Image::blue(d)), uint8_t(std::lround(oa * 255)));
}

template <class Coverage, class Color>
void Canvas::fill(float x0, float y0, float x1, float y1, Coverage&& cover, Color&& color) {
    // One extra pixel on each side leaves room for the soft edge, and clamping to the canvas makes
    // the loops empty for a shape that lies wholly outside.
    const int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    const int ix1 = std::min(w_, int(std::ceil(x1)) + 1), iy1 = std::min(h_, int(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float c = cover(x + 0.5f, y + 0.5f);
            if (c > 0) blend(x, y, color(x + 0.5f, y + 0.5f), c);
        }
}

void Canvas::roundRect(float x, float y, float w, float h, float radius, Rgba color) {
    roundRectGradient(x, y, w, h, radius, color, color);
}

void Canvas::roundRectGradient(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom) {
    const float cx = x + w / 2, cy = y + h / 2;
    fill(
        x, y, x + w, y + h,
        [&](float px, float py) {
            return coverageOf(roundRectDistance(px, py, cx, cy, w / 2, h / 2, radius));
        },
        [&](float, float py) { return mix(top, bottom, std::clamp((py - y) / h, 0.0f, 1.0f)); });
}

void Canvas::topBand(float x, float y, float w, float bandHeight, float radius, Rgba top, Rgba bottom) {
    // A taller rounded rectangle cut at the band's lower edge.
    const float h = bandHeight + 2 * radius;
    // The extra 2 * radius moves the lower rounded corners out of the band: with a band of 40 and
    // a radius of 12 they start at 52, below the cut.
    const float cx = x + w / 2, cy = y + h / 2;
    fill(
        x, y, x + w, y + bandHeight,
        [&](float px, float py) {
            if (py > y + bandHeight) return 0.0f;
            return coverageOf(roundRectDistance(px, py, cx, cy, w / 2, h / 2, radius));
        },
        [&](float, float py) { return mix(top, bottom, std::clamp((py - y) / bandHeight, 0.0f, 1.0f)); });
}

void Canvas::circle(float cx, float cy, float r, Rgba color) {
    fill(
        cx - r, cy - r, cx + r, cy + r,
        [&](float px, float py) { return coverageOf(std::hypot(px - cx, py - cy) - r); },
        [&](float, float) { return color; });
}

void Canvas::ring(float cx, float cy, float r, float thickness, Rgba color) {
    fill(
        cx - r - thickness, cy - r - thickness, cx + r + thickness, cy + r + thickness,
        [&](float px, float py) {
            // The band is centred on r: radius 30 and thickness 5 cover 27.5 to 32.5.
            return coverageOf(std::fabs(std::hypot(px - cx, py - cy) - r) - thickness / 2);
        },
        [&](float, float) { return color; });
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, Rgba color) {
    const float dx = x1 - x0, dy = y1 - y0;
    // The minimum avoids a division by zero when both ends coincide; such a line comes out as a
    // dot.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    const float pad = thickness;
    fill(
        std::min(x0, x1) - pad, std::min(y0, y1) - pad, std::max(x0, x1) + pad, std::max(y0, y1) + pad,
        [&](float px, float py) {
            // t is the nearest place on the segment. Clamping it rounds the ends, so a stroke
            // reaches half its thickness beyond its end points.
            const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
            return coverageOf(std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - thickness / 2);
        },
        [&](float, float) { return color; });
}

void Canvas::radialLight(float x, float y, float w, float h, float strength) {
    const float cx = x + w / 2, cy = y + h / 2;
    const float rx = w / 2, ry = h / 2;
    fill(
        x, y, x + w, y + h,
        [&](float px, float py) {
            // d is 0 at the centre and 1 on the ellipse that touches the rectangle's sides, so the
            // corners get no light. Halfway out, a strength of 0.2 gives 0.1.
            const float d = std::hypot((px - cx) / rx, (py - cy) / ry);
            return std::clamp(1.0f - d, 0.0f, 1.0f) * strength;
        },
        [&](float, float) {
            return Rgba{255, 255, 255, 255};
        });
}

bool Canvas::text(const std::string& s, float cx, float cy, int size, Rgba color) {
    eng::FontManager* fonts = eng::FontManager::getInstance();
    _TTF_Font* font = fonts->font("Helvetica", size);
    if (!font) return false;
    int tw = 0, th = 0;
    const std::vector<uint32_t> glyphs = fonts->renderLine(font, s, tw, th);
    const int ox = int(std::lround(cx - tw / 2.0f)), oy = int(std::lround(cy - th / 2.0f));
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const uint8_t a = eng::Image::alpha(glyphs[size_t(y) * size_t(tw) + size_t(x)]);
            if (a) blend(ox + x, oy + y, color, a / 255.0f);
        }
    return true;
}

bool Canvas::styledText(const std::string& s, float cx, float cy, int size, const TextStyle& style) {
    eng::FontManager* fonts = eng::FontManager::getInstance();
    _TTF_Font* font = fonts->font("Helvetica", size);
    if (!font) return false;
    int tw = 0, th = 0;
    const std::vector<uint32_t> glyphs = fonts->renderLine(font, s, tw, th);
    if (tw == 0 || th == 0) return true;
    // Room for the grown strokes on every side.
    const int pad = int(std::ceil(style.bold + style.outline)) + 1;
    // The mask is larger than the glyphs because grow() cannot reach past its border.
    const int w = tw + 2 * pad, h = th + 2 * pad;
    std::vector<float> mask(size_t(w) * size_t(h), 0.0f);
    int inkTop = h, inkBottom = -1, inkLeft = w, inkRight = -1;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const uint8_t a = eng::Image::alpha(glyphs[size_t(y) * size_t(tw) + size_t(x)]);
            if (!a) continue;
            mask[size_t(y + pad) * size_t(w) + size_t(x + pad)] = a / 255.0f;
            inkTop = std::min(inkTop, y + pad);
            inkBottom = std::max(inkBottom, y + pad);
            inkLeft = std::min(inkLeft, x + pad);
            inkRight = std::max(inkRight, x + pad);
        }
    if (inkBottom < 0) return true;
    const std::vector<float> fill = grow(mask, w, h, style.bold);
    const std::vector<float> border = grow(mask, w, h, style.bold + style.outline);
    // inkRight and inkBottom are the last inked pixels, hence the + 1: ink from 4 to 13 has its
    // middle at 9, so cx = 50 gives ox = 41.
    const float ox = std::round(cx - (inkLeft + inkRight + 1) / 2.0f);
    const float oy = std::round(cy - (inkTop + inkBottom + 1) / 2.0f);
    // The distance between the first and last ink rows makes t exactly 0 and 1 there; the minimum
    // of 1 covers ink a single row high.
    const float inkHeight = float(std::max(1, inkBottom - inkTop));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            // The border mask also covers the area under the fill, so it has to be blended first.
            if (style.outline > 0 && border[i] > 0)
                blend(int(ox) + x, int(oy) + y, style.outlineColor, border[i]);
            if (fill[i] > 0) {
                const float t = std::clamp((y - inkTop) / inkHeight, 0.0f, 1.0f);
                blend(int(ox) + x, int(oy) + y, mix(style.top, style.bottom, t), fill[i]);
            }
        }
    return true;
}

int Canvas::textWidth(const std::string& s, int size) {
    eng::FontManager* fonts = eng::FontManager::getInstance();
    _TTF_Font* font = fonts->font("Helvetica", size);
    return font ? fonts->lineWidth(font, s) : 0;
}

bool Canvas::save(const std::string& path) const {
    return eng::Image::savePixels(px_.data(), w_, h_, path);
}
