/*
 * Shows text on a widget in two ways: Text draws through a system-font Label, and TextAtlas
 * through a LabelAtlas. Each widget holds its own reference to that renderer, draws it from draw()
 * and not as a child, and releases it in the destructor. A new string or font goes to the renderer
 * first and is measured afterwards, so that adaptSize can resize the widget unless a fixed size
 * was set. Text needs init() to have made its label before the setters run, while TextAtlas works
 * without an atlas and then has zero natural size.
 */
#include "engine/ui/Text.h"

#include "engine/ui/LabelAtlas.h"

namespace eng::ui {

// --- Text ---

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    // create() must have run init(), since label_ is used at once. The font goes straight to the
    // label, so the widget is measured once, in setString.
    Text* t = create();
    if (!t) return nullptr;
    t->label_->setSystemFontName(fontName);
    t->label_->setSystemFontSize(fontSize);
    t->setString(text);
    return t;
}

Text::~Text() {
    if (label_) label_->release();
}

bool Text::init() {
    Widget::init();
    label_ = Label::createWithSystemFont("", "Helvetica", 10);
    // The label is not added as a child, so this reference keeps it alive until the destructor
    // releases it.
    label_->retain();
    label_->setAnchorPoint(Vec2::ZERO);
    refit();
    return true;
}

void Text::refit() {
    adaptSize(label_->getContentSize());
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    refit();
}
const std::string& Text::getString() const {
    return label_->getString();
}
size_t Text::getStringLength() const {
    return label_->getStringLength();
}
void Text::setFontSize(float size) {
    label_->setSystemFontSize(size);
    refit();
}
float Text::getFontSize() const {
    return label_->getSystemFontSize();
}
void Text::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
    refit();
}
const std::string& Text::getFontName() const {
    return label_->getSystemFontName();
}
void Text::setTextColor(const Color4B& c) {
    label_->setTextColor(c);
}
const Color4B& Text::getTextColor() const {
    return label_->getTextColor();
}
void Text::setTextHorizontalAlignment(TextHAlignment a) {
    label_->setHorizontalAlignment(a);
}
TextHAlignment Text::getTextHorizontalAlignment() const {
    return label_->getHorizontalAlignment();
}
void Text::setTextVerticalAlignment(TextVAlignment a) {
    label_->setVerticalAlignment(a);
}
TextVAlignment Text::getTextVerticalAlignment() const {
    return label_->getVerticalAlignment();
}

void Text::setTextAreaSize(const Size& size) {
    // The size is read back from the label once the area is set, so the widget gets what the label
    // reports. Calling Node's version skips Text::setContentSize, which would set the label's
    // dimensions again.
    label_->setDimensions(size.width, size.height);
    ignoreSize_ = false;
    settingSize_ = true;
    Node::setContentSize(label_->getContentSize());
    settingSize_ = false;
}

Size Text::getVirtualRendererSize() const {
    return label_->getContentSize();
}

void Text::setContentSize(const Size& s) {
    // The base call clears ignoreSize_ unless settingSize_ is on, so it has to come before the
    // check below. adaptSize calls Node's version directly, so a measured size does not become a
    // wrap area.
    Widget::setContentSize(s);
    // A text given a size wraps and aligns inside it.
    if (!ignoreSize_ && label_) label_->setDimensions(s.width, s.height);
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
    // The wrap area is cleared first, because the base class measures the label for the new size
    // and would otherwise measure the wrapped text.
    if (ignore && label_) label_->setDimensions(0, 0);
    Widget::ignoreContentAdaptWithSize(ignore);
}

void Text::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    const Color4B& tc = label_->getTextColor();
    // tc can refer to the label's own colour, which the next call changes, so the restore at the
    // end needs this copy. Channels are scaled in integers: text red 200 under node red 128 gives
    // 200 * 128 / 255 = 100.
    const Color4B saved = tc;
    // The node colour tints the text as it does pictures.
    label_->setTextColor(Color4B(uint8_t(unsigned(tc.r) * color_.r / 255),
                                 uint8_t(unsigned(tc.g) * color_.g / 255),
                                 uint8_t(unsigned(tc.b) * color_.b / 255), tc.a));
    // Centred in the widget when the widget is larger than the text.
    const Size ls = label_->getContentSize();
    const float dy = contentSize_.height > ls.height ? (contentSize_.height - ls.height) / 2 : 0;
    label_->draw(renderer, world.concat(AffineTransform{1, 0, 0, 1, 0, dy}), opacity);
    label_->setTextColor(saved);
}

void Text::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Text*>(model);
    if (!m) return;
    // Writes to the label without a refit, because Widget::copyProperties sets the model's size
    // afterwards.
    label_->setSystemFontName(m->getFontName());
    label_->setSystemFontSize(m->getFontSize());
    label_->setTextColor(m->getTextColor());
    label_->setAlignment(m->getTextHorizontalAlignment(), m->getTextVerticalAlignment());
    const Size d = m->label_->getDimensions();
    label_->setDimensions(d.width, d.height);
    label_->setString(m->getString());
}

// --- TextAtlas ---

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    TextAtlas* t = create();
    // The caller gets the widget even when no atlas could be made; it then keeps its text and
    // draws nothing.
    if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startCharMap);
    return t;
}

TextAtlas::~TextAtlas() {
    if (atlas_) atlas_->release();
}

bool TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 becomes 233, not -23.
    const int start = startCharMap.empty() ? '0' : static_cast<unsigned char>(startCharMap[0]);
    LabelAtlas* a = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight, start);
    text_ = text;
    // The old atlas is released only after the new one is made, so arguments that refer to strings
    // inside the old one stay valid while they are read. On failure atlas_ becomes null and an
    // adapting widget shrinks to zero.
    if (atlas_) atlas_->release();
    atlas_ = a;
    if (atlas_) atlas_->retain();
    adaptSize(getVirtualRendererSize());
    return a != nullptr;
}

void TextAtlas::setString(const std::string& text) {
    text_ = text;
    if (atlas_) atlas_->setString(text);
    adaptSize(getVirtualRendererSize());
}

const std::string& TextAtlas::getString() const {
    return text_;
}

Size TextAtlas::getVirtualRendererSize() const {
    return atlas_ ? atlas_->getContentSize() : Size::ZERO;
}

void TextAtlas::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer || !atlas_) return;
    atlas_->setColor(color_);
    // The offsets have no lower bound: text 120 wide in a widget 100 wide starts at -10 and sticks
    // out equally on both sides.
    const Size s = atlas_->getContentSize();
    // Centred in the widget's rectangle.
    atlas_->draw(renderer,
                 world.concat(AffineTransform{1, 0, 0, 1, (contentSize_.width - s.width) / 2,
                                              (contentSize_.height - s.height) / 2}),
                 opacity);
}

void TextAtlas::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextAtlas*>(model);
    // File, cell size and first character are read back from the model's atlas, so it must have
    // one. The character travels as a one-byte string, which setProperty turns back into the same
    // code.
    if (!m || !m->atlas_) return;
    setProperty(m->text_, m->atlas_->getCharMapFile(), m->atlas_->getItemWidth(), m->atlas_->getItemHeight(),
                std::string(1, char(m->atlas_->getStartChar())));
}

}  // namespace eng::ui
