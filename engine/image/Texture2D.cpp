/*
 * Turns straight-alpha pixels, given directly or taken from a decoded image, into an autoreleased
 * premultiplied texture, noting on the way whether it is fully opaque.
 */
#include "engine/image/Texture2D.h"

#include "engine/image/Image.h"

namespace eng {

uint32_t Texture2D::premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    // Adding 127 rounds the division to the nearest value: channel 200 at alpha 128 gives 25727 /
    // 255 = 100.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return mul(p & 0xff) | mul((p >> 8) & 0xff) << 8 | mul((p >> 16) & 0xff) << 16 | a << 24;
}

Texture2D* Texture2D::createWithPixels(int width, int height, const std::vector<uint32_t>& rgba) {
    // Multiplying as size_t keeps large dimensions from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height)) return nullptr;
    auto* t = new Texture2D;
    t->width_ = width;
    t->height_ = height;
    t->pixels_.resize(rgba.size());
    bool opaque = true;
    for (size_t i = 0; i < rgba.size(); ++i) {
        t->pixels_[i] = premultiply(rgba[i]);
        opaque = opaque && (rgba[i] >> 24) == 255;
    }
    t->opaque_ = opaque;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithImage(const Image* image) {
    if (!image) return nullptr;
    Texture2D* t = createWithPixels(image->getWidth(), image->getHeight(), image->pixels());
    if (t) t->path_ = image->getFilePath();
    return t;
}

}  // namespace eng
