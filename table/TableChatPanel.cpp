/*
 * Runs the chat panel of the table: build finds the widgets, fills the phrase and emoji lists from
 * their template items and connects the touches. Phrases and emoji leave as one-byte codes and
 * typed text as a string, both through the callbacks given at construction, after which the panel
 * closes. Widget tags carry the phrase or emoji number from build to the touch handlers. Widgets
 * missing from the layout are tolerated by null checks.
 */
#include "table/TableChatPanel.h"

#include <cstdio>

#include "app/ui/DialogKit.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextInput.h"
#include "room/wire/ChatRules.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "table/BQT_NetwrokProcessCenterDesk.h"
#include "table/TableChatBubbles.h"

namespace w = room::wire;
using TouchType = eng::ui::Widget::TouchEventType;

namespace {

// Gives null when the panel is missing, the name is not found or the widget has another type, so a
// single check covers all three.
template <class T>
T* part(eng::Node* panel, const char* name) {
    return panel ? dynamic_cast<T*>(panel->seekByName(name)) : nullptr;
}

// Drops C0, DEL and C1 control characters (an input method may add a line break).
std::string withoutControls(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes are compared unsigned; as signed chars, those of multi-byte characters would be
        // negative and count as below 0x20.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) continue;
        // C1 characters take two bytes in UTF-8, C2 followed by 80 to 9F, and both must go. C2 85
        // is dropped, while C2 A9 is an ordinary character and stays.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

TableChatPanel::TableChatPanel(BQT_DeskNodes& desk, Sender sender) : desk_(desk), send_(std::move(sender)) {}

// Phrase 3 in language 1 while pressed gives ORBA_QuYu_Text_S_P_3.png; every language other than 1
// uses the L pictures.
std::string TableChatPanel::phrasePicture(int k, int language, bool pressed) {
    char name[48];
    std::snprintf(name, sizeof name, "ORBA_QuYu_Text_%s_%s_%d.png", pressed ? "S" : "U",
                  language == 1 ? "P" : "L", k);
    return name;
}

// Control characters go before the cut, so they take up none of the permitted length. The result
// is copied into a string of its own before the cleaned temporary disappears.
std::string TableChatPanel::textToSend(const std::string& typed) {
    return std::string(w::cutAtCharacter(withoutControls(typed)));
}

// Meant to run once the desk's nodes are loaded; without the panel root it leaves all widget
// pointers unset.
void TableChatPanel::build() {
    eng::Node* root = desk_.wiseck;
    if (!root) return;
    phraseList_ = part<eng::ui::ListView>(root, "WiseckTextView");
    emojiList_ = part<eng::ui::ListView>(root, "WiseckBiaoView");
    phraseTab_ = part<eng::ui::CheckBox>(root, "QuYuBtn");
    emojiTab_ = part<eng::ui::CheckBox>(root, "BiaoQingBtn");
    field_ = part<eng::ui::TextField>(root, "ChatTextField");
    sendButton_ = part<eng::ui::Widget>(root, "SendButton");

    // A tap beside the panel closes it; the panel's own background keeps taps from going through.
    if (auto* outside = part<eng::ui::Widget>(root, "WiseckPanel")) {
        outside->setTouchEnabled(true);
        outside->addTouchEventListener([this](eng::Ref*, TouchType t) {
            if (t == TouchType::ENDED) close();
        });
    }
    if (auto* bg = part<eng::ui::Widget>(root, "WiseckBg")) bg->setTouchEnabled(true);

    for (eng::ui::CheckBox* box : {phraseTab_, emojiTab_}) {
        if (!box) continue;
        box->setTouchEnabled(true);
        // Both tabs share one handler, which tells them apart by the captured box.
        box->addEventListener([this, box](eng::Ref*, eng::ui::CheckBox::EventType) { BiaoQuBtnEvent(box); });
    }
    dialog::bindButton(sendButton_, [this] { sendQuTextEvent(); });
    if (field_) field_->setTouchEnabled(true);  // a tap brings up the keyboard

    // Phrases: nine items from the template.
    if (phraseList_ && phraseList_->itemCount() > 0) {
        // The first item has to become the model before the list is emptied, because it is the
        // only source for the new items.
        phraseList_->setItemModel(phraseList_->getItem(0));
        phraseList_->removeAllItems();
        for (int k = 1; k <= kPhrases; ++k) {
            phraseList_->pushBackDefaultItem();
            auto* item = dynamic_cast<eng::ui::ImageView*>(phraseList_->getItem(k - 1));
            if (!item) continue;
            // quYuEvent reads the phrase number back from this tag.
            item->setTag(kTagBase + k);
            item->setTouchEnabled(true);
            item->addTouchEventListener([this, item](eng::Ref*, TouchType t) { quYuEvent(item, t); });
            items_.push_back(item);
        }
    }
    // Emoji: twenty rows of four from the template row, numbered row by row; 79 and 80 are not
    // offered.
    if (emojiList_ && emojiList_->itemCount() > 0) {
        emojiList_->setItemModel(emojiList_->getItem(0));
        emojiList_->removeAllItems();
        for (int row = 0; row < kEmojiRows; ++row) {
            emojiList_->pushBackDefaultItem();
            eng::ui::Widget* line = emojiList_->getItem(row);
            for (int j = 1; j <= kEmojiPerRow; ++j) {
                // Row 2, button 3 is emoji 2 * 4 + 3 = 11, and the last button of row 19 is number
                // 80.
                const int n = row * kEmojiPerRow + j;
                auto* button = line ? dynamic_cast<eng::ui::Widget*>(
                                          line->getChildByName("BiaoQing_" + std::to_string(j)))
                                    : nullptr;
                // A missing button is stored as null too, so that emoji n stays at index n - 1 for
                // emojiButton.
                emoji_.push_back(button);
                if (!button) continue;
                button->setTag(kTagBase + n);
                // Buttons without a valid code keep their place in the row but are hidden and take
                // no touches.
                if (!w::isEmojiCode(uint8_t(n))) {
                    button->setVisible(false);
                    button->setTouchEnabled(false);
                    continue;
                }
                if (auto* b = dynamic_cast<eng::ui::Button*>(button))
                    b->loadTextureNormal(TableChatBubbles::emojiPicture(n));
                button->setTouchEnabled(true);
                button->addTouchEventListener(
                    [this, button](eng::Ref*, TouchType t) { biaoQingEvent(button, t); });
            }
        }
    }
    refreshPhrasePictures();
}

eng::ui::Widget* TableChatPanel::emojiButton(int n) const {
    return n >= 1 && size_t(n) <= emoji_.size() ? emoji_[size_t(n - 1)] : nullptr;
}

eng::ui::ImageView* TableChatPanel::phraseItem(int k) const {
    return k >= 1 && size_t(k) <= items_.size() ? items_[size_t(k - 1)] : nullptr;
}

// The position in items_ serves as the phrase number, and each picture is reset to its released
// look.
void TableChatPanel::refreshPhrasePictures() {
    const int language = BQT_AppData::getInstance()->getSiteID();
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->loadTexture(phrasePicture(int(i) + 1, language, false));
}

// The panel starts afresh each time: empty field, phrase list in front, pictures in the current
// language.
void TableChatPanel::open() {
    if (!desk_.wiseck) return;
    clearField();
    refreshPhrasePictures();  // the voice language may have changed since
    showList(false);
    desk_.wiseck->setVisible(true);
}

void TableChatPanel::close() {
    clearField();
    if (desk_.wiseck) desk_.wiseck->setVisible(false);
}

bool TableChatPanel::isOpen() const {
    return desk_.wiseck && desk_.wiseck->isVisible();
}

bool TableChatPanel::isEmojiListShown() const {
    return emojiList_ && emojiList_->isVisible();
}

void TableChatPanel::clearField() {
    if (!field_) return;
    // Detaching from the input method puts the keyboard away, which matters on closing, when the
    // field is about to be hidden.
    field_->detachWithIME();
    field_->setString("");
}

// Only the list being shown goes back to its top. Both boxes are set explicitly, since a tap has
// already toggled the tapped one and tapping the active tab would leave it unselected.
void TableChatPanel::showList(bool emoji) {
    if (phraseList_) phraseList_->setVisible(!emoji);
    if (emojiList_) {
        emojiList_->setVisible(emoji);
        if (emoji) emojiList_->jumpToTop();
    }
    if (phraseList_ && !emoji) phraseList_->jumpToTop();
    if (phraseTab_) phraseTab_->setSelected(!emoji);
    if (emojiTab_) emojiTab_->setSelected(emoji);
}

void TableChatPanel::BiaoQuBtnEvent(eng::ui::CheckBox* box) {
    // Either box shows its own list, also when it was already the one shown.
    showList(box == emojiTab_);
}

void TableChatPanel::quYuEvent(eng::ui::Widget* item, TouchType type) {
    auto* image = dynamic_cast<eng::ui::ImageView*>(item);
    if (!image) return;
    const int k = item->getTag() - kTagBase;
    // The tag must give a phrase from 1 to kPhrases before it is used for a picture name or a
    // code.
    if (k < 1 || k > kPhrases) return;
    const int language = BQT_AppData::getInstance()->getSiteID();
    switch (type) {
        case TouchType::BEGAN:
            image->loadTexture(phrasePicture(k, language, true));
            break;
        case TouchType::MOVED:
            break;
        // A cancelled touch restores the released picture and sends nothing.
        case TouchType::CANCELED:
            image->loadTexture(phrasePicture(k, language, false));
            break;
        case TouchType::ENDED:
            image->loadTexture(phrasePicture(k, language, false));
            // Phrases and emoji share this callback: a phrase is sent as the base plus its number,
            // an emoji as its bare number.
            if (send_.code) send_.code(uint8_t(w::CHAT_PHRASE_BASE + k));
            close();
            break;
    }
}

void TableChatPanel::biaoQingEvent(eng::ui::Widget* button, TouchType type) {
    // Only a completed tap sends, so a touch that the system cancels has no effect.
    if (type != TouchType::ENDED || !button) return;
    const int n = button->getTag() - kTagBase;
    if (!w::isEmojiCode(uint8_t(n))) return;
    ENG_LOG("send%d", n);
    if (send_.code) send_.code(uint8_t(n));
    close();
}

void TableChatPanel::sendQuTextEvent() {
    // A missing field counts as empty text. The text is copied out here, before close clears the
    // field.
    const std::string text = textToSend(field_ ? field_->getString() : std::string());
    if (text.empty()) {
        // The panel stays open after this alert, so the player can go on typing.
        session::showAlert(kTextEmpty, "null");
        return;
    }
    if (send_.text) send_.text(text);
    close();
}
