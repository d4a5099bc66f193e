/*
 * Draws a string as a row of equal cells cut from one texture. initWithString loads and retains
 * the picture and stores the cell size, setString derives the content size from them, and draw
 * turns each byte into a cell number and issues one textured quad for it. The texture reference is
 * held until it is replaced or the label is destroyed.
 */
#include "engine/ui/LabelAtlas.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"

namespace eng {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
    auto* l = new LabelAtlas;
    if (!l->initWithString(text, charMapFile, itemWidth, itemHeight, startChar)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

LabelAtlas::~LabelAtlas() {
    if (tex_) tex_->release();
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startChar) {
    if (itemWidth <= 0 || itemHeight <= 0) {
        ENG_LOGE("bitmap digits %s: glyph cells must have a size", charMapFile.c_str());
        return false;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(charMapFile);
    if (!t) return false;
    // Both failure checks come before this point, so a failed call leaves an earlier picture, cell
    // size and text as they were.
    if (tex_) tex_->release();
    tex_ = t;
    tex_->retain();
    file_ = charMapFile;
    itemW_ = itemWidth;
    itemH_ = itemHeight;
    start_ = startChar;
    text_.clear();
    // Must follow the cell sizes, which setString multiplies into the content size.
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(float(itemW_) * float(text_.size()), float(itemH_)));
}

void LabelAtlas::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer || !tex_) return;
    const int cols = tex_->getPixelsWide() / itemW_;
    const int rows = tex_->getPixelsHigh() / itemH_;
    if (cols <= 0 || rows <= 0) return;
    const Color4B c(color_, opacity);
    for (size_t i = 0; i < text_.size(); ++i) {
        // The unsigned cast keeps bytes above 127 from turning negative. With start_ 48 and four
        // columns, '7' (55) gives index 7, that is column 3 of row 1.
        const int idx = int(static_cast<unsigned char>(text_[i])) - start_;
        if (idx < 0 || idx >= cols * rows) continue;
        const Rect src(float((idx % cols) * itemW_), float((idx / cols) * itemH_), float(itemW_),
                       float(itemH_));
        // Uses the string position, so a skipped character leaves an empty cell and the text still
        // matches its content size.
        const Rect dst(float(i) * float(itemW_), 0, float(itemW_), float(itemH_));
        renderer->drawTexture(world, tex_, src, dst, c, false, false);
    }
}

}  // namespace eng
