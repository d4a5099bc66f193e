#pragma once
// A decoded picture in memory: straight (not premultiplied) RGBA, one uint32 per pixel
// with red in the low byte and alpha in the high byte, rows from the top.
// Decoding goes through SDL_image (PNG, JPEG); a file that does not decode fails init.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class Image : public Ref {
  public:
    static Image* create();
    // Looks the name up through FileUtils. False (and a logged error) when the file is
    // missing or does not decode; lastError() says which.
    bool initWithImageFile(const std::string& name);
    bool initWithImageData(const uint8_t* data, size_t size);
    bool initWithPixels(int width, int height, std::vector<uint32_t> rgba);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    std::vector<uint32_t>& pixels() { return pixels_; }
    uint32_t pixelAt(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const std::string& getFilePath() const { return path_; }
    const std::string& lastError() const { return error_; }

    // PNG unless the name ends in .jpg / .jpeg.
    bool saveToFile(const std::string& path) const;
    // Same, for any RGBA buffer (screen captures).
    static bool savePixels(const uint32_t* rgba, int width, int height, const std::string& path);

    static uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    static uint8_t red(uint32_t p) { return uint8_t(p); }
    static uint8_t green(uint32_t p) { return uint8_t(p >> 8); }
    static uint8_t blue(uint32_t p) { return uint8_t(p >> 16); }
    static uint8_t alpha(uint32_t p) { return uint8_t(p >> 24); }

  private:
    Image() = default;
    bool decode(const uint8_t* data, size_t size);

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    std::string path_;
    std::string error_;
};

}  // namespace eng
