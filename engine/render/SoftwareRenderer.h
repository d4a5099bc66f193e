#pragma once
// Draws the scene graph into an RGBA surface in memory (no display needed): textured
// quads under any affine transform (nearest texel, sampled at pixel centres so that
// neighbouring tiles never leave seams), solid rectangles, opacity and colour tint, and
// stencil clipping. The surface has the design size; row 0 is the top of the screen.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Renderer.h"

namespace eng {

class SoftwareRenderer : public Renderer {
  public:
    SoftwareRenderer(int width, int height);

    void beginFrame(const Color4B& clear) override;
    void endFrame() override {}
    void fillRect(const AffineTransform& world, const Size& size, const Color4B& color) override;
    void drawTexture(const AffineTransform& world, const Texture2D* tex, const Rect& src, const Rect& dst,
                     const Color4B& color, bool flipX, bool flipY) override;
    void beginStencil(bool inverted, float alphaThreshold) override;
    void endStencil() override;
    void popStencil() override;

    int width() const { return width_; }
    int height() const { return height_; }
    // Premultiplied RGBA, red in the low byte; rows from the top.
    const uint32_t* pixels() const { return pixels_.data(); }
    // The colour at design coordinates (origin bottom-left), alpha un-premultiplied.
    Color4B colorAt(int x, int y) const;
    // PNG, or JPEG when the name ends in .jpg / .jpeg.
    bool saveToFile(const std::string& path) const;
    // Quads and rectangles drawn since beginFrame.
    unsigned drawCount() const { return draws_; }

  private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, in pixels
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Level {
        std::vector<uint8_t> mask;
        Box box;      // pixels outside are 0 (when not inverted)
        Box touched;  // covered while the stencil was being drawn
        Box dirty;    // where the mask may be non-zero (cleared at the next beginStencil)
        bool inverted = false;
        bool building = true;
        uint8_t threshold = 0;
        bool thresholdAll = true;
    };
    // Screen-to-source mapping: u = a*x + c*y + tx, v = b*x + d*y + ty at pixel centres.
    template <class Pixel>
    void raster(const AffineTransform& inv, const Rect& uv, const Box& bounds, Pixel&& pixel);
    Box screenBounds(const AffineTransform& toScreen, const Rect& r) const;
    Box clipBox() const;
    Level* buildingLevel();
    const Level* activeMask() const;

    int width_, height_;
    std::vector<uint32_t> pixels_;
    std::vector<Level> levels_;
    size_t depth_ = 0;
    unsigned draws_ = 0;
};

}  // namespace eng
