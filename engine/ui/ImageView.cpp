/*
 * Loads one picture, optionally narrows it to a part, and draws it stretched over the widget's
 * content size.
 */
#include "engine/ui/ImageView.h"

#include "engine/Renderer.h"

namespace eng::ui {

ImageView* ImageView::create(const std::string& file, TextureResType type) {
    ImageView* v = create();
    if (v) v->loadTexture(file, type);
    return v;
}

bool ImageView::loadTexture(const std::string& file, TextureResType type) {
    const bool ok = pic_.load(file, type);
    // A part chosen for the previous picture would not fit the new one, so loading returns to the
    // whole picture.
    hasSubRect_ = false;
    adaptSize(pic_.size());
    return ok;
}

void ImageView::setTextureRect(const Rect& rect) {
    subRect_ = rect;
    hasSubRect_ = true;
    adaptSize(rect.size);
}

void ImageView::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer || pic_.empty()) return;
    Rect src = pic_.rect();
    // The part is relative to the picture's own place in its texture: a picture at (100, 50) with
    // a part at (10, 5) is read from (110, 55).
    if (hasSubRect_) src = Rect(src.origin + subRect_.origin, subRect_.size);
    renderer->drawTexture(world, pic_.texture(), src, Rect(Vec2::ZERO, contentSize_),
                          Color4B(color_, opacity), false, false);
}

void ImageView::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const ImageView*>(model);
    if (!m) return;
    pic_ = m->pic_;
    subRect_ = m->subRect_;
    hasSubRect_ = m->hasSubRect_;
    scale9_ = m->scale9_;
}

}  // namespace eng::ui
