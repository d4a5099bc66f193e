#pragma once
// The match result: for all four players the totals and counts of the whole match, the room owner,
// the biggest winner and the player who paid most bao ci, with the time, the room number and the
// rounds played; buttons to share a screenshot and to go back to the lobby. Its data is filled each
// time it enters the stage.

#include <array>
#include <cstdint>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/Layer.h"
#include "room/records/BQT_GameRecords.h"

class WeChatBQT_GameEndLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "WeChatBQT_GameEndLayer";
    static constexpr const char* kLayout = "ORBA_GameEndLayer.csb";
    static constexpr const char* kRootName = "WeChatGameEndLayer";
    static constexpr int kSeats = 4;
    static constexpr size_t kNameLength = 5;

    // The three labels across the top of "Image_Bg".
    static constexpr const char* kTimeLabel = "TimeLabel";
    static constexpr const char* kRoomLabel = "RoomLabel";
    static constexpr const char* kRoundsLabel = "RoundsLabel";
    static constexpr float kLabelY = 694;
    static constexpr float kTimeX = 34, kRoomX = 980, kRoundsX = 1146;
    static constexpr int kLabelFontSize = 24;
    static inline const eng::Color3B kLabelColor{106, 176, 235};
    static inline const eng::Color3B kPlusColor{211, 19, 45};
    static inline const eng::Color3B kMinusColor{12, 153, 15};

    static WeChatBQT_GameEndLayer* create();
    bool init() override;
    void onEnter() override;

    void setEndInfo(BQT_GameEndInfo* end) { end_ = eng::RefPtr<BQT_GameEndInfo>(end); }
    BQT_GameEndInfo* getEndInfo() const { return end_.get(); }

    // "+ 5" / "- 30" and its colour.
    static std::string totalText(int32_t total);
    static eng::Color3B totalColor(int32_t total);
    // Which chairs get a mark for the largest value, when that value is above 0 (ties share it).
    static std::array<bool, kSeats> markedChairs(const std::array<int64_t, kSeats>& values);

    // Fills names, counters, marks and labels from the table (also done on every enter).
    void fill();

    // --- The buttons ---
    void back();
    void share(int shareType);

    eng::Node* getLayoutRoot() const { return root_; }
    eng::Node* getSharePanel() const { return sharePanel_; }

  private:
    WeChatBQT_GameEndLayer() = default;
    void fillLabels();

    eng::RefPtr<BQT_GameEndInfo> end_;
    eng::Node* root_ = nullptr;
    eng::Node* background_ = nullptr;
    eng::Node* sharePanel_ = nullptr;
    bool entered_ = false;
};
