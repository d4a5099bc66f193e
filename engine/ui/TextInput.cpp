/*
 * Routes typed text to one attached widget and turns it into stored text, a label and
 * notifications. g_attached is shared by all targets: attachToIme takes it from the previous
 * holder, whose onDetached runs before the new one's onAttached. Typing then edits text_,
 * refresh() decides what the label shows, and only after that is the callback or delegate told.
 * TextField also adapts its size to the label, while EditBox keeps the size it was given. Both
 * give up the input in onExit, and both need init() to have made label_ before their setters are
 * used.
 */
#include "engine/ui/TextInput.h"

#include "engine/Renderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"

namespace eng::ui {

namespace {
// This does not hold a reference; the destructor of ImeTarget clears it so that it cannot outlive
// the target.
ImeTarget* g_attached = nullptr;

// The limit counts characters, not bytes, and 0 or below means none. "héllo" cut to 2 gives "hé",
// which is three bytes.
std::string limited(const std::string& s, bool enabled, int max) {
    return enabled && max > 0 ? utf8Prefix(s, size_t(max)) : s;
}

// Works on code points, so a multi-byte character is removed whole instead of leaving a broken
// sequence behind.
std::string dropLastChar(const std::string& s) {
    std::vector<uint32_t> cps = utf8Decode(s);
    if (cps.empty()) return s;
    cps.pop_back();
    return utf8Encode(cps);
}

std::string repeat(const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
}
}  // namespace

// --- IME ---

ImeTarget::~ImeTarget() {
    // onDetached is not called here: the derived part is already destroyed, so only the empty base
    // version could run.
    if (g_attached == this) g_attached = nullptr;
}

ImeTarget* ImeTarget::getAttached() {
    return g_attached;
}

void ImeTarget::attachToIme() {
    if (g_attached == this) return;
    // The old holder is detached while g_attached still names it, because detachFromIme ignores a
    // target that is not attached.
    if (g_attached) g_attached->detachFromIme();
    g_attached = this;
    onAttached();
}

void ImeTarget::detachFromIme() {
    if (g_attached != this) return;
    // Cleared before the hook runs, so isAttachedToIme() is already false inside it and a nested
    // detach returns at once.
    g_attached = nullptr;
    onDetached();
}

// --- TextField ---

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextField* f = create();
    if (!f) return nullptr;
    f->label_->setSystemFontName(fontName);
    f->label_->setSystemFontSize(fontSize);
    // This comes last because its refresh() measures the label, and the font set above has to be
    // in place by then.
    f->setPlaceHolder(placeholder);
    return f;
}

TextField::~TextField() {
    if (label_) label_->release();
}

bool TextField::init() {
    Widget::init();
    label_ = Label::createWithSystemFont("", "Helvetica", 20);
    label_->retain();
    label_->setAnchorPoint(Vec2::ZERO);
    setTouchEnabled(true);
    refresh();
    return true;
}

void TextField::refresh() {
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else {
        // The mask has one unit per character, not per byte: "añb" is four bytes and shows as
        // "***". text_ keeps the real text.
        label_->setString(password_ ? repeat(passwordChar_, utf8Length(text_)) : text_);
        label_->setTextColor(textColor_);
    }
    adaptSize(label_->getContentSize());
}

void TextField::fire(EventType t) {
    if (!fieldCallback_) return;
    // The listener may drop the last reference to the field or replace itself through
    // addEventListener. The reference and the copy keep both alive until the call returns.
    RefPtr<TextField> keep(this);
    auto cb = fieldCallback_;
    cb(this, t);
}

void TextField::setString(const std::string& text) {
    text_ = limited(text, maxLengthEnabled_, maxLength_);
    refresh();
}

size_t TextField::getStringLength() const {
    return utf8Length(text_);
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::setPlaceHolderColor(const Color4B& c) {
    placeholderColor_ = c;
    refresh();
}

void TextField::setTextColor(const Color4B& c) {
    textColor_ = c;
    refresh();
}

void TextField::setFontSize(float size) {
    label_->setSystemFontSize(size);
    refresh();
}

float TextField::getFontSize() const {
    return label_->getSystemFontSize();
}

void TextField::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
    refresh();
}

void TextField::setMaxLengthEnabled(bool on) {
    maxLengthEnabled_ = on;
    // Passes the stored text through the limit again, so text that is already too long is cut now.
    // What is cut is gone for good, even if the limit is lifted later.
    setString(text_);
}

void TextField::setMaxLength(int n) {
    maxLength_ = n;
    setString(text_);
}

void TextField::setPasswordEnabled(bool on) {
    password_ = on;
    refresh();
}

void TextField::setPasswordStyleText(const std::string& s) {
    // Keeping a single character makes the mask exactly as long as the text.
    passwordChar_ = s.empty() ? "*" : utf8Prefix(s, 1);
    refresh();
}

void TextField::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    // TextField does not override setContentSize, so the label's area is set separately above.
    // This call also ends the adapting, so later refreshes keep the size.
    setContentSize(size);
}

