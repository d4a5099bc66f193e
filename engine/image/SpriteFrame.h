#pragma once
// A named piece of a picture: the texture and a rectangle in its pixels (origin at the
// picture's top-left), which becomes a sprite's content size.

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
  public:
    // Null when the picture cannot be loaded.
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* tex, const Rect& rect);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return tex_; }
    const Rect& getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }

  private:
    SpriteFrame() = default;
    Texture2D* tex_ = nullptr;
    Rect rect_;
};

}  // namespace eng
