/*
 * Draws into a 32-bit pixel buffer, or into a stencil mask while the top stencil level is being
 * built. fillRect and drawTexture work alike: they build a source-to-screen matrix, cut its
 * bounding box to the clip box, invert the matrix, and let raster turn each row into one span that
 * a lambda fills. Colours are premultiplied before blending. A clip takes beginStencil, the draws
 * of the shape, endStencil, the clipped draws, then popStencil. endStencil folds the enclosing
 * mask into the new one, so a draw tests one mask only.
 */
#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/image/Image.h"
#include "engine/image/Texture2D.h"

namespace eng {

namespace {

// Texel coordinates run in 16.16 fixed point, so a span steps by integer addition and a shift by
// kFix gives the texel index: 2.5 is stored as 163840, and 163840 >> 16 is 2. kOne is 1 << kFix as
// a float; the two must change together.
constexpr int kFix = 16;
constexpr float kOne = 65536.0f;

// dst = src + dst * (255 - src alpha) / 255, both premultiplied, two channels at a time.
inline uint32_t blend(uint32_t s, uint32_t d) {
    const uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    const uint32_t ia = 255 - sa;
    // Two 8-bit channels sit in 16-bit lanes, wide enough for 255 * 255 plus the rounding 128, so
    // nothing carries into the neighbour. Adding x >> 8 before the last shift divides by 255: 255
    // * 127 + 128 is 32513, plus 127 is 32640, and the shift gives 127.
    uint32_t rb = (d & 0x00ff00ffu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((d >> 8) & 0x00ff00ffu) * ia + 0x00800080u;
    // No final shift: the results already sit in the high byte of each lane, where green and alpha
    // belong.
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    // Plain addition stays within each byte because a premultiplied channel never exceeds its
    // alpha: s adds at most sa, the scaled d at most 255 - sa.
    return s + rb + ag;
}

// c * m / 255 for bytes, rounded, without a division. A factor of 255 leaves c unchanged; 128 *
// 128 gives 64.
inline uint32_t mul255(uint32_t c, uint32_t m) {
    return (c * m * 257 + 32896) >> 16;
}

// Texel times the draw colour (r, g, b already scaled by the opacity, a = opacity).
struct Modulate {
    uint32_t r, g, b, a;
    uint32_t operator()(uint32_t t) const {
        return mul255(t & 0xff, r) | mul255((t >> 8) & 0xff, g) << 8 | mul255((t >> 16) & 0xff, b) << 16 |
               mul255(t >> 24, a) << 24;
    }
};

// The tint is premultiplied once here, so a premultiplied texel times it stays premultiplied.
// Colour (200, 100, 50) at opacity 128 becomes (100, 50, 25, 128).
Modulate modulateFor(const Color4B& c) {
    return {mul255(c.r, c.a), mul255(c.g, c.a), mul255(c.b, c.a), c.a};
}

uint32_t premultipliedColor(const Color4B& c) {
    return Texture2D::premultiply(Image::pack(c.r, c.g, c.b, c.a));
}

}  // namespace

// Sizes below 1 become 1, so the buffer is never empty. pixels_ is sized from width_ and height_,
// which must therefore stay declared before it.
SoftwareRenderer::SoftwareRenderer(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(size_t(width_) * size_t(height_), 0) {}

void SoftwareRenderer::beginFrame(const Color4B& clear) {
    std::fill(pixels_.begin(), pixels_.end(), premultipliedColor(clear));
    // Drops levels that were not popped, but keeps their masks allocated for reuse.
    depth_ = 0;
    draws_ = 0;
}

Color4B SoftwareRenderer::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B::TRANSPARENT;
    // Design y counts up while rows count down: with height 640, y = 0 reads row 639.
    const uint32_t p = pixels_[size_t(height_ - 1 - y) * size_t(width_) + size_t(x)];
    const uint32_t a = p >> 24;
    // Half the alpha is added to round to nearest: c = 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128.
    auto un = [a](uint32_t c) {
        return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return Color4B(un(p & 0xff), un((p >> 8) & 0xff), un((p >> 16) & 0xff), uint8_t(a));
}

bool SoftwareRenderer::saveToFile(const std::string& path) const {
    std::vector<uint32_t> straight(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const uint32_t p = pixels_[i];
        const uint32_t a = p >> 24;
        // Opaque pixels are equal in both forms, and alpha 0 would divide by zero, so both are
        // copied as they are.
        if (a == 255 || a == 0) {
            straight[i] = p;
            continue;
        }
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        straight[i] = un(p & 0xff) | un((p >> 8) & 0xff) << 8 | un((p >> 16) & 0xff) << 16 | a << 24;
    }
    return Image::savePixels(straight.data(), width_, height_, path);
}

// --- Geometry ---

SoftwareRenderer::Box SoftwareRenderer::screenBounds(const AffineTransform& t, const Rect& r) const {
    // All four corners are needed, since a rotation or mirroring can make any of them the extreme
    // one.
    const Vec2 p[4] = {t.apply(r.origin), t.apply({r.getMaxX(), r.getMinY()}),
                       t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const Box clip = clipBox();
    Box b;
    // Rounding outwards keeps every pixel that may be covered; raster then decides by pixel
    // centre. A shape outside the clip yields an inverted box, which callers catch with empty().
    b.x0 = std::max(clip.x0, int(std::floor(minX)));
    b.y0 = std::max(clip.y0, int(std::floor(minY)));
    b.x1 = std::min(clip.x1, int(std::ceil(maxX)));
    b.y1 = std::min(clip.y1, int(std::ceil(maxY)));
    return b;
}

SoftwareRenderer::Box SoftwareRenderer::clipBox() const {
    if (const Level* m = activeMask()) return m->box;
    return Box{0, 0, width_, height_};
}

// Only the top level can receive a shape. While this is non-null, draws mark its mask and leave
// pixels_ alone.
SoftwareRenderer::Level* SoftwareRenderer::buildingLevel() {
    return depth_ > 0 && levels_[depth_ - 1].building ? &levels_[depth_ - 1] : nullptr;
}

const SoftwareRenderer::Level* SoftwareRenderer::activeMask() const {
    // The innermost finished stencil; one still being drawn is not in force yet.
    for (size_t i = depth_; i > 0; --i)
        if (!levels_[i - 1].building) return &levels_[i - 1];
    return nullptr;
}

// For each row, solves for the stretch of x whose pixel centres map inside uv, then calls span
// once with the half-open range x0..x1, the fixed-point coordinate at x0 and the step per pixel.
template <class Span>
void SoftwareRenderer::raster(const AffineTransform& inv, const Rect& uv, const Box& bounds, Span&& span) {
    const double umin = uv.getMinX(), umax = uv.getMaxX(), vmin = uv.getMinY(), vmax = uv.getMaxY();
    const int dU = int(std::lround(double(inv.a) * kOne));
    const int dV = int(std::lround(double(inv.b) * kOne));
    for (int y = bounds.y0; y < bounds.y1; ++y) {
        const double yc = y + 0.5;
        const double u0 = double(inv.c) * yc + inv.tx;
        const double v0 = double(inv.d) * yc + inv.ty;
        double lo = -1e30, hi = 1e30;
        auto limit = [&](double a, double o, double mn, double mx) {
            if (std::fabs(a) < 1e-9) {
                // A coordinate that is constant along the row accepts or rejects all of it. With
                // lo still at -1e30, subtracting 1 is lost in rounding and hi equals lo, so the
                // later test must include equality.
                if (o < mn || o >= mx) hi = lo - 1;
                return;
            }
            double t0 = (mn - o) / a, t1 = (mx - o) / a;
            // In a mirrored span the coordinate falls as x rises and meets its upper bound first;
            // the swap keeps t0 on the left.
            if (a < 0) std::swap(t0, t1);
            lo = std::max(lo, t0);
            hi = std::min(hi, t1);
        };
        limit(inv.a, u0, umin, umax);
        limit(inv.b, v0, vmin, vmax);
        if (hi <= lo) continue;
        // x0 is the first pixel whose centre is at or after lo, x1 the first at or after hi. For
        // lo = 2.5 and hi = 5.5 that is pixels 2 to 4; a neighbour starting at 5.5 takes pixel 5,
        // so a shared edge is neither skipped nor drawn twice.
        const int x0 = std::max(bounds.x0, int(std::ceil(lo - 0.5)));
        const int x1 = std::min(bounds.x1, int(std::ceil(hi - 0.5)));
        if (x0 >= x1) continue;
        const double xc = x0 + 0.5;
        const int U = int(std::floor((u0 + double(inv.a) * xc) * kOne));
        const int V = int(std::floor((v0 + double(inv.b) * xc) * kOne));
        span(y, x0, x1, U, V, dU, dV);
    }
}

// --- Drawing ---

void SoftwareRenderer::fillRect(const AffineTransform& world, const Size& size, const Color4B& color) {
    if (color.a == 0 || size.width <= 0 || size.height <= 0) return;
    // The first matrix turns y over, screen y = height - y, because row 0 is the top.
    const AffineTransform toScreen = AffineTransform{1, 0, 0, -1, 0, float(height_)}.concat(world);
    const float det = toScreen.a * toScreen.d - toScreen.b * toScreen.c;
    // A shape squashed to no area has no inverse to sample through.
    if (std::fabs(det) < 1e-12f) return;
    const Rect r(0, 0, size.width, size.height);
    const Box bounds = screenBounds(toScreen, r);
    if (bounds.empty()) return;
    ++draws_;
    const AffineTransform inv = toScreen.inverse();
    if (Level* st = buildingLevel()) {
        // A rectangle has a single alpha, so the threshold is decided once for the whole shape; an
        // alpha equal to it fails.
        if (!st->thresholdAll && color.a <= st->threshold) return;
        uint8_t* m = st->mask.data();
        raster(inv, r, bounds, [&](int y, int x0, int x1, int, int, int, int) {
            memset(m + size_t(y) * size_t(width_) + size_t(x0), 255, size_t(x1 - x0));
            // endStencil makes the clip box from touched, so a marked pixel outside it would be
            // lost to later draws.
            st->touched.x0 = std::min(st->touched.x0, x0);
            st->touched.x1 = std::max(st->touched.x1, x1);
            st->touched.y0 = std::min(st->touched.y0, y);
            st->touched.y1 = std::max(st->touched.y1, y + 1);
        });
        return;
    }
    const uint32_t src = premultipliedColor(color);
    const Level* lvl = activeMask();
    const uint8_t* mask = lvl ? lvl->mask.data() : nullptr;
    raster(inv, r, bounds, [&](int y, int x0, int x1, int, int, int, int) {
        uint32_t* d = &pixels_[size_t(y) * size_t(width_)];
        const uint8_t* m = mask ? mask + size_t(y) * size_t(width_) : nullptr;
        if (!m && (src >> 24) == 255) {
            std::fill(d + x0, d + x1, src);
            return;
        }
        for (int x = x0; x < x1; ++x)
            if (!m || m[x]) d[x] = blend(src, d[x]);
    });
}

void SoftwareRenderer::drawTexture(const AffineTransform& world, const Texture2D* tex, const Rect& src,
                                   const Rect& dst, const Color4B& color, bool flipX, bool flipY) {
    if (!tex || color.a == 0 || src.size.width <= 0 || src.size.height <= 0 || dst.size.width == 0 ||
        dst.size.height == 0)
        return;
    // Clamp the source to the picture: an oversized rectangle must not read past it.
    const int tw = tex->getPixelsWide(), th = tex->getPixelsHigh();
    const int su0 = std::clamp(int(std::floor(src.getMinX())), 0, tw - 1);
    const int sv0 = std::clamp(int(std::floor(src.getMinY())), 0, th - 1);
    // The last column is inclusive, hence the - 1: a source from 2 to 5 reads texels 2, 3 and 4.
    const int su1 = std::clamp(int(std::ceil(src.getMaxX())) - 1, su0, tw - 1);
    const int sv1 = std::clamp(int(std::ceil(src.getMaxY())) - 1, sv0, th - 1);

    // Texel space (u right, v down) to node space.
    const float kx = dst.size.width / src.size.width, ky = dst.size.height / src.size.height;
    AffineTransform texToNode;
    texToNode.a = flipX ? -kx : kx;
    texToNode.tx = flipX ? dst.getMinX() + src.getMaxX() * kx : dst.getMinX() - src.getMinX() * kx;
    // v runs down and node y runs up, so the unflipped picture needs the negative scale. With
    // source rows 10 to 30 and dst y 0 to 40, ky is 2 and ty is 60: v = 10 lands on 40 and v = 30
    // on 0. flipY gives ty = -20 and the reverse.
    texToNode.d = flipY ? ky : -ky;
    texToNode.ty = flipY ? dst.getMinY() - src.getMinY() * ky : dst.getMaxY() + src.getMinY() * ky;
    const AffineTransform toScreen =
        AffineTransform{1, 0, 0, -1, 0, float(height_)}.concat(world).concat(texToNode);
    const float det = toScreen.a * toScreen.d - toScreen.b * toScreen.c;
    if (std::fabs(det) < 1e-12f) return;
    const Box bounds = screenBounds(toScreen, src);
    if (bounds.empty()) return;
    ++draws_;
    const AffineTransform inv = toScreen.inverse();
    const uint32_t* texels = tex->data();
    auto texel = [&](int U, int V) {
        // Rounding, or a mirrored span starting exactly on the source's far edge, can give an
        // index one past the end; clamping repeats the edge texel instead.
        const int u = std::clamp(U >> kFix, su0, su1);
        const int v = std::clamp(V >> kFix, sv0, sv1);
        return texels[size_t(v) * size_t(tw) + size_t(u)];
    };

    if (Level* st = buildingLevel()) {
        uint8_t* m = st->mask.data();
        const uint32_t opacity = color.a;
        const bool all = st->thresholdAll;
        const uint32_t thr = st->threshold;
        raster(inv, src, bounds, [&](int y, int x0, int x1, int U, int V, int dU, int dV) {
            uint8_t* row = m + size_t(y) * size_t(width_);
            bool any = false;
            for (int x = x0; x < x1; ++x, U += dU, V += dV) {
                if (all || mul255(texel(U, V) >> 24, opacity) > thr) {
                    row[x] = 255;
                    any = true;
                }
            }
            if (any) {
                // The whole span is added even if few of its pixels passed. The mask still holds
                // zeros for the rest, so a wider box changes no result.
                st->touched.x0 = std::min(st->touched.x0, x0);
                st->touched.x1 = std::max(st->touched.x1, x1);
                st->touched.y0 = std::min(st->touched.y0, y);
                st->touched.y1 = std::max(st->touched.y1, y + 1);
            }
        });
        return;
    }

    const bool plain = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    const bool opaque = plain && tex->isOpaque();
    const Modulate mod = modulateFor(color);
    const Level* lvl = activeMask();
    const uint8_t* mask = lvl ? lvl->mask.data() : nullptr;
    raster(inv, src, bounds, [&](int y, int x0, int x1, int U, int V, int dU, int dV) {
        uint32_t* d = &pixels_[size_t(y) * size_t(width_)];
        const uint8_t* m = mask ? mask + size_t(y) * size_t(width_) : nullptr;
        if (dU == (1 << kFix) && dV == 0) {
            // Unscaled, unrotated row: consecutive texels.
            const int u = std::clamp(U >> kFix, su0, su1);
            const int v = std::clamp(V >> kFix, sv0, sv1);
            // Stops the run at the last source column: starting at texel 7 with su1 = 9, a span of
            // 5 pixels takes 3.
            const int n = std::min(x1 - x0, su1 - u + 1);
            const uint32_t* s = texels + size_t(v) * size_t(tw) + size_t(u);
            uint32_t* o = d + x0;
            if (opaque && !m) {
                memcpy(o, s, size_t(n) * 4);
            } else if (plain) {
                // An opaque texture under a mask comes here too; blend returns its texels
                // unchanged.
                for (int i = 0; i < n; ++i)
                    if (!m || m[x0 + i]) o[i] = blend(s[i], o[i]);
            } else {
                for (int i = 0; i < n; ++i)
                    if (!m || m[x0 + i]) o[i] = blend(mod(s[i]), o[i]);
            }
            return;
        }
        for (int x = x0; x < x1; ++x, U += dU, V += dV) {
            if (m && !m[x]) continue;
            const uint32_t t = texel(U, V);
            d[x] = opaque ? t : blend(plain ? t : mod(t), d[x]);
        }
    });
}

// --- Stencil ---

void SoftwareRenderer::beginStencil(bool inverted, float alphaThreshold) {
    // Popped levels stay in levels_, so one is added only at a new depth. This may move the
    // others, so the reference is taken afterwards.
    if (levels_.size() <= depth_) levels_.emplace_back();
    Level& l = levels_[depth_++];
    if (l.mask.size() != pixels_.size()) {
        l.mask.assign(pixels_.size(), 0);
    } else {
        // Only what the last use of this level may have set.
        for (int y = l.dirty.y0; y < l.dirty.y1; ++y)
            memset(&l.mask[size_t(y) * size_t(width_) + size_t(l.dirty.x0)], 0,
                   size_t(l.dirty.x1 - l.dirty.x0));
    }
    l.dirty = Box{0, 0, 0, 0};
    l.inverted = inverted;
    l.building = true;
    l.thresholdAll = alphaThreshold >= 1.0f;
    // Truncated, and compared with >: 0.5 becomes 127, so alpha 128 is the lowest that marks a
    // pixel. At 1 or more thresholdAll skips the texel test.
    l.threshold = uint8_t(std::clamp(alphaThreshold, 0.0f, 1.0f) * 255.0f);
    // Starts inside out so that the first span sets all four sides; if nothing is drawn it stays
    // empty.
    l.touched = Box{width_, height_, 0, 0};
    l.box = Box{0, 0, width_, height_};
}

void SoftwareRenderer::endStencil() {
    Level* l = buildingLevel();
    if (!l) return;
    l->building = false;
    const Level* parent = nullptr;
    // Searches below this level for the nearest finished stencil. Its mask already includes its
    // own parent's, so one AND covers the whole chain.
    for (size_t i = depth_ - 1; i > 0 && !parent; --i)
        if (!levels_[i - 1].building) parent = &levels_[i - 1];
    uint8_t* m = l->mask.data();
    if (l->inverted) {
        for (size_t i = 0; i < l->mask.size(); ++i) m[i] = m[i] ? 0 : 255;
        l->box = Box{0, 0, width_, height_};
    } else {
        l->box = l->touched.empty() ? Box{0, 0, 0, 0} : l->touched;
    }
    // Taken before the parent narrows the box, so it covers every byte that may be set. A level
    // popped without endStencil would keep an empty dirty box and its old marks.
    l->dirty = l->box;
    if (parent) {
        // Outside the box the mask is already zero.
        const uint8_t* pm = parent->mask.data();
        for (int y = l->box.y0; y < l->box.y1; ++y)
            for (int x = l->box.x0; x < l->box.x1; ++x) {
                const size_t i = size_t(y) * size_t(width_) + size_t(x);
                m[i] &= pm[i];
            }
        // An inverted parent leaves the box alone, and the AND above does the clipping by itself.
        if (!parent->inverted) {
            l->box.x0 = std::max(l->box.x0, parent->box.x0);
            l->box.y0 = std::max(l->box.y0, parent->box.y0);
            l->box.x1 = std::min(l->box.x1, parent->box.x1);
            l->box.y1 = std::min(l->box.y1, parent->box.y1);
            if (l->box.empty()) l->box = Box{0, 0, 0, 0};
        }
    }
}

// The mask and its dirty box stay behind for the next beginStencil at this depth. An extra pop
// does nothing.
void SoftwareRenderer::popStencil() {
    if (depth_ > 0) --depth_;
}

}  // namespace eng
