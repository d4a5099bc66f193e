#pragma once
// The playback-code entry: a keypad of ten digits with delete and confirm. A confirmed code asks
// the web service for the round it names; the history screen handles the answer.

#include <vector>

#include "screens/room/WeChatBQT_RecordScreen.h"

namespace eng::ui {
class Text;
}

class WeChatBQT_ViewPlayTipsLayer : public WeChatBQT_RecordScreen {
  public:
    static constexpr const char* kLayout = "ViewPlayTipsLayer.csb";
    static constexpr const char* kName = "WeChatBQT_ViewPlayTipsLayer";
    static constexpr size_t kMaxDigits = 12;

    ENG_CREATE_FUNC(WeChatBQT_ViewPlayTipsLayer)
    bool init() override;
    void onEnter() override;

    void addDigit(int digit);
    void deleteDigit();
    void confirm();
    void close();

    std::string getCode() const;
    eng::Node* getLayoutRoot() const { return root_; }
    eng::ui::Text* getOutput() const { return output_; }

  private:
    WeChatBQT_ViewPlayTipsLayer() = default;
    void refresh();

    eng::Node* root_ = nullptr;
    eng::Node* anima_ = nullptr;
    eng::ui::Text* output_ = nullptr;
    std::vector<int> digits_;
    bool closing_ = false;
};
