#pragma once
// Layers: full-screen containers whose origin sits at their position (the anchor is
// ignored), and colour layers that fill their size with one colour.

#include "engine/Node.h"

namespace eng {

class Layer : public Node {
  public:
    ENG_CREATE_FUNC(Layer)
    bool init() override;
};

class LayerColor : public Layer {
  public:
    ENG_CREATE_FUNC(LayerColor)
    // The whole window, or the given size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;
};

// Solid rectangles in node space (stencils, markers).
class DrawNode : public Node {
  public:
    ENG_CREATE_FUNC(DrawNode)
    // From `origin` to `dest` (any two opposite corners).
    void drawSolidRect(const Vec2& origin, const Vec2& dest, const Color4B& color);
    void clear() { rects_.clear(); }
    size_t rectCount() const { return rects_.size(); }
    // Union of the rectangles, node space (hit tests through a stencil).
    Rect getDrawnBounds() const;

    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    struct Item {
        Rect rect;
        Color4B color;
    };
    std::vector<Item> rects_;
};

}  // namespace eng
