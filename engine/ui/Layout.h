#pragma once
// A panel: a widget that can fill itself with a colour (solid or a vertical gradient)
// and a stretched background picture, and clip its children to its rectangle.

#include "engine/ui/Clipper.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Layout : public Widget, public Clipper {
  public:
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    ENG_CREATE_FUNC(Layout)
    bool init() override;

    void setBackGroundColorType(BackGroundColorType t) { bgType_ = t; }
    BackGroundColorType getBackGroundColorType() const { return bgType_; }
    void setBackGroundColor(const Color3B& c) { bgColor_ = c; }
    // Gradient from `start` at the top to `end` at the bottom.
    void setBackGroundColor(const Color3B& start, const Color3B& end) {
        bgColor_ = start;
        bgEnd_ = end;
    }
    const Color3B& getBackGroundColor() const { return bgColor_; }
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
    bool setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void removeBackGroundImage() { bgImage_.clear(); }
    const Picture& getBackGroundImage() const { return bgImage_; }

    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClipping() const override { return clipping_; }
    bool clipContainsWorldPoint(const Vec2& world) const override;

    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    void onBeforeVisitContent(Renderer* renderer) override;
    void onAfterVisitContent(Renderer* renderer) override;
    Widget* createCloneInstance() const override { return Layout::create(); }
    void copySpecialProperties(const Widget* model) override;

    BackGroundColorType bgType_ = BackGroundColorType::NONE;
    Color3B bgColor_, bgEnd_;
    uint8_t bgOpacity_ = 255;
    Picture bgImage_;
    bool clipping_ = false;
};

// The layout editor's name for the same thing.
using Panel = Layout;

}  // namespace eng::ui
