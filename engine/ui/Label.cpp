/*
 * Lays out text in lines and renders it into one texture. Changes to text, font or dimensions run
 * relayout(), which breaks the lines, sets the content size and marks the texture dirty.
 * getTexture() rebuilds the picture on the next draw, so several changes in a row cost one
 * rendering. Glyphs are rendered white and coloured only in draw(), so a colour change needs no
 * rebuild.
 */
#include "engine/ui/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Font.h"

namespace eng {

namespace {

// Characters that allow a line break on either side: U+4E2D is one, "A" (0x41) is not.
bool isWide(uint32_t cp) {
    return cp >= 0x2E80;
}

// Greedy wrapping of one paragraph to `maxWidth` pixels.
void wrapParagraph(TTF_Font* font, const std::string& para, int maxWidth, std::vector<std::string>& out) {
    FontManager* fm = FontManager::getInstance();
    // An empty paragraph measures 0 and is kept as an empty line, so "a\n\nb" has three lines.
    if (maxWidth <= 0 || fm->lineWidth(font, para) <= maxWidth) {
        out.push_back(para);
        return;
    }
    const std::vector<uint32_t> cps = utf8Decode(para);
    size_t start = 0;
    while (start < cps.size()) {
        // The candidate line is [start, end). It grows one character at a time and is measured as
        // a whole on each step.
        size_t end = start + 1;
        size_t lastBreak = 0;  // 0: none found yet
        while (end <= cps.size()) {
            if (fm->lineWidth(font, utf8Encode(cps, start, end)) > maxWidth) break;
            // A break at `end` puts cps[end] on the next line. With room for four equal
            // characters, "ab cd" notes a break at 2, overflows at end = 5, and gives "ab" and
            // "cd" once the space is skipped.
            if (end < cps.size() && (cps[end] == ' ' || isWide(cps[end]) || isWide(cps[end - 1])))
                lastBreak = end;
            ++end;
        }
        // Everything left fitted, so it becomes the last line.
        if (end > cps.size()) {
            out.push_back(utf8Encode(cps, start, cps.size()));
            break;
        }
        // `end` overflowed: cut at the last opportunity, or before `end` (at least one character).
        size_t cut = lastBreak > start ? lastBreak : std::max(start + 1, end - 1);
        out.push_back(utf8Encode(cps, start, cut));
        // The cut is at least start + 1, so the loop moves on even when a single character is
        // wider than maxWidth.
        start = cut;
        while (start < cps.size() && cps[start] == ' ') ++start;
    }
}

}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* l = create();
    // Fields are written directly instead of through the setters, which would each lay the text
    // out again.
    l->fontName_ = font;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->text_ = text;
    l->relayout();
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // No separate path is needed: FontManager recognises a font file by its extension.
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlign, vAlign);
}

Label::~Label() {
    if (texture_) texture_->release();
}

bool Label::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    // An unchanged text keeps its lines and its rendered texture.
    if (text == text_) return;
    text_ = text;
    relayout();
}

size_t Label::getStringLength() const {
    return utf8Length(text_);
}

void Label::setSystemFontName(const std::string& name) {
    fontName_ = name;
    relayout();
}

void Label::setSystemFontSize(float size) {
    fontSize_ = size;
    relayout();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    relayout();
}

void Label::setMaxLineWidth(float w) {
    maxLineWidth_ = w;
    relayout();
}

// A zero component leaves that side free: a size of (200, 0) wraps at 200 and lets the height
// follow the text.
void Label::setContentSize(const Size& s) {
    // Only the layout itself sets the size of a label; a caller's size is a dimension.
    if (!relayingOut_) {
        dimensions_ = s;
        relayout();
        return;
    }
    Node::setContentSize(s);
}

