/*
 * Collects digits in slots_ and mirrors them in labels_, both filled from the left with -1 marking
 * an empty slot. A key calls digit, and the one that fills the last slot calls submit, which
 * stores the room number and the entry mode, removes the screen and starts the search. closed_ is
 * shared by submit and close: whichever runs first wins, and later key presses are ignored.
 */
#include "screens/room/WeChatBQT_JoinGameLayer.h"

#include <cstdio>

#include "app/sound/PlaySound.h"
#include "app/ui/DialogKit.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_SceneLoader.h"

namespace {

const eng::Color3B kPressedTint(191, 191, 191);
const eng::Color3B kWhite(255, 255, 255);
constexpr int kGlyphWidth = 30, kGlyphHeight = 38;

// Digit keys tint instead of growing; they act on release.
void bindDigitKey(eng::ui::Widget* w, std::function<void()> onRelease) {
    if (!w) return;
    w->setTouchEnabled(true);
    w->addTouchEventListener(
        [onRelease = std::move(onRelease)](eng::Ref* sender, eng::ui::Widget::TouchEventType t) {
            auto* key = static_cast<eng::ui::Widget*>(sender);
            using T = eng::ui::Widget::TouchEventType;
            if (t == T::BEGAN) {
                key->setColor(kPressedTint);
                playButtonEffect(1);
            } else if (t == T::CANCELED) {
                key->setColor(kWhite);
            } else if (t == T::ENDED) {
                key->setColor(kWhite);
                // The action may submit the number and remove the whole keypad, this key with it.
                // The reference keeps the key, and the listener stored in it, alive until the
                // action has returned.
                eng::RefPtr<eng::ui::Widget> keep(key);
                onRelease();
            }
        });
}

}  // namespace

// buildView leaves root_ null when the layout cannot be loaded, and that makes init fail.
bool WeChatBQT_JoinGameLayer::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    buildView();
    return root_ != nullptr;
}

void WeChatBQT_JoinGameLayer::onEnter() {
    eng::Layer::onEnter();
    // The entrance frames play on the first enter alone; coming back to the stage does not repeat
    // them.
    if (entered_) return;
    entered_ = true;
    // The timeline's tracks move "AnimaPanel".
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

eng::ui::Widget* WeChatBQT_JoinGameLayer::key(int d) const {
    eng::Node* pad = root_ ? root_->seekByName("NumButton") : nullptr;
    return dialog::find<eng::ui::Widget>(pad, "Button_" + std::to_string(d));
}

void WeChatBQT_JoinGameLayer::buildView() {
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return;
    root_->setName(kRootName);
    addChild(root_);
    anima_ = root_->seekByName("AnimaPanel");
    // Made touchable without an action, so a tap on this panel does not close the screen.
    if (auto* exit = dialog::find<eng::ui::Widget>(root_, "ExitPanel")) exit->setTouchEnabled(true);
    eng::Node* pad = root_->seekByName("NumButton");
    for (int n = 0; n <= 9; ++n) {
        eng::ui::Widget* k = key(n);
        if (!k) continue;
        k->setTag(n);
        bindDigitKey(k, [this, n] { digit(n); });
        if (eng::LabelAtlas* glyph =
                eng::LabelAtlas::create(std::to_string(n), kDigitFont, kGlyphWidth, kGlyphHeight, '0')) {
            const eng::Size s = k->getContentSize();
            // Offsets the glyph by half its width and about half its height: on a key 100 by 90 it
            // stands at 50 - 15 = 35 and 45 - 20 = 25.
            glyph->setPosition(s.width * 0.5f - kGlyphWidth / 2.0f, s.height * 0.5f - 20);
            k->addChild(glyph);
        }
    }
    dialog::bindButton(dialog::find<eng::ui::Widget>(pad, "ReputButton"), [this] { clearDigits(); });
    dialog::bindButton(dialog::find<eng::ui::Widget>(pad, "DeleteButton"), [this] { deleteDigit(); });
    dialog::bindButton(dialog::find<eng::ui::Widget>(root_, "CloseButton"), [this] { close(); });
    eng::Node* input = root_->seekByName("InputBg");
    for (int k = 1; k <= kDigits; ++k) {
        eng::Node* place = input ? input->seekByName("Image_" + std::to_string(k)) : nullptr;
        eng::Label* label = eng::Label::createWithSystemFont("", "Helvetica-Bold", 56);
        labels_[static_cast<size_t>(k - 1)] = label;
        if (!label) continue;
        // Copies a position relative to the picture's parent, so picture and label line up as long
        // as the pictures are direct children of "InputBg".
        if (place) label->setPosition(place->getPosition());
        label->setTextColor(eng::Color4B(110, 68, 32, 255));
        if (input) input->addChild(label, 2);
    }
}

// Puts the digit into the first empty slot. With all slots full it submits instead of overwriting
// one.
void WeChatBQT_JoinGameLayer::digit(int d) {
    if (closed_) return;
    size_t i = 0;
    while (i < slots_.size() && slots_[i] >= 0) ++i;
    if (i == slots_.size()) {
        submit();
        return;
    }
    slots_[i] = d;
    char text[8];
    std::snprintf(text, sizeof text, "%d", d);
    if (labels_[i]) labels_[i]->setString(text);
    // Has to stay the last step, because submit takes the layer off its parent and may end its
    // life.
    if (i + 1 == slots_.size()) submit();
}

void WeChatBQT_JoinGameLayer::deleteDigit() {
    // Finds the last filled slot from the right: 1, 2, 3 and three empty slots become 1, 2 and
    // four empty ones. The decrement inside the test lets the unsigned index stop at 0 without
    // wrapping.
    for (size_t i = slots_.size(); i-- > 0;) {
        if (slots_[i] < 0) continue;
        slots_[i] = -1;
        if (labels_[i]) labels_[i]->setString("");
        return;
    }
}

void WeChatBQT_JoinGameLayer::clearDigits() {
    slots_.fill(-1);
    for (eng::Label* l : labels_)
        if (l) l->setString("");
}

// Empty slots count as 0 and leading zeros vanish: 0 1 2 3 4 5 gives 12345, and a single 4
// followed by empty slots gives 400000. Six digits reach 999999 at most, well within 32 bits.
uint32_t WeChatBQT_JoinGameLayer::roomNumberOf(const std::array<int, kDigits>& digits) {
    uint32_t n = 0;
    for (int d : digits) n = n * 10 + static_cast<uint32_t>(d < 0 ? 0 : d);
    return n;
}

void WeChatBQT_JoinGameLayer::submit() {
    if (closed_) return;
    closed_ = true;
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    // The number and the entry settings are stored before searchRoom, which is given just the
    // mode.
    gc->setJoinGameTableId(roomNumberOf(slots_));
    BQT_AppData* app = BQT_AppData::getInstance();
    app->privateRoom = 1;
    app->entryMode = 2;
    app->reconnect = 0;
    // Removing the layer could drop its last reference; this one holds it until the method ends.
    eng::RefPtr<WeChatBQT_JoinGameLayer> keep(this);
    if (getParent()) removeFromParentAndCleanup(true);
    if (gc->getServerList().empty()) {
        session::showAlert(kRoomNotOpenText);
        return;
    }
    gc->searchRoom(SCENE_WECHAT_JOIN);
}

void WeChatBQT_JoinGameLayer::close() {
    if (closed_) return;
    closed_ = true;
    // The layer goes when the leaving frames are over, or at once if they cannot be played.
    auto remove = [this] {
        if (getParent()) removeFromParentAndCleanup(true);
    };
    if (!dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast, remove)) remove();
}
