/*
 * Shows chat at the seats by switching and resizing nodes the desk already has. Text and emoji
 * exclude each other at a seat, and each is taken away by a tagged, delayed action on its own
 * node. The emoji and the horn share one node, so two flags per seat remember what is wanted, and
 * restoreVoiceNode works out the horn's state once the emoji is gone.
 */
#include "table/TableChatBubbles.h"

#include <algorithm>
#include <cstdio>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "table/BQT_NetwrokProcessCenterDesk.h"

namespace {

constexpr int kHideTag = 0x6501;
constexpr int kPulseTag = 0x6502;
// Room around the text inside a grown bubble.
constexpr float kPadX = 16, kPadY = 12;

bool validPosition(int position) {
    return position >= 1 && position <= BQT_DeskNodes::kSeats;
}

}  // namespace

// Numbers are padded to three digits: 5 gives emotion_005.png.
std::string TableChatBubbles::emojiPicture(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "emotion_%03d.png", n);
    return name;
}

// Positions count from 1 and the arrays from 0. An invalid position gives null, which the callers
// take as nothing to do.
eng::Node* TableChatBubbles::textBubble(int position) const {
    return validPosition(position) ? desk_.userQu[size_t(position - 1)] : nullptr;
}

eng::Node* TableChatBubbles::voiceNode(int position) const {
    return validPosition(position) ? desk_.userYu[size_t(position - 1)] : nullptr;
}

void TableChatBubbles::hideLater(eng::Node* bubble, std::function<void()> hide) {
    // Stopping the earlier action restarts the time; otherwise the timer of an older message would
    // hide the newer one too soon.
    bubble->stopActionByTag(kHideTag);
    eng::Action* a =
        eng::Sequence::create({eng::DelayTime::create(kShowSeconds), eng::CallFunc::create(std::move(hide))});
    a->setTag(kHideTag);
    bubble->runAction(a);
}

void TableChatBubbles::showText(int position, const std::string& text) {
    eng::Node* bubble = textBubble(position);
    if (!bubble) return;
    const size_t i = size_t(position - 1);
    hideEmoji(position);
    if (desk_.userQuyu) desk_.userQuyu->setVisible(true);
    if (eng::ui::Text* say = desk_.sayText[i]) {
        // The wrap width is set before the text, so that the content size read below is that of
        // the wrapped lines.
        say->getVirtualRenderer()->setMaxLineWidth(kTextWidth);
        say->setString(text);
        // The bubble keeps its picture's size for a short text and grows around a long one.
        if (auto* picture = dynamic_cast<eng::ui::ImageView*>(bubble)) {
            const eng::Size natural = picture->getVirtualRendererSize();
            const eng::Size lines = say->getContentSize();
            // A text of 300 by 60 asks for a bubble of 332 by 84; in each direction the picture's
            // own size wins if it is larger.
            const eng::Size size(std::max(natural.width, lines.width + 2 * kPadX),
                                 std::max(natural.height, lines.height + 2 * kPadY));
            picture->setContentSize(size);
            say->setPosition(eng::Vec2(size.width / 2, size.height / 2 + 1));
        }
    }
    bubble->setVisible(true);
    hideLater(bubble, [this, position] { hideText(position); });
}

void TableChatBubbles::hideText(int position) {
    if (eng::Node* bubble = textBubble(position)) {
        bubble->stopActionByTag(kHideTag);
        bubble->setVisible(false);
    }
}

void TableChatBubbles::showEmoji(int position, int n) {
    eng::Node* node = voiceNode(position);
    if (!node) return;
    const size_t i = size_t(position - 1);
    hideText(position);
    if (desk_.userYuyin) desk_.userYuyin->setVisible(true);
    if (desk_.horn[i]) desk_.horn[i]->setVisible(false);
    if (eng::ui::ImageView* image = desk_.biaoImage[i]) {
        image->loadTexture(emojiPicture(n));
        image->setVisible(true);
    }
    emojiShown_[i] = true;
    node->setVisible(true);
    hideLater(node, [this, position] { hideEmoji(position); });
}

void TableChatBubbles::hideEmoji(int position) {
    if (!voiceNode(position)) return;
    const size_t i = size_t(position - 1);
    // Without this test, a text at a seat with no emoji would restart the pulse of a horn already
    // showing.
    if (!emojiShown_[i]) return;
    emojiShown_[i] = false;
    voiceNode(position)->stopActionByTag(kHideTag);
    restoreVoiceNode(position);
}

void TableChatBubbles::showHorn(int position, bool speaking) {
    if (!voiceNode(position)) return;
    speaking_[size_t(position - 1)] = speaking;
    // While an emoji is up only the flag changes; hideEmoji applies it afterwards through
    // restoreVoiceNode.
    if (!emojiShown_[size_t(position - 1)]) restoreVoiceNode(position);
}

// Without an emoji the node shows the horn while its player speaks, else nothing.
void TableChatBubbles::restoreVoiceNode(int position) {
    eng::Node* node = voiceNode(position);
    const size_t i = size_t(position - 1);
    eng::Node* horn = desk_.horn[i];
    if (desk_.biaoImage[i]) desk_.biaoImage[i]->setVisible(false);
    if (horn) {
        // A pulse may be cut off at any size between 1 and 1.15, so the scale is reset before the
        // horn is hidden or pulses anew.
        horn->stopActionByTag(kPulseTag);
        horn->setScale(1.0f);
        horn->setVisible(speaking_[i]);
        if (speaking_[i]) {
            eng::Action* pulse = eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(0.35f, 1.15f), eng::ScaleTo::create(0.35f, 1.0f)}));
            pulse->setTag(kPulseTag);
            horn->runAction(pulse);
        }
    }
    // The container shared by the seats is only ever switched on here, since hiding it would also
    // hide the other seats.
    if (speaking_[i] && desk_.userYuyin) desk_.userYuyin->setVisible(true);
    node->setVisible(speaking_[i]);
}
