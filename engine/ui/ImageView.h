#pragma once
// A picture widget. Its size follows the picture unless a size was set, which stretches it.

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class ImageView : public Widget {
  public:
    ENG_CREATE_FUNC(ImageView)
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);

    // False when the picture is missing or does not decode (the view then shows nothing).
    bool loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getRenderFile() const { return pic_.file(); }
    bool hasPicture() const { return !pic_.empty(); }
    // Shows only this part of the picture (pixels, origin top-left).
    void setTextureRect(const Rect& rect);
    // Accepted for layouts made with nine-slicing; the picture is stretched whole.
    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }

    Size getVirtualRendererSize() const override { return pic_.size(); }
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    Widget* createCloneInstance() const override { return ImageView::create(); }
    void copySpecialProperties(const Widget* model) override;

    Picture pic_;
    Rect subRect_;
    bool hasSubRect_ = false;
    bool scale9_ = false;
};

}  // namespace eng::ui
