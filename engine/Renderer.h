#pragma once
// What nodes draw with. The software renderer implements it; headless runs without one
// (visits then only update transforms).

#include "engine/Types.h"

namespace eng {

class Texture2D;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;
    // A solid rectangle of the given size in the node space described by `world`.
    virtual void fillRect(const AffineTransform& world, const Size& size, const Color4B& color) = 0;
    // The texel rectangle `src` of a picture (pixels, origin at the picture's top-left)
    // stretched over `dst` (node space, y up). `color` multiplies the texels; its alpha is
    // the opacity.
    virtual void drawTexture(const AffineTransform& /*world*/, const Texture2D* /*tex*/, const Rect& /*src*/,
                             const Rect& /*dst*/, const Color4B& /*color*/, bool /*flipX*/, bool /*flipY*/) {}
    // Clipping. Everything drawn between beginStencil and endStencil shapes a stencil
    // instead of the picture: with alphaThreshold >= 1 every covered pixel counts, below
    // that only pixels whose alpha is above threshold * 255. After endStencil drawing is
    // limited to the stencil (or to its outside when inverted), intersected with any
    // enclosing stencil, until the matching popStencil.
    virtual void beginStencil(bool /*inverted*/, float /*alphaThreshold*/) {}
    virtual void endStencil() {}
    virtual void popStencil() {}
};

}  // namespace eng
