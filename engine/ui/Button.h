#pragma once
// A button: normal / pressed / disabled pictures (missing ones fall back to the normal
// picture), an optional title text drawn centred on it, and an optional press zoom that
// scales the drawn picture (not the node, so screens may run their own scale actions).

#include <memory>
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng {
class Label;
}

namespace eng::ui {

class Button : public Widget {
  public:
    ENG_CREATE_FUNC(Button)
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    ~Button() override;
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    // False when the picture cannot be loaded.
    bool loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalFile() const { return normal_.file(); }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& c);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const std::string& name);
    std::string getTitleFontName() const;
    Label* getTitleRenderer() const { return title_; }

    void setPressedActionEnabled(bool on) { zoomOnPress_ = on; }
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    // The drawn picture grows by this fraction while pressed (default 0.1).
    void setZoomScale(float s) { zoom_ = s; }
    float getZoomScale() const { return zoom_; }

    Size getVirtualRendererSize() const override { return normal_.size(); }
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    Widget* createCloneInstance() const override { return Button::create(); }
    void copySpecialProperties(const Widget* model) override;
    Label* title();

    Picture normal_, pressed_, disabled_;
    Label* title_ = nullptr;
    bool zoomOnPress_ = false;
    float zoom_ = 0.1f;
};

}  // namespace eng::ui
