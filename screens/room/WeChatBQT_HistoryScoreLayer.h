#pragma once
// The match history: one row per past private-room match of the player (date, rounds, room
// number, the four final scores) with a button that opens the match's rounds, and a button that
// opens the playback-code entry. It also starts the replays asked for by a playback code.

#include <string>

#include "engine/Value.h"
#include "screens/room/WeChatBQT_RecordScreen.h"

namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

class WeChatBQT_HistoryScoreLayer : public WeChatBQT_RecordScreen {
  public:
    static constexpr const char* kName = "WeChatBQT_HistoryScoreLayer";
    static constexpr const char* kLayout = "HistoryScore_Layer.csb";
    static constexpr const char* kCellLayout = "HistoryScore_cell_Layer.csb";
    static constexpr const char* kEmptyPicture = "hs_nullhistory.png";
    static constexpr const char* kEmptyName = "hs_nullhistory";
    static constexpr int kZOrder = 10;
    static constexpr int kChildZOrder = 100;
    static constexpr float kListWidth = 1154, kListHeight = 574, kListInset = 1124;
    static constexpr size_t kOtherNameChars = 10;

    ENG_CREATE_FUNC(WeChatBQT_HistoryScoreLayer)
    bool init() override;
    void onEnter() override;

    // --- Answers ---
    void responseGameList(eng::Ref* object);
    void responseOthersReplay(eng::Ref* object);

    // --- Actions ---
    void openDetail(const std::string& rowName);
    void openCodeEntry();
    void close();

    eng::Node* getLayoutRoot() const { return root_; }
    eng::ui::ListView* getListView() const { return list_; }
    eng::Node* getBackground() const { return bg_; }
    const eng::ValueMap& getListData() const { return data_; }
    bool hasRequested() const { return requested_; }

  private:
    WeChatBQT_HistoryScoreLayer() = default;
    void fillList();
    eng::ui::Widget* makeRow(int i, const eng::ValueMap& row);

    eng::Node* root_ = nullptr;
    eng::Node* bg_ = nullptr;
    eng::Size bgSize_;
    eng::ui::ListView* list_ = nullptr;
    eng::ValueMap data_;
    bool firstEntrance_ = true;
    bool requested_ = false;
    bool closing_ = false;
};
