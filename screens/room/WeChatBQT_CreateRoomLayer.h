#pragma once
// The create-room screen: the six options of a room rule (ci kind, rounds and honour tiles as
// two-way radio groups; gang base, ci base and self-draw multiplier as page views with arrows),
// remembered in the stored settings. Confirming hands the rule to the game control and starts
// the connection in create mode.

#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/Layer.h"
#include "screens/room/CreateRoomRules.h"

namespace eng::ui {
class CheckBox;
class PageView;
class Widget;
}  // namespace eng::ui

class WeChatBQT_CreateRoomLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "WeChatBQT_CreateRoomLayer";
    static constexpr const char* kLayout = "ORBA_CreateRoomLayer.csb";
    static constexpr const char* kRootName = "CreateRoomLayer";
    static constexpr const char* kLabelName = "CheckLabel";
    static constexpr const char* kRoomNotOpenText = "房间暂未开启，请稍后再试";
    // Stored settings.
    static constexpr const char* kCiKindKey = "GC_HuType";
    static constexpr const char* kRoundsKey = "GC_JuShu";
    static constexpr const char* kHonourKey = "GC_WanFa";
    static constexpr const char* kGangKey = "GC_GangFan";
    static constexpr const char* kCiBaseKey = "GC_CiFan";
    static constexpr const char* kSelfDrawKey = "GC_ZiMoFan";

    // The radio groups and their boxes' labels (tag 0 first).
    enum RadioGroup { kCiKind = 0, kRounds = 1, kHonour = 2 };
    static const char* radioGroupName(RadioGroup g);
    static const char* radioLabel(RadioGroup g, int tag);
    static const char* pageGroupName(createroom::Group g);

    ENG_CREATE_FUNC(WeChatBQT_CreateRoomLayer)
    bool init() override;
    void onEnter() override;

    // --- The current choice ---
    uint16_t ciKind() const { return ciKind_; }
    uint16_t rounds() const { return roundsTag_ == 1 ? 8 : 4; }
    uint16_t honour() const { return honourTag_ == 0 ? 1 : 0; }
    uint16_t gangBase() const { return gangBase_; }
    uint16_t ciBase() const { return ciBase_; }
    uint16_t selfDraw() const { return selfDraw_; }

    // The arrows' actions (also what the runner and tests press).
    void pressNext(createroom::Group g);
    void pressUp(createroom::Group g);
    // A swipe of the group's page view that reached `page`.
    void pageTurned(createroom::Group g, int page);
    void confirm();
    void close();

    eng::ui::PageView* pageView(createroom::Group g) const;
    eng::ui::Widget* arrow(createroom::Group g, bool next) const;
    eng::ui::CheckBox* box(RadioGroup g, int tag) const;
    eng::Node* getLayoutRoot() const { return root_; }

  private:
    WeChatBQT_CreateRoomLayer() = default;
    void buildView();
    void radioTouched(RadioGroup g, int tag);
    void colourLabel(eng::ui::CheckBox* b, bool chosen);
    void selectRadio(RadioGroup g, int tag);
    void applyRule(createroom::Group g, int page);
    void applyCiKindLayout();
    void setGangBase(uint16_t value);
    uint16_t& valueOf(createroom::Group g);

    eng::Node* root_ = nullptr;
    eng::Node* panel_ = nullptr;
    // Construction values; the stored settings overwrite them when the view is built.
    uint16_t ciKind_ = 0;
    uint16_t roundsTag_ = 0;
    uint16_t honourTag_ = 0;
    uint16_t gangBase_ = 1;
    uint16_t ciBase_ = 10;
    uint16_t selfDraw_ = 2;
    bool entered_ = false;
    bool closed_ = false;
};
