/*
 * Collects a playback code digit by digit and sends it to the web service on confirm. Keys, delete
 * and confirm all work on digits_, and refresh() rewrites the output text after each change.
 * Leaving goes through close(), which plays the leave frames first and removes the screen when
 * they end.
 */
#include "screens/room/WeChatBQT_ViewPlayTipsLayer.h"

#include "app/sound/PlaySound.h"
#include "app/ui/DialogKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "web/LB_WebService.h"

namespace {
const eng::Color3B kPressedTint(191, 191, 191);
const eng::Color3B kWhite(255, 255, 255);
constexpr uint8_t kVeilAlpha = 110;
}  // namespace

bool WeChatBQT_ViewPlayTipsLayer::init() {
    if (!WeChatBQT_RecordScreen::init()) return false;
    setName(kName);
    // Added before the layout so that it lies beneath it and dims what is behind; 110 of 255 is
    // roughly 43 percent black.
    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, kVeilAlpha), 1280, 720));
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    addChild(root_);
    anima_ = root_->seekByName("AnimaPanel");
    eng::Node* bg = anima_ ? anima_->seekByName("vt_bg") : nullptr;
    output_ = dialog::find<eng::ui::Text>(bg, "vt_text_output");
    dialog::bindButton(dialog::find<eng::ui::Widget>(bg, "vt_btn_close"), [this] { close(); });
    dialog::bindButton(dialog::find<eng::ui::Widget>(bg, "vt_btn_ok"), [this] { confirm(); });
    dialog::bindButton(dialog::find<eng::ui::Widget>(bg, "vt_btn_delete"), [this] { deleteDigit(); });
    for (int d = 0; d <= 9; ++d) {
        auto* key = dialog::find<eng::ui::Widget>(bg, "vt_btn_num" + std::to_string(d));
        if (!key) continue;
        // The tag is the digit itself, which lets the ten keys share one kind of listener.
        key->setTag(d);
        key->setTouchEnabled(true);
        // The keys tint rather than grow.
        key->addTouchEventListener([this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
            auto* w = static_cast<eng::ui::Widget*>(sender);
            using T = eng::ui::Widget::TouchEventType;
            // A digit is entered on ENDED only. Sliding off a key ends in CANCELED, which restores
            // the colour and adds nothing.
            if (type == T::BEGAN) {
                w->setColor(kPressedTint);
                playButtonEffect(1);
            } else if (type == T::CANCELED) {
                w->setColor(kWhite);
            } else if (type == T::ENDED) {
                w->setColor(kWhite);
                addDigit(w->getTag());
            }
        });
    }
    refresh();
    return true;
}

void WeChatBQT_ViewPlayTipsLayer::onEnter() {
    WeChatBQT_RecordScreen::onEnter();
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

void WeChatBQT_ViewPlayTipsLayer::addDigit(int digit) {
    // Once twelve digits are in, further ones are dropped silently and the code stays as it is.
    if (digit < 0 || digit > 9 || digits_.size() >= kMaxDigits) return;
    digits_.push_back(digit);
    refresh();
}

void WeChatBQT_ViewPlayTipsLayer::deleteDigit() {
    if (digits_.empty()) return;
    digits_.pop_back();
    refresh();
}

std::string WeChatBQT_ViewPlayTipsLayer::getCode() const {
    std::string code;
    // Digits are kept as a list and not as a number, so leading zeros survive: 0, 0, 7 gives
    // "007".
    for (int d : digits_) code += static_cast<char>('0' + d);
    return code;
}

void WeChatBQT_ViewPlayTipsLayer::refresh() {
    if (output_) output_->setString(getCode());
}

void WeChatBQT_ViewPlayTipsLayer::confirm() {
    if (digits_.empty()) {
        // An empty code leaves the keypad open for another try.
        alert(recordtext::kNoCode);
        return;
    }
    LB_WebService::getInstance()->requestOthersReplay(getCode());
    // The screen leaves at once and does not wait for the answer.
    close();
}

void WeChatBQT_ViewPlayTipsLayer::close() {
    // A second click during the leave frames must not start them again.
    if (closing_) return;
    closing_ = true;
    auto remove = [this] {
        if (getParent()) removeFromParent();
    };
    // If the frames cannot play, the callback would not come. The screen is then removed directly,
    // as closing_ already blocks another attempt.
    if (!dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast, remove)) remove();
}
