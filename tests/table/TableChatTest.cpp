// Chat at the table: the panel's phrases, emoji and free text sent through real touches, and the
// bubbles received chat shows at the sender's seat, with their 4 seconds on the virtual clock and
// the phrases' voices.

#include <cstdlib>
#include <string>

#include "engine/render/Capture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "table/TableChatBubbles.h"
#include "table/TableChatPanel.h"
#include "table/TablePushToTalk.h"
#include "tests/support/Touches.h"
#include "tests/table/TableControllerFixture.h"

namespace table_test {
namespace {

// Drives chat from both ends. Touches on the panel end in the fixture's requestLog, and receive()
// feeds messages in as if from the server, after which the desk's nodes show what a player would
// see. Time moves only through clock(), so the 4 second limits are tested exactly.
class TableChat : public TableControllerTest {
  protected:
    // The local player sits at chair 1: chair 2 is on his right (position 2), chair 3 opposite,
    // chair 0 on his left. Chair 3 is a woman, chair 2 a man (see head()).
    void SetUp() override {
        TableControllerTest::SetUp();
        // Chair 1 gets kOwnUserId itself and the others the ids around it, with chair 0 one below.
        // Positions count from the local player, so chairs 1, 2, 3, 0 are positions 1, 2, 3, 4.
        for (uint16_t c = 0; c < 4; ++c) seat(c, kOwnUserId + c - 1, "P" + std::to_string(c));
        build(1);
        clock().step();
        panel_ = table_->getChatPanel();
        ASSERT_NE(panel_, nullptr);
    }

    static eng::Vec2 centre(const eng::Node* n) { return mjtest::centreOf(n); }
    // One whole gesture under a new touch id, with a move only when the two points differ. The
    // step at the end lets the interface react before the test looks at it.
    void touch(const eng::Vec2& down, const eng::Vec2& up) {
        eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
        const int id = ++touchId_;
        d->touchBegan(id, down);
        if (!(down == up)) d->touchMoved(id, up);
        d->touchEnded(id, up);
        clock().step();
    }
    void tap(const eng::Node* n) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(n, nullptr);
        touch(centre(n), centre(n));
    }
    void openPanel() {
        tap(table_->desk().quYuButton);
        ASSERT_TRUE(panel_->isOpen());
    }
    eng::Node* wiseck(const char* name) { return table_->desk().wiseck->seekByName(name); }
    // The field takes the text only after a tap has attached it to the input method, so the panel
    // must be open.
    void typeText(const std::string& text) {
        tap(panel_->textField());
        ASSERT_TRUE(panel_->textField()->getAttachWithIME());
        panel_->textField()->insertText(text);
    }

    // `code` selects the kind of message in these tests: 0 is free text, 1 to 78 an emoji, 201 to
    // 209 a phrase. `language` is the sender's voice language.
    void receive(uint16_t chair, uint8_t code, const std::string& text = "", uint8_t language = 1) {
        room::wire::UserChat w;
        w.chairId = chair;
        w.voiceLanguage = language;
        w.phraseId = code;
        room::wire::setText(w.text, text);
        route(&BQT_NetwrokProcessCenter::userChatMessage, BQT_GameUserChat::createWithNoAutoRelease(w));
    }
    // Both the common parent and the seat's own bubble must be visible. Positions start at 1 and
    // the arrays at 0.
    bool textShown(int position) {
        BQT_DeskNodes& d = table_->desk();
        return d.userQuyu->isVisible() && d.userQu[size_t(position - 1)]->isVisible();
    }
    std::string textAt(int position) { return table_->desk().sayText[size_t(position - 1)]->getString(); }
    // Checks the picture as well as its two parents, because a visible seat node alone does not
    // prove that an emoji is on it.
    bool emojiShown(int position) {
        BQT_DeskNodes& d = table_->desk();
        const size_t i = size_t(position - 1);
        return d.userYuyin->isVisible() && d.userYu[i]->isVisible() && d.biaoImage[i]->isVisible();
    }
    // The prefix matches both forms: "sendChatMessage 203" for a numbered phrase or emoji and
    // "sendChat" with the text for free text. The order of sending is kept.
    std::vector<std::string> chatRequests() const {
        std::vector<std::string> out;
        for (const auto& r : requestLog)
            if (r.rfind("sendChat", 0) == 0) out.push_back(r);
        return out;
    }

