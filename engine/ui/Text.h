#pragma once
// Text widgets: a system-font text, and bitmap-digit text cut from a picture of glyph
// cells. Both size themselves to the text unless a size was set.

#include <string>

#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"

namespace eng {
class LabelAtlas;
}

namespace eng::ui {

class Text : public Widget {
  public:
    ENG_CREATE_FUNC(Text)
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    ~Text() override;
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const;
    size_t getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const;
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const;
    void setTextHorizontalAlignment(TextHAlignment a);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment a);
    TextVAlignment getTextVerticalAlignment() const;
    // Wraps and aligns the text inside this area (and sizes the widget to it).
    void setTextAreaSize(const Size& size);
    Label* getVirtualRenderer() const { return label_; }

    Size getVirtualRendererSize() const override;
    void setContentSize(const Size& s) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    Widget* createCloneInstance() const override { return Text::create(); }
    void copySpecialProperties(const Widget* model) override;
    void refit();

    Label* label_ = nullptr;
};

class TextAtlas : public Widget {
  public:
    ENG_CREATE_FUNC(TextAtlas)
    // `startCharMap` is the character of the first cell, e.g. "0".
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    ~TextAtlas() override;

    // False when the picture cannot be loaded.
    bool setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    void setString(const std::string& text);
    const std::string& getString() const;
    size_t getStringLength() const { return getString().size(); }
    LabelAtlas* getVirtualRenderer() const { return atlas_; }

    Size getVirtualRendererSize() const override;
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    Widget* createCloneInstance() const override { return TextAtlas::create(); }
    void copySpecialProperties(const Widget* model) override;

    LabelAtlas* atlas_ = nullptr;
    std::string text_;
};

}  // namespace eng::ui