void Label::relayout() {
    // Fonts open at whole sizes, so 12.5 is rounded to 13; a size that rounds to 0 gives no font
    // and therefore no lines.
    TTF_Font* font = FontManager::getInstance()->font(fontName_, int(std::lround(fontSize_)));
    hasFont_ = font != nullptr;
    lines_.clear();
    lineWidths_.clear();
    lineHeight_ = FontManager::getInstance()->lineHeight(font);
    // The dimensions' width takes precedence over the max line width. Both wrap the text, but only
    // the former also fixes the content width below; 0 means no wrapping.
    const int wrap = int(dimensions_.width > 0 ? dimensions_.width : maxLineWidth_);
    if (font && !text_.empty()) {
        size_t pos = 0;
        // Each newline ends a paragraph, and the text after the last one is added too, so "a\n"
        // makes two lines, the second empty.
        while (true) {
            const size_t nl = text_.find('\n', pos);
            wrapParagraph(font, text_.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos),
                          wrap, lines_);
            if (nl == std::string::npos) break;
            pos = nl + 1;
        }
    }
    int maxW = 0;
    for (const std::string& l : lines_) {
        lineWidths_.push_back(FontManager::getInstance()->lineWidth(font, l));
        maxW = std::max(maxW, lineWidths_.back());
    }
    // The size starts as the widest line by the line count: three lines of height 20 give 60.
    // Dimensions above 0 then override their side.
    Size s(float(maxW), float(lineHeight_ * int(lines_.size())));
    if (dimensions_.width > 0) s.width = dimensions_.width;
    if (dimensions_.height > 0) s.height = dimensions_.height;
    relayingOut_ = true;
    Node::setContentSize(s);
    relayingOut_ = false;
    dirtyTexture_ = true;
}

Texture2D* Label::getTexture() {
    if (!dirtyTexture_) return texture_;
    // Cleared before the work starts, so a null result is also kept until the next change instead
    // of being tried again on each draw.
    dirtyTexture_ = false;
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    // Rounded up so that a fractional size does not lose its last pixel column or row.
    const int W = int(std::ceil(contentSize_.width)), H = int(std::ceil(contentSize_.height));
    if (lines_.empty() || W <= 0 || H <= 0) return nullptr;
    TTF_Font* font = FontManager::getInstance()->font(fontName_, int(std::lround(fontSize_)));
    if (!font) return nullptr;
    std::vector<uint32_t> px(size_t(W) * size_t(H), 0);
    const int textH = lineHeight_ * int(lines_.size());
    // Offset of the first line. It turns negative when the text is taller than the box: 60 centred
    // in 50 gives -5, and the rows outside are skipped below.
    int top = 0;
    if (vAlign_ == TextVAlignment::CENTER)
        top = (H - textH) / 2;
    else if (vAlign_ == TextVAlignment::BOTTOM)
        top = H - textH;
    for (size_t i = 0; i < lines_.size(); ++i) {
        int lw = 0, lh = 0;
        const std::vector<uint32_t> glyphs = FontManager::getInstance()->renderLine(font, lines_[i], lw, lh);
        // An empty line has no pixels but still takes its height, because y0 is computed from the
        // line index.
        if (glyphs.empty()) continue;
        int left = 0;
        if (hAlign_ == TextHAlignment::CENTER)
            left = (W - lw) / 2;
        else if (hAlign_ == TextHAlignment::RIGHT)
            left = W - lw;
        const int y0 = top + int(i) * lineHeight_;
        for (int y = 0; y < lh; ++y) {
            const int ty = y0 + y;
            if (ty < 0 || ty >= H) continue;
            for (int x = 0; x < lw; ++x) {
                const int tx = left + x;
                if (tx < 0 || tx >= W) continue;
                px[size_t(ty) * size_t(W) + size_t(tx)] = glyphs[size_t(y) * size_t(lw) + size_t(x)];
            }
        }
    }
    texture_ = Texture2D::createWithPixels(W, H, px);
    // The label holds its own reference, released on the next rebuild or in the destructor;
    // callers only borrow the pointer.
    if (texture_) texture_->retain();
    return texture_;
}

void Label::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    Texture2D* tex = getTexture();
    if (!tex) return;
    // Text colour and node colour multiply per channel, truncating: 200 with 128 gives 100.
    // Opacity scales the text's own alpha in the same way.
    const Color4B c(
        uint8_t(unsigned(textColor_.r) * color_.r / 255), uint8_t(unsigned(textColor_.g) * color_.g / 255),
        uint8_t(unsigned(textColor_.b) * color_.b / 255), uint8_t(unsigned(textColor_.a) * opacity / 255));
    const Size ts = tex->getContentSize();
    renderer->drawTexture(world, tex, Rect(Vec2::ZERO, ts), Rect(Vec2::ZERO, ts), c, false, false);
}

}  // namespace eng
