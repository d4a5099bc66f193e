#pragma once
// A plain coloured rectangle of the node's content size: the stand-in for layout backgrounds
// and pictures until the engine's sprites and layout files are available here.

#include <string>

#include "engine/Node.h"

class ColorFill : public eng::Node {
public:
    static ColorFill* create(const eng::Color4B& color, const eng::Size& size);
    void draw(eng::Renderer* renderer, const eng::AffineTransform& world, uint8_t parentOpacity) override;

    const eng::Color4B& getFillColor() const { return fill_; }
    // The picture this fill stands for (kept for when pictures can be shown).
    void setPictureName(const std::string& name) { picture_ = name; }
    const std::string& getPictureName() const { return picture_; }

private:
    eng::Color4B fill_;
    std::string picture_;
};

// A text in a system font, kept as data until the engine's labels are available here.
class TextNode : public eng::Node {
public:
    static TextNode* create(const std::string& text, const std::string& font, float size);
    const std::string& getString() const { return text_; }
    void setString(const std::string& t) { text_ = t; }
    const std::string& getFontName() const { return font_; }
    float getFontSize() const { return size_; }

private:
    std::string text_;
    std::string font_;
    float size_ = 0;
};
