/*
 * Paints a panel in layers: first an optional solid or gradient fill, then the background picture,
 * both over the content rectangle. When clipping is on, the hooks around the content visit draw
 * that same rectangle into a stencil and pop it afterwards.
 */
#include "engine/ui/Layout.h"

#include "engine/Renderer.h"

namespace eng::ui {

bool Layout::init() {
    Widget::init();
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    ignoreSize_ = false;
    return true;
}

bool Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    return bgImage_.load(file, type);
}

bool Layout::clipContainsWorldPoint(const Vec2& world) const {
    return nodeContainsWorldPoint(this, world);
}

void Layout::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    // The fill has its own opacity, multiplied by the node's; the picture below uses only the
    // node's.
    const uint8_t a = uint8_t(unsigned(bgOpacity_) * opacity / 255);
    if (bgType_ == BackGroundColorType::SOLID) {
        renderer->fillRect(world, contentSize_, Color4B(bgColor_, a));
    } else if (bgType_ == BackGroundColorType::GRADIENT) {
        constexpr int kBands = 16;
        const float h = contentSize_.height / kBands;
        for (int i = 0; i < kBands; ++i) {
            const float t = (i + 0.5f) / kBands;  // 0 at the bottom
            // Samples the colour at the middle of each band. From 100 at the bottom to 200 at the
            // top, the lowest band (t = 0.03125) gets 103 and the highest (t = 0.96875) gets 196.
            auto mix = [t](uint8_t top, uint8_t bottom) { return uint8_t(bottom + (top - bottom) * t); };
            const Color4B c(mix(bgColor_.r, bgEnd_.r), mix(bgColor_.g, bgEnd_.g), mix(bgColor_.b, bgEnd_.b),
                            a);
            renderer->fillRect(world.concat(AffineTransform{1, 0, 0, 1, 0, h * i}),
                               Size(contentSize_.width, h), c);
        }
    }
    bgImage_.draw(renderer, world, Rect(Vec2::ZERO, contentSize_), Color4B(color_, opacity));
}

void Layout::onBeforeVisitContent(Renderer* renderer) {
    // clipping_ must not change between this hook and onAfterVisitContent, or the stencil push and
    // pop no longer pair up.
    if (!clipping_) return;
    renderer->beginStencil(false, 1.0f);
    renderer->fillRect(world_, contentSize_, Color4B::WHITE);
    renderer->endStencil();
}

void Layout::onAfterVisitContent(Renderer* renderer) {
    if (clipping_) renderer->popStencil();
}

void Layout::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Layout*>(model);
    // A model that is not a Layout copies nothing.
    if (!m) return;
    bgType_ = m->bgType_;
    bgColor_ = m->bgColor_;
    bgEnd_ = m->bgEnd_;
    bgOpacity_ = m->bgOpacity_;
    bgImage_ = m->bgImage_;
    clipping_ = m->clipping_;
}

}  // namespace eng::ui
