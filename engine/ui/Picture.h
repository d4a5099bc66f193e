#pragma once
// A picture a widget shows: a texture and the part of it, loaded from a file or from a
// sprite frame of the frame cache, drawn stretched over a rectangle.

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Widget.h"

namespace eng {

class Renderer;

namespace ui {

class Picture {
  public:
    // False (logged) when the file or frame cannot be had; the picture is then empty.
    bool load(const std::string& file, TextureResType type);
    void clear();
    bool empty() const { return !tex_; }
    Size size() const { return rect_.size; }
    const std::string& file() const { return file_; }
    TextureResType type() const { return type_; }
    Texture2D* texture() const { return tex_.get(); }
    const Rect& rect() const { return rect_; }
    void draw(Renderer* r, const AffineTransform& world, const Rect& dst, const Color4B& color) const;

  private:
    RefPtr<Texture2D> tex_;
    Rect rect_;
    std::string file_;
    TextureResType type_ = TextureResType::LOCAL;
};

}  // namespace ui
}  // namespace eng
