#pragma once
// What the table shows of the players' chat at their seats: the text bubble ("UserQuyu" →
// "UserQu_<position>" → "SayText"), the emoji ("UserYuyin" → "UserYu_<position>" →
// "BiaoImage") and the horn of a player whose voice message is playing ("HornAnima" of the same
// node). A text or an emoji hides 4 seconds after it was last shown; a new one at the same seat
// starts the time again. Positions are view positions 1 to 4.

#include <array>
#include <functional>
#include <string>

struct BQT_DeskNodes;
namespace eng {
class Node;
}

class TableChatBubbles {
  public:
    static constexpr float kShowSeconds = 4.0f;
    // Lines of a long text wrap at this width; the bubble grows around them.
    static constexpr float kTextWidth = 300.0f;

    explicit TableChatBubbles(BQT_DeskNodes& desk) : desk_(desk) {}

    // Hides the emoji of that seat.
    void showText(int position, const std::string& text);
    // Hides the text of that seat; emoji n shows "emotion_%03d.png".
    void showEmoji(int position, int n);
    // While a player's message plays his horn shows (an emoji at his seat takes its place for
    // its 4 seconds).
    void showHorn(int position, bool speaking);

    static std::string emojiPicture(int n);

  private:
    eng::Node* textBubble(int position) const;
    eng::Node* voiceNode(int position) const;
    // Restarts the time after which `bubble` is taken away by `hide`.
    static void hideLater(eng::Node* bubble, std::function<void()> hide);
    void hideText(int position);
    void hideEmoji(int position);
    void restoreVoiceNode(int position);

    BQT_DeskNodes& desk_;
    std::array<bool, 4> speaking_{};
    std::array<bool, 4> emojiShown_{};
};