    TableChatPanel* panel_ = nullptr;
    int touchId_ = 500;
};

// --- The panel ---

TEST_F(TableChat, OpeningShowsThePhrasesAndAnEmptyField) {
    openPanel();
    auto* phrases = dynamic_cast<eng::ui::ListView*>(wiseck("WiseckTextView"));
    auto* emoji = dynamic_cast<eng::ui::ListView*>(wiseck("WiseckBiaoView"));
    ASSERT_TRUE(phrases && emoji);
    EXPECT_TRUE(phrases->isVisible());
    EXPECT_FALSE(emoji->isVisible());
    // The two boxes work as tabs, so exactly one is selected and only its list is visible.
    EXPECT_TRUE(dynamic_cast<eng::ui::CheckBox*>(wiseck("QuYuBtn"))->isSelected());
    EXPECT_FALSE(dynamic_cast<eng::ui::CheckBox*>(wiseck("BiaoQingBtn"))->isSelected());

    // The emoji tab, typed text, then closed by a tap beside the panel and opened again.
    tap(wiseck("BiaoQingBtn"));
    EXPECT_TRUE(panel_->isEmojiListShown());
    EXPECT_FALSE(phrases->isVisible());
    EXPECT_TRUE(dynamic_cast<eng::ui::CheckBox*>(wiseck("BiaoQingBtn"))->isSelected());
    EXPECT_FALSE(dynamic_cast<eng::ui::CheckBox*>(wiseck("QuYuBtn"))->isSelected());
    // A tap on the box already chosen keeps its list.
    tap(wiseck("BiaoQingBtn"));
    EXPECT_TRUE(panel_->isEmojiListShown());
    typeText("unsent");
    touch(eng::Vec2(200, 600), eng::Vec2(200, 600));
    EXPECT_FALSE(panel_->isOpen());
    // Closing throws unsent text away, and the next opening starts on the phrases whichever tab
    // was left.
    EXPECT_EQ(panel_->textField()->getString(), "");
    openPanel();
    EXPECT_FALSE(panel_->isEmojiListShown());
    EXPECT_TRUE(phrases->isVisible());
    // A tap on the panel itself does not close it.
    touch(centre(wiseck("WiseckBg")) + eng::Vec2(0, 200), centre(wiseck("WiseckBg")) + eng::Vec2(0, 200));
    EXPECT_TRUE(panel_->isOpen());
    EXPECT_TRUE(chatRequests().empty());
}

TEST_F(TableChat, PhrasesInTheOwnLanguageShowTheirPressedPictureAndSendTwoHundredPlusK) {
    openPanel();
    for (int k = 1; k <= 9; ++k) {
        eng::ui::ImageView* item = panel_->phraseItem(k);
        ASSERT_NE(item, nullptr) << k;
        // Tags run from 1207 to 1215. Emoji 1 to 9 carry the same tags in their own list, so a tag
        // alone does not identify an item.
        EXPECT_EQ(item->getTag(), 1206 + k);
        EXPECT_EQ(item->getRenderFile(), "ORBA_QuYu_Text_U_P_" + std::to_string(k) + ".png");
        EXPECT_TRUE(item->hasPicture()) << k;
    }
    EXPECT_EQ(panel_->phraseItem(10), nullptr);

    // Pressed, then dragged off and let go: the picture comes back and nothing is sent.
    eng::ui::ImageView* third = panel_->phraseItem(3);
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // The events are sent by hand under a separate id, because touch() would finish the gesture
    // before the pressed picture could be checked.
    d->touchBegan(900, centre(third));
    EXPECT_EQ(third->getRenderFile(), "ORBA_QuYu_Text_S_P_3.png");
    d->touchMoved(900, eng::Vec2(200, 600));
    d->touchEnded(900, eng::Vec2(200, 600));
    EXPECT_EQ(third->getRenderFile(), "ORBA_QuYu_Text_U_P_3.png");
    EXPECT_TRUE(chatRequests().empty());
    EXPECT_TRUE(panel_->isOpen());

    tap(third);
    EXPECT_EQ(third->getRenderFile(), "ORBA_QuYu_Text_U_P_3.png");
    // The code sent is 200 plus the number of the phrase, so the third goes out as 203.
    EXPECT_EQ(chatRequests(), std::vector<std::string>{"sendChatMessage 203"});
    EXPECT_FALSE(panel_->isOpen());

    // In the dialect the pictures are the dialect's.
    BQT_AppData::getInstance()->setSiteID(0);
    // The panel is opened anew after the change of language, and the pictures must follow it then.
    openPanel();
    EXPECT_EQ(panel_->phraseItem(9)->getRenderFile(), "ORBA_QuYu_Text_U_L_9.png");
    tap(panel_->phraseItem(9));
    EXPECT_EQ(chatRequests().back(), "sendChatMessage 209");
}

TEST_F(TableChat, EmojiAreNumberedRowByRowAndOnlyOneToSeventyEightAreOffered) {
    openPanel();
    tap(wiseck("BiaoQingBtn"));
    auto* list = dynamic_cast<eng::ui::ListView*>(wiseck("WiseckBiaoView"));
    // Twenty rows of four make 80 cells, the last two of them hidden. Emoji 78 is in row (78 - 1)
    // / 4 = 19, counted from 0, and named BiaoQing_2, since 77 % 4 + 1 is 2.
    ASSERT_EQ(list->itemCount(), 20u);
    for (int n = 1; n <= 80; ++n) {
        eng::ui::Widget* b = panel_->emojiButton(n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(b->getTag(), 1206 + n);
        EXPECT_EQ(b->getName(), "BiaoQing_" + std::to_string((n - 1) % 4 + 1));
        EXPECT_EQ(b->getParent(), list->getItem((n - 1) / 4)) << n;
        EXPECT_EQ(b->isVisible(), n <= 78) << n;
        if (n <= 78) {
            auto* button = dynamic_cast<eng::ui::Button*>(b);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getNormalFile(), TableChatBubbles::emojiPicture(n));
        }
    }
    EXPECT_EQ(TableChatBubbles::emojiPicture(7), "emotion_007.png");
    EXPECT_EQ(TableChatBubbles::emojiPicture(42), "emotion_042.png");

    tap(panel_->emojiButton(6));
    EXPECT_EQ(chatRequests(), std::vector<std::string>{"sendChatMessage 6"});
    EXPECT_FALSE(panel_->isOpen());

    // The last one, at the end of the list.
    openPanel();
    tap(wiseck("BiaoQingBtn"));
    // The tap goes to the button's place on the screen, so the list must be scrolled, and a frame
    // run, before that place is worked out.
    list->jumpToBottom();
    clock().step();
    tap(panel_->emojiButton(78));
    EXPECT_EQ(chatRequests().back(), "sendChatMessage 78");
}

TEST_F(TableChat, FreeTextIsSentCutBetweenCharactersAndAnEmptyOneIsRefused) {
    openPanel();
    // With nothing typed, the button raises the alert and leaves the panel open, which is why the
    // text below can be typed without opening it again.
    tap(wiseck("SendButton"));
    EXPECT_TRUE(alert()->isShowing());
    EXPECT_EQ(alert()->getText(), TableChatPanel::kTextEmpty);
    EXPECT_TRUE(chatRequests().empty());
    EXPECT_TRUE(panel_->isOpen());
    alert()->pressConfirm();
    clock().advance(0.5);  // the alert plays its way out

    typeText("你好，快点");
    tap(wiseck("SendButton"));
    EXPECT_EQ(chatRequests(), std::vector<std::string>{"sendChat 你好，快点"});
    EXPECT_FALSE(panel_->isOpen());

    // A text longer than the field: 100 characters of 3 bytes keep 84 (252 bytes).
    std::string hundred;
    // Each character takes 3 bytes in UTF-8, making 300 in all. The cut must fall on a multiple of
    // 3, or the last character would be broken.
    for (int i = 0; i < 100; ++i) hundred += "中";
    openPanel();
    typeText(hundred);
    tap(wiseck("SendButton"));
    ASSERT_EQ(chatRequests().size(), 2u);
    EXPECT_EQ(chatRequests()[1], "sendChat " + hundred.substr(0, 252));

    // Line breaks an input method adds do not travel; a text of nothing else is empty.
    EXPECT_EQ(TableChatPanel::textToSend("a\nb\x7f\xC2\x85"
                                         "c"),
              "abc");
    EXPECT_EQ(TableChatPanel::textToSend("\n\n"), "");
}

// --- Bubbles ---

TEST_F(TableChat, ATextShowsAtTheSendersSeatForFourSecondsFromTheLastMessage) {
    receive(2, 0, "快点出牌");
    EXPECT_TRUE(textShown(2));
    EXPECT_EQ(textAt(2), "快点出牌");
    for (int p : {1, 3, 4}) EXPECT_FALSE(textShown(p)) << p;
    clock().advance(3.0);
    receive(2, 0, "再快点");
    EXPECT_EQ(textAt(2), "再快点");
    // This is 6.9 s after the first message but 3.9 s after the second. Had the first timer kept
    // running, the bubble would have gone at 4 s.
    clock().advance(3.9);
    EXPECT_TRUE(textShown(2)) << "a new message starts the 4 seconds again";
    clock().advance(0.2);
    EXPECT_FALSE(textShown(2));

    // One's own text shows at the bottom; the opposite chair's at the top.
    receive(1, 0, "mine");
    receive(3, 0, "hers");
    EXPECT_TRUE(textShown(1));
    EXPECT_TRUE(textShown(3));
    clock().advance(4.1);
    EXPECT_FALSE(textShown(1));
    EXPECT_FALSE(textShown(3));
}

TEST_F(TableChat, AnEmojiTakesThePlaceOfTheTextAndTheOtherWayRound) {
    receive(0, 0, "hello");
    ASSERT_TRUE(textShown(4));
    // Code 12 without text is an emoji, so the text bubble has to give way at the same seat. Chair
    // 0 is position 4, index 3 in the arrays.
    receive(0, 12);
    EXPECT_FALSE(textShown(4));
    EXPECT_TRUE(emojiShown(4));
    EXPECT_EQ(table_->desk().biaoImage[3]->getRenderFile(), "emotion_012.png");
    EXPECT_TRUE(table_->desk().biaoImage[3]->hasPicture());
    EXPECT_FALSE(table_->desk().horn[3]->isVisible());
    clock().advance(2.0);
    receive(0, 0, "again");
    EXPECT_FALSE(emojiShown(4));
    EXPECT_TRUE(textShown(4));
    // 78 is the highest emoji code; the loop below starts with 79, just past it.
    receive(0, 78);
    clock().advance(4.1);
    EXPECT_FALSE(emojiShown(4));
    EXPECT_FALSE(table_->desk().userYu[3]->isVisible());
    // Codes that are no emoji show nothing.
    for (uint8_t code : {uint8_t(79), uint8_t(150), uint8_t(199)}) {
        receive(0, code);
        EXPECT_FALSE(emojiShown(4)) << int(code);
    }
}

// One received phrase and what must follow from it: the sound played and the position of the
// bubble.
struct PhraseCase {
    uint16_t chair;
    uint8_t language;  // the receiver's own voice language (the sender's is the other one)
    uint8_t code;
    const char* sound;  // "" when nothing is said
    int position;
};

TEST_F(TableChat, APhraseIsShownAndSpokenInTheReceiversLanguageAndTheSendersGender) {
    // The file number and the index of the text are both the code minus 201, so 204 gives quyu_3
    // and phrase 3. The folder follows the receiver's language, 0 for Varnel and 1 for PUTONG, and
    // then the sender's gender: chair 3 a woman, chair 2 a man.
    const PhraseCase cases[] = {
        {3, 0, 204, "res/BQT/SoundEffect_Varnel/woman/VR_W_quyu_3.mp3", 3},
        {2, 1, 209, "res/BQT/SoundEffect_PUTONG/man/PT_M_quyu_8.mp3", 2},
        {2, 0, 201, "res/BQT/SoundEffect_Varnel/man/VR_M_quyu_0.mp3", 2},
        {3, 1, 205, "res/BQT/SoundEffect_PUTONG/woman/PT_W_quyu_4.mp3", 3},
    };
    for (const PhraseCase& k : cases) {
        SCOPED_TRACE(k.sound);
        BQT_AppData::getInstance()->setSiteID(k.language);
        // Calls recorded for the previous case are dropped, so a count of 1 belongs to this one.
        eng::AudioEngine::getInstance()->clearCalls();
        // The sender is given the other language, so using the sender's setting by mistake would
        // pick the wrong folder and text.
        receive(k.chair, k.code, "", uint8_t(1 - k.language));
        EXPECT_EQ(effects(k.sound), 1u);
        EXPECT_TRUE(textShown(k.position));
        const auto phrases = BQT_AppData::chatPhrases(k.language);
        EXPECT_EQ(textAt(k.position), phrases[size_t(k.code - 201)]);
        // Lets the bubble run out, so the next case cannot pass on one left from this.
        clock().advance(4.1);
    }
    EXPECT_EQ(BQT_AppData::chatPhrases(0)[3], "你牌技真不让啊！");
    EXPECT_EQ(BQT_AppData::chatPhrases(1)[3], "你牌技真好！");

    // Outside the nine phrases nothing is shown or said.
    eng::AudioEngine::getInstance()->clearCalls();
    // 200 and 210 lie directly on either side of the phrases 201 to 209, and 255 is the largest
    // value the code can hold.
    for (uint8_t code : {uint8_t(200), uint8_t(210), uint8_t(255)}) receive(2, code);
    EXPECT_FALSE(textShown(2));
    EXPECT_EQ(effects("quyu"), 0u);
}

TEST_F(TableChat, ALongTextWrapsInsideAGrownBubble) {
    std::string text;
    // 84 characters are 252 bytes, the longest text that sending lets through in the test above.
    for (int i = 0; i < 84; ++i) text += "中";
    receive(3, 0, text);
    eng::Node* bubble = table_->desk().userQu[2];
    eng::ui::Text* say = table_->desk().sayText[2];
    ASSERT_TRUE(textShown(3));
    const eng::Size b = bubble->getContentSize();
    const eng::Size s = say->getContentSize();
    EXPECT_GT(b.height, 56) << "taller than the picture";
    EXPECT_LE(s.width, TableChatBubbles::kTextWidth + 1);
    EXPECT_LE(s.width, b.width);
    EXPECT_LE(s.height, b.height);
    // Every corner of the bubble stays in the window.
    const eng::Vec2 lo = bubble->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 hi = bubble->convertToWorldSpace(eng::Vec2(b.width, b.height));
    EXPECT_GE(lo.x, 0);
    EXPECT_GE(lo.y, 0);
    EXPECT_LE(hi.x, 1280);
    EXPECT_LE(hi.y, 720);
    // A short text afterwards takes the picture's own size again.
    clock().advance(4.1);
    receive(3, 0, "ok");
    EXPECT_EQ(bubble->getContentSize().height, 56);
}

// The bubbles at every seat, the panel with each list and the recording overlay, for looking at.
TEST_F(TableChat, ChatCaptures) {
    const char* shot = std::getenv("MJ_CHAT_SHOT");
    // Skipped unless a path stem is given, since the pictures are meant for the eye. The checks
    // only ask that each capture returned something.
    if (!shot) GTEST_SKIP() << "set MJ_CHAT_SHOT to a picture path stem to capture the chat";
    const std::string stem = shot;
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "好";
    receive(1, 0, "我的牌来了");
    receive(2, 0, longText);
    receive(3, 207, "", 0);
    receive(0, 33);
    clock().advance(0.3);
    EXPECT_FALSE(eng::captureScreen(stem + "-bubbles.png").empty());
    openPanel();
    clock().step();
    EXPECT_FALSE(eng::captureScreen(stem + "-phrases.png").empty());
    tap(wiseck("BiaoQingBtn"));
    EXPECT_FALSE(eng::captureScreen(stem + "-emoji.png").empty());
    // Brings the panel to a state where a tap beside it leaves the table clear for the last
    // picture.
    tap(table_->desk().quYuButton);
    touch(eng::Vec2(200, 600), eng::Vec2(200, 600));
    TablePushToTalk* ptt = table_->getPushToTalk();
    // The overlay is set up by changing its nodes directly, so the picture needs no recording to
    // be started.
    ptt->panel()->setVisible(true);
    ptt->hint()->setString(TablePushToTalk::kHintSlide);
    ptt->tooShortIcon()->setVisible(false);
    ptt->cancelIcon()->setVisible(false);
    clock().step();
    EXPECT_FALSE(eng::captureScreen(stem + "-recording.png").empty());
}

}  // namespace
}  // namespace table_test
