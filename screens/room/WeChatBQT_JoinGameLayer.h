#pragma once
// The join-room screen: a keypad for a six-digit room number. The sixth digit submits it: the
// number goes to the game control and the connection starts in join mode.

#include <array>
#include <cstdint>

#include "engine/ui/Layer.h"

namespace eng {
class Label;
namespace ui {
class Widget;
}
}  // namespace eng

class WeChatBQT_JoinGameLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "WeChatBQT_JoinGameLayer";
    static constexpr const char* kLayout = "ORBA_JoinGameLayer.csb";
    static constexpr const char* kRootName = "JoinGameLayer";
    static constexpr const char* kDigitFont = "WeChatBQT_joinNumfnt.png";
    static constexpr const char* kRoomNotOpenText = "房间暂未开启，请稍后再试";
    static constexpr int kDigits = 6;

    ENG_CREATE_FUNC(WeChatBQT_JoinGameLayer)
    bool init() override;
    void onEnter() override;

    // The keys' actions.
    void digit(int d);
    void deleteDigit();
    void clearDigits();
    void submit();
    void close();

    // The slots (-1 empty) and the number they make.
    const std::array<int, kDigits>& slots() const { return slots_; }
    static uint32_t roomNumberOf(const std::array<int, kDigits>& digits);
    eng::Label* slotLabel(int i) const { return labels_[static_cast<size_t>(i)]; }
    eng::ui::Widget* key(int d) const;
    eng::Node* getLayoutRoot() const { return root_; }

  private:
    WeChatBQT_JoinGameLayer() { slots_.fill(-1); }
    void buildView();

    eng::Node* root_ = nullptr;
    eng::Node* anima_ = nullptr;
    std::array<int, kDigits> slots_{};
    std::array<eng::Label*, kDigits> labels_{};
    bool entered_ = false;
    bool closed_ = false;
};
