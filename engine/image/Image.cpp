/*
 * Turns picture files or bytes into a plain RGBA pixel array, and writes such arrays back as PNG
 * or JPEG. Both the file and the memory loaders end in decode(), which uses SDL_image and copies
 * the result out, so no SDL surface outlives a call. On failure they return false and leave the
 * reason in error_.
 */
#include "engine/image/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

// Runs before any decode or save. `done` is set before the attempt, so an incomplete init is
// logged once and not retried.
void initCodecs() {
    static bool done = false;
    if (done) return;
    done = true;
    const int want = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(want) & want) != want) ENG_LOGW("image: codec init incomplete: %s", IMG_GetError());
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = strlen(suffix);
    // The length test keeps the pointer inside the string when the name is shorter than the
    // suffix.
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

}  // namespace

// The new image is autoreleased, so a caller that keeps it must retain it.
Image* Image::create() {
    auto* img = new Image;
    img->autorelease();
    return img;
}

bool Image::initWithImageFile(const std::string& name) {
    path_ = FileUtils::getInstance()->fullPathForFilename(name);
    if (path_.empty()) {
        error_ = "file not found";
        ENG_LOGE("image %s: file not found", name.c_str());
        return false;
    }
    bool ok = false;
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path_, &ok);
    if (!ok) {
        error_ = "cannot read file";
        ENG_LOGE("image %s: cannot read file", path_.c_str());
        return false;
    }
    if (!decode(bytes.data(), bytes.size())) {
        ENG_LOGE("image %s: does not decode (%s)", path_.c_str(), error_.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    if (!decode(data, size)) {
        ENG_LOGE("image data: does not decode (%s)", error_.c_str());
        return false;
    }
    return true;
}

bool Image::initWithPixels(int width, int height, std::vector<uint32_t> rgba) {
    // The product is taken in size_t, as 65536 x 65536 would overflow int. A rejected buffer
    // leaves the current picture untouched, unlike a failed decode.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height)) {
        error_ = "bad pixel buffer";
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

bool Image::decode(const uint8_t* data, size_t size) {
    // The old picture is cleared first, so a failed decode leaves an empty image.
    width_ = height_ = 0;
    pixels_.clear();
    if (!data || size == 0) {
        error_ = "empty file";
        return false;
    }
    initCodecs();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes SDL_image close `rw`, on failure too.
    SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!raw) {
        error_ = IMG_GetError();
        if (error_.empty()) error_ = "unknown format";
        return false;
    }
    // ABGR8888 names the bytes from the high end of the uint32, so red lands in the low byte:
    // opaque red is 0xFF0000FF.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) {
        error_ = SDL_GetError();
        return false;
    }
    width_ = s->w;
    height_ = s->h;
    pixels_.resize(size_t(width_) * size_t(height_));
    SDL_LockSurface(s);
    // Copied row by row because a surface's pitch may exceed width * 4.
    for (int y = 0; y < height_; ++y)
        memcpy(&pixels_[size_t(y) * size_t(width_)],
               static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(width_) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return width_ > 0 && height_ > 0;
}

bool Image::saveToFile(const std::string& path) const {
    if (pixels_.empty()) return false;
    return savePixels(pixels_.data(), width_, height_, path);
}

bool Image::savePixels(const uint32_t* rgba, int width, int height, const std::string& path) {
    if (!rgba || width <= 0 || height <= 0) return false;
    initCodecs();
    // The surface borrows the caller's buffer, and freeing it leaves those pixels alone. The cast
    // is needed only because SDL takes a non-const pointer; saving just reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(rgba), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        ENG_LOGE("image save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc;
    if (endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg"))
        rc = IMG_SaveJPG(s, path.c_str(), 90);
    else
        rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        ENG_LOGE("image save %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
