#pragma once
// The chat panel of the desk ("WiseckNode"): the quick phrases, the emoji and the free text the
// local player sends to the table. "QuYuButton" opens it, a tap beside it ("WiseckPanel")
// closes it. The two check boxes switch between the phrase list ("WiseckTextView", items made
// from the template "WiseckText") and the emoji list ("WiseckBiaoView", 20 rows of four buttons
// "BiaoQing_1".."BiaoQing_4" made from the template row "BiaoBg"). Emoji and phrase widgets carry
// the tag 1206 + their number.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

struct BQT_DeskNodes;
namespace eng::ui {
class CheckBox;
class ImageView;
class ListView;
class TextField;
}  // namespace eng::ui

class TableChatPanel {
  public:
    static constexpr int kTagBase = 1206;
    static constexpr int kEmojiRows = 20;
    static constexpr int kEmojiPerRow = 4;
    static constexpr int kPhrases = 9;
    static constexpr const char* kTextEmpty = "输入内容不能为空";

    // How the panel sends: a phrase or emoji code, or a free text.
    struct Sender {
        std::function<void(uint8_t code)> code;
        std::function<void(const std::string& text)> text;
    };

    TableChatPanel(BQT_DeskNodes& desk, Sender sender);

    // Fills both lists from their templates and binds every widget. Once, after the desk loaded.
    void build();

    // Opening always shows the phrases; opening and closing clear the text field.
    void open();
    void close();
    bool isOpen() const;
    bool isEmojiListShown() const;

    // --- Widget handlers ---
    void quYuEvent(eng::ui::Widget* item, eng::ui::Widget::TouchEventType type);
    void biaoQingEvent(eng::ui::Widget* button, eng::ui::Widget::TouchEventType type);
    void BiaoQuBtnEvent(eng::ui::CheckBox* box);
    void sendQuTextEvent();

    // Emoji n (1..80) and phrase k (1..9); null when the list lacks it.
    eng::ui::Widget* emojiButton(int n) const;
    eng::ui::ImageView* phraseItem(int k) const;
    eng::ui::TextField* textField() const { return field_; }

    // The picture of phrase k in the voice language (1 Mandarin, else dialect), pressed or not.
    static std::string phrasePicture(int k, int language, bool pressed);
    // What a typed text goes out as: control characters dropped, cut to the field's 254 bytes
    // between two characters.
    static std::string textToSend(const std::string& typed);

  private:
    void showList(bool emoji);
    void clearField();
    void refreshPhrasePictures();

    BQT_DeskNodes& desk_;
    Sender send_;
    eng::ui::ListView* phraseList_ = nullptr;
    eng::ui::ListView* emojiList_ = nullptr;
    eng::ui::CheckBox* phraseTab_ = nullptr;
    eng::ui::CheckBox* emojiTab_ = nullptr;
    eng::ui::TextField* field_ = nullptr;
    eng::ui::Widget* sendButton_ = nullptr;
    std::vector<eng::ui::Widget*> emoji_;     // by n - 1
    std::vector<eng::ui::ImageView*> items_;  // by k - 1
};
