#pragma once
// What nodes draw with. The software renderer implements it; headless runs without one
// (visits then only update transforms).

#include "engine/Types.h"

namespace eng {

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;
    // A solid rectangle of the given size in the node space described by `world`.
    virtual void fillRect(const AffineTransform& world, const Size& size, const Color4B& color) = 0;
};

}  // namespace eng
