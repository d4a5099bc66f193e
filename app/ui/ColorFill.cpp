/*
 * Creates autoreleased nodes: a rectangle painted through the renderer, and a text that is stored
 * without being drawn here.
 */
#include "app/ui/ColorFill.h"

#include "engine/Renderer.h"

ColorFill* ColorFill::create(const eng::Color4B& color, const eng::Size& size) {
    auto* n = new ColorFill;
    n->fill_ = color;
    n->setContentSize(size);
    n->autorelease();
    return n;
}

void ColorFill::draw(eng::Renderer* renderer, const eng::AffineTransform& world, uint8_t parentOpacity) {
    if (!renderer) return;
    eng::Color4B c = fill_;
    // The product is formed in int, so it cannot overflow a byte: alpha 200 under parent opacity
    // 128 gives 25600 / 255 = 100.
    c.a = static_cast<uint8_t>(c.a * parentOpacity / 255);
    renderer->fillRect(world, getContentSize(), c);
}

TextNode* TextNode::create(const std::string& text, const std::string& font, float size) {
    auto* n = new TextNode;
    n->text_ = text;
    n->font_ = font;
    n->size_ = size;
    n->autorelease();
    return n;
}
