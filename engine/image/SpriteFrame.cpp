/*
 * Builds autoreleased frames that pair a texture with a rectangle, loading the texture through the
 * cache when given a file name.
 */
#include "engine/image/SpriteFrame.h"

#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* tex, const Rect& rect) {
    if (!tex) return nullptr;
    auto* f = new SpriteFrame;
    f->tex_ = tex;
    // Balanced by the release in the destructor.
    tex->retain();
    f->rect_ = rect;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (tex_) tex_->release();
}

}  // namespace eng
