/*
 * A touchable widget that picks one of three pictures from its state at each draw and puts an
 * optional title on top. The normal picture sets the size and stands in for missing ones. The
 * title label is made on first use by title(), held by a reference until the destructor, and drawn
 * by hand in draw().
 */
#include "engine/ui/Button.h"

#include "engine/Renderer.h"
#include "engine/ui/Label.h"

namespace eng::ui {

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

Button::~Button() {
    if (title_) title_->release();
}

bool Button::init() {
    Widget::init();
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    // An empty name is skipped, so a picture loaded earlier for that state stays.
    if (!pressed.empty()) loadTexturePressed(pressed, type);
    if (!disabled.empty()) loadTextureDisabled(disabled, type);
}

bool Button::loadTextureNormal(const std::string& file, TextureResType type) {
    const bool ok = normal_.load(file, type);
    // Runs even when loading failed; only the normal picture affects the widget's size.
    adaptSize(normal_.size());
    return ok;
}

bool Button::loadTexturePressed(const std::string& file, TextureResType type) {
    return pressed_.load(file, type);
}

bool Button::loadTextureDisabled(const std::string& file, TextureResType type) {
    return disabled_.load(file, type);
}

Label* Button::title() {
    if (!title_) {
        title_ = Label::createWithSystemFont("", "Helvetica", 24);
        // Keeps the label alive between draws; the destructor's release pairs with it.
        title_->retain();
        title_->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    }
    return title_;
}

void Button::setTitleText(const std::string& text) {
    title()->setString(text);
}
std::string Button::getTitleText() const {
    return title_ ? title_->getString() : "";
}
void Button::setTitleColor(const Color3B& c) {
    title()->setTextColor(Color4B(c));
}
Color3B Button::getTitleColor() const {
    if (!title_) return Color3B::WHITE;
    const Color4B& c = title_->getTextColor();
    return Color3B(c.r, c.g, c.b);
}
void Button::setTitleFontSize(float size) {
    title()->setSystemFontSize(size);
}
float Button::getTitleFontSize() const {
    // Getters do not create the label. Their fallback size and font name must match those in
    // title().
    return title_ ? title_->getSystemFontSize() : 24;
}
void Button::setTitleFontName(const std::string& name) {
    title()->setSystemFontName(name);
}
std::string Button::getTitleFontName() const {
    return title_ ? title_->getSystemFontName() : "Helvetica";
}

void Button::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    const Picture* pic = &normal_;
    // Either flag being off selects the disabled picture; if there is none, the normal one is
    // used, even while pressed.
    if ((!enabled_ || !bright_) && !disabled_.empty())
        pic = &disabled_;
    else if (enabled_ && bright_ && highlighted_ && !pressed_.empty())
        pic = &pressed_;
    AffineTransform w = world;
    if (zoomOnPress_ && highlighted_ && enabled_) {
        // Grow about the centre.
        const float s = 1 + zoom_, cx = contentSize_.width / 2, cy = contentSize_.height / 2;
        // The shift keeps the centre fixed: at width 200 and zoom 0.1, s is 1.1 and the offset 100
        // - 110 = -10, so the picture spans -10 to 210.
        w = world.concat(AffineTransform{s, 0, 0, s, cx - s * cx, cy - s * cy});
    }
    pic->draw(renderer, w, Rect(Vec2::ZERO, contentSize_), Color4B(color_, opacity));
    if (title_ && !title_->getString().empty()) {
        const Size ts = title_->getContentSize();
        // Built on w, so the title grows with the picture. It takes the opacity but not the
        // widget's colour.
        const AffineTransform at = w.concat(AffineTransform{1, 0, 0, 1, (contentSize_.width - ts.width) / 2,
                                                            (contentSize_.height - ts.height) / 2});
        title_->draw(renderer, at, opacity);
    }
}

void Button::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Button*>(model);
    if (!m) return;
    normal_ = m->normal_;
    pressed_ = m->pressed_;
    disabled_ = m->disabled_;
    zoomOnPress_ = m->zoomOnPress_;
    zoom_ = m->zoom_;
    if (m->title_) {
        // Values go through the setters so the copy gets a label of its own and the pointer is not
        // shared. A model without a title leaves this one as it is.
        setTitleFontName(m->getTitleFontName());
        setTitleFontSize(m->getTitleFontSize());
        // Set on the label directly to keep the text alpha, which setTitleColor would drop.
        title()->setTextColor(m->title_->getTextColor());
        setTitleText(m->getTitleText());
    }
}

}  // namespace eng::ui
