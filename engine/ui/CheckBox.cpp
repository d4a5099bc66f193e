/*
 * A two-state widget drawn as a background with a cross over it while selected. A completed touch
 * flips the state in releaseUpEvent, which then tells the callback; draw() reads the state afresh
 * each time. Optional pictures fall back to the plain background and cross.
 */
#include "engine/ui/CheckBox.h"

#include "engine/Renderer.h"

namespace eng::ui {

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
    // The empty names leave the pressed and disabled pictures unset, so draw() uses its fallbacks.
    return create(background, "", cross, "", "", type);
}

CheckBox* CheckBox::create(const std::string& background, const std::string& backgroundSelected,
                           const std::string& cross, const std::string& backgroundDisabled,
                           const std::string& crossDisabled, TextureResType type) {
    CheckBox* c = create();
    if (c) c->loadTextures(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, type);
    return c;
}

bool CheckBox::init() {
    Widget::init();
    setTouchEnabled(true);
    return true;
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
    loadTextureBackGround(background, type);
    if (!backgroundSelected.empty()) bgSelected_.load(backgroundSelected, type);
    loadTextureFrontCross(cross, type);
    if (!backgroundDisabled.empty()) bgDisabled_.load(backgroundDisabled, type);
    if (!crossDisabled.empty()) crossDisabled_.load(crossDisabled, type);
}

bool CheckBox::loadTextureBackGround(const std::string& file, TextureResType type) {
    const bool ok = bg_.load(file, type);
    // The background alone sets the widget's size; the cross is fitted to it when drawn.
    adaptSize(bg_.size());
    return ok;
}

bool CheckBox::loadTextureFrontCross(const std::string& file, TextureResType type) {
    return cross_.load(file, type);
}

void CheckBox::releaseUpEvent() {
    // Flipped before the call, so the callback already sees the new state.
    selected_ = !selected_;
    if (checkCallback_) {
        // The callback may drop the last other reference to this box or replace checkCallback_;
        // the reference and the copy keep both alive until it returns.
        RefPtr<CheckBox> keep(this);
        auto cb = checkCallback_;
        cb(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

void CheckBox::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer) return;
    const Rect dst(Vec2::ZERO, contentSize_);
    const Color4B c(color_, opacity);
    const bool disabled = !enabled_ || !bright_;
    const Picture* back = &bg_;
    if (disabled && !bgDisabled_.empty())
        back = &bgDisabled_;
    else if (highlighted_ && !bgSelected_.empty())
        back = &bgSelected_;
    back->draw(renderer, world, dst, c);
    if (selected_)
        (disabled && !crossDisabled_.empty() ? crossDisabled_ : cross_).draw(renderer, world, dst, c);
}

void CheckBox::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const CheckBox*>(model);
    if (!m) return;
    bg_ = m->bg_;
    bgSelected_ = m->bgSelected_;
    cross_ = m->cross_;
    bgDisabled_ = m->bgDisabled_;
    crossDisabled_ = m->crossDisabled_;
    // Assigned directly, so cloning fires no event. The copied callback will later receive the
    // clone as its sender.
    selected_ = m->selected_;
    checkCallback_ = m->checkCallback_;
}

}  // namespace eng::ui
