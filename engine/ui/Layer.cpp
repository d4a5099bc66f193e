/*
 * Sets up window-sized layers, a layer that fills itself with one colour, and a node that collects
 * rectangles and replays them in insertion order. A colour layer splits its colour between the
 * node's colour and opacity, and its draw takes alpha from the opacity passed in. DrawNode keeps
 * its rectangles until clear(), and both its drawing and its bounds read that same list.
 */
#include "engine/ui/Layer.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor;
    if (!l->initWithColor(color, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call matters: a virtual init() would land in LayerColor::init, which calls
    // back here without end. It also sets the window size, so the requested size has to be applied
    // afterwards.
    Layer::init();
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (renderer) renderer->fillRect(world, contentSize_, Color4B(color_, opacity));
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4B& color) {
    // Taking the minimum and maximum per axis accepts the corners in either order: (30, 5) to (10,
    // 25) is stored as origin (10, 5), size 20 x 20.
    const float x0 = std::min(origin.x, dest.x), y0 = std::min(origin.y, dest.y);
    rects_.push_back({Rect(x0, y0, std::max(origin.x, dest.x) - x0, std::max(origin.y, dest.y) - y0), color});
}

Rect DrawNode::getDrawnBounds() const {
    if (rects_.empty()) return Rect::ZERO;
    // Starts from the first rectangle, not from zero, so the node's origin is not drawn into the
    // union.
    float x0 = rects_[0].rect.getMinX(), y0 = rects_[0].rect.getMinY();
    float x1 = rects_[0].rect.getMaxX(), y1 = rects_[0].rect.getMaxY();
    for (const Item& it : rects_) {
        x0 = std::min(x0, it.rect.getMinX());
        y0 = std::min(y0, it.rect.getMinY());
        x1 = std::max(x1, it.rect.getMaxX());
        y1 = std::max(y1, it.rect.getMaxY());
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    for (const Item& it : rects_) {
        // fillRect takes a size but no origin, so the rectangle's offset is put into the
        // transform.
        AffineTransform at = world.concat(AffineTransform{1, 0, 0, 1, it.rect.origin.x, it.rect.origin.y});
        Color4B c = it.color;
        // Scales the rectangle's own alpha by the node's: 128 at opacity 128 gives 64.
        c.a = uint8_t(unsigned(c.a) * opacity / 255);
        renderer->fillRect(at, it.rect.size, c);
    }
}

}  // namespace eng
