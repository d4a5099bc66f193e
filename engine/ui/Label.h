#pragma once
// A text in a system font. The content size follows the text (lines joined by '\n',
// wrapped at the dimensions' width or the max line width when set; Chinese text wraps
// between any two characters, other text at spaces) unless dimensions are set, which fix
// it; alignment places the lines inside. Glyphs are rendered only when drawn.

#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
  public:
    ENG_CREATE_FUNC(Label)
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    // A font file; falls back like any system font name when it does not exist.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    ~Label() override;
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Characters, not bytes.
    size_t getStringLength() const;
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float w) { setDimensions(w, dimensions_.height); }
    void setMaxLineWidth(float w);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment h) {
        hAlign_ = h;
        dirtyTexture_ = true;
    }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        hAlign_ = h;
        vAlign_ = v;
        dirtyTexture_ = true;
    }
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h); }
    void setVerticalAlignment(TextVAlignment v) {
        vAlign_ = v;
        dirtyTexture_ = true;
    }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    int getStringNumLines() const { return int(lines_.size()); }
    float getLineHeight() const { return float(lineHeight_); }
    // Whether a font could be opened for this label.
    bool hasFont() const { return hasFont_; }

    void setContentSize(const Size& s) override;
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;
    // The rendered text picture (built on demand; null for an empty text).
    Texture2D* getTexture();

  protected:
    Label() = default;
    void relayout();

  private:
    std::string text_;
    std::string fontName_ = "Helvetica";
    float fontSize_ = 12;
    Color4B textColor_ = Color4B::WHITE;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    std::vector<std::string> lines_;
    std::vector<int> lineWidths_;
    int lineHeight_ = 0;
    bool hasFont_ = false;
    bool dirtyTexture_ = true;
    bool relayingOut_ = false;
    Texture2D* texture_ = nullptr;
};

}  // namespace eng
