#pragma once
// A picture ready to draw: premultiplied RGBA (same byte order as Image), kept in memory
// for the software renderer. Textures are immutable once made.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Image;

class Texture2D : public Ref {
  public:
    static Texture2D* createWithImage(const Image* image);
    // `rgba` is straight alpha; it is premultiplied here.
    static Texture2D* createWithPixels(int width, int height, const std::vector<uint32_t>& rgba);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // One texel is one design unit.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const uint32_t* data() const { return pixels_.data(); }
    uint32_t texel(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    // Every texel fully opaque: the renderer may copy instead of blending.
    bool isOpaque() const { return opaque_; }
    // The file it came from ("" when made in memory).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }

    static uint32_t premultiply(uint32_t straight);

  private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    bool opaque_ = false;
    std::string path_;
};

}  // namespace eng