void TextField::setTextHorizontalAlignment(TextHAlignment a) {
    label_->setHorizontalAlignment(a);
}

void TextField::insertText(const std::string& text) {
    if (text.empty()) return;
    // Only a lone newline ends the input; one inside a longer text is inserted like any other
    // character.
    if (text == "\n") {
        finishInput();
        return;
    }
    const std::string next = limited(text_ + text, maxLengthEnabled_, maxLength_);
    // A full field rejects input without an event: with a limit of 3, "abc" plus "d" is cut back
    // to "abc".
    if (next == text_) return;
    text_ = next;
    refresh();
    fire(EventType::INSERT_TEXT);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    text_ = dropLastChar(text_);
    refresh();
    fire(EventType::DELETE_BACKWARD);
}

Size TextField::getVirtualRendererSize() const {
    return label_->getContentSize();
}

void TextField::releaseUpEvent() {
    // Runs before the ENDED callback of the same touch, so a touch listener already finds the
    // field attached.
    attachToIme();
}
void TextField::onAttached() {
    fire(EventType::ATTACH_WITH_IME);
}
void TextField::onDetached() {
    fire(EventType::DETACH_WITH_IME);
}

void TextField::onExit() {
    // An attached field fires DETACH_WITH_IME here, before the base class handles the exit.
    detachFromIme();
    Widget::onExit();
}

void TextField::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    const Size ls = label_->getContentSize();
    const float dy = contentSize_.height > ls.height ? (contentSize_.height - ls.height) / 2 : 0;
    label_->draw(renderer, world.concat(AffineTransform{1, 0, 0, 1, 0, dy}), opacity);
}

void TextField::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextField*>(model);
    if (!m) return;
    label_->setSystemFontName(m->label_->getSystemFontName());
    label_->setSystemFontSize(m->label_->getSystemFontSize());
    // Members are set directly, so the label is rebuilt once, at the end, and no event is fired.
    placeholder_ = m->placeholder_;
    passwordChar_ = m->passwordChar_;
    maxLengthEnabled_ = m->maxLengthEnabled_;
    maxLength_ = m->maxLength_;
    password_ = m->password_;
    textColor_ = m->textColor_;
    placeholderColor_ = m->placeholderColor_;
    text_ = m->text_;
    fieldCallback_ = m->fieldCallback_;
    refresh();
}

// --- EditBox ---

EditBox* EditBox::create(const Size& size, const std::string& normalBackground, TextureResType type) {
    EditBox* e = create();
    if (!e) return nullptr;
    e->background_.load(normalBackground, type);
    // refresh() does not measure the label here, so the box keeps this size whatever is typed.
    e->setContentSize(size);
    return e;
}

EditBox::~EditBox() {
    if (label_) label_->release();
}

bool EditBox::init() {
    Widget::init();
    label_ = Label::createWithSystemFont("", "Helvetica", 20);
    label_->retain();
    label_->setAnchorPoint(Vec2::ZERO);
    setTouchEnabled(true);
    return true;
}

void EditBox::refresh() {
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else {
        label_->setString(inputFlag_ == InputFlag::PASSWORD ? repeat("*", utf8Length(text_)) : text_);
        label_->setTextColor(fontColor_);
    }
}

void EditBox::setText(const std::string& text) {
    // There is no on/off switch as in TextField: any maxLength_ above zero applies. The delegate
    // is not told of text set this way.
    text_ = limited(text, true, maxLength_);
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void EditBox::setFont(const std::string& name, int size) {
    // No refresh is needed, as neither the string shown nor the size of the box depends on the
    // font.
    label_->setSystemFontName(name);
    label_->setSystemFontSize(float(size));
}

void EditBox::setFontColor(const Color4B& c) {
    fontColor_ = c;
    refresh();
}

void EditBox::setPlaceholderFontColor(const Color4B& c) {
    placeholderColor_ = c;
    refresh();
}

void EditBox::insertText(const std::string& text) {
    if (text == "\n") {
        finishInput();
        return;
    }
    const std::string next = limited(text_ + text, true, maxLength_);
    if (next == text_) return;
    text_ = next;
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    text_ = dropLastChar(text_);
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::finishInput() {
    // detachFromIme can call editBoxEditingDidEnd, where the delegate may drop the box; the
    // reference keeps it valid for editBoxReturn, which comes second.
    RefPtr<EditBox> keep(this);
    detachFromIme();
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::releaseUpEvent() {
    openKeyboard();
}
void EditBox::onAttached() {
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}
void EditBox::onDetached() {
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::onExit() {
    detachFromIme();
    Widget::onExit();
}

void EditBox::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    background_.draw(renderer, world, Rect(Vec2::ZERO, contentSize_), Color4B(color_, opacity));
    const Size ls = label_->getContentSize();
    // The text is inset by 6 and centred without a lower bound: a label 40 high in a box 30 high
    // starts at -5.
    label_->draw(renderer,
                 world.concat(AffineTransform{1, 0, 0, 1, 6, (contentSize_.height - ls.height) / 2}),
                 opacity);
}

}  // namespace eng::ui
