#pragma once
// The table and tile-back colour chooser: three table swatches and three tile-back
// swatches, applied to the table at once and stored ("DeskColor", "CardColor") on close.

#include <array>

#include "screens/room/WeChatBQT_DialogScreen.h"

namespace eng::ui {
class Widget;
}

class WeChatBQT_SelectColorLayer : public WeChatBQT_DialogScreen {
  public:
    static constexpr const char* kName = "WeChatBQT_SelectColorLayer";
    static constexpr const char* kLayout = "ORBA_SelectLayer.csb";
    static constexpr const char* kDeskKey = "DeskColor";
    static constexpr const char* kCardKey = "CardColor";
    static constexpr int kDeskTagBase = 161118;
    static constexpr int kCardTagBase = 101118;
    static constexpr int kColors = 3;

    ENG_CREATE_FUNC(WeChatBQT_SelectColorLayer)
    bool init() override;

    int getDeskColor() const { return desk_; }
    int getCardColor() const { return card_; }

  private:
    WeChatBQT_SelectColorLayer() = default;
    void selectDesk(int i, bool apply);
    void selectCard(int i, bool apply);
    void close();

    std::array<eng::ui::Widget*, kColors> desks_{};
    std::array<eng::ui::Widget*, kColors> cards_{};
    int desk_ = 0;
    int card_ = 0;
};
