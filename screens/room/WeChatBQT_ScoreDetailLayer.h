#pragma once
// The rounds of one match: the four players' names, one row per round with its time and scores,
// and for every round that was played to its end a button that replays it and one that shares
// its playback code.

#include <string>

#include "engine/Value.h"
#include "screens/room/WeChatBQT_RecordScreen.h"

namespace eng::ui {
class Button;
class ListView;
class Widget;
}  // namespace eng::ui

class WeChatBQT_ScoreDetailLayer : public WeChatBQT_RecordScreen {
  public:
    static constexpr const char* kLayout = "HistoryScoreDetail_Layer.csb";
    static constexpr const char* kName = "WeChatBQT_ScoreDetailLayer";
    static constexpr float kListWidth = 1252, kListHeight = 520, kListInset = 1222;
    static constexpr int kListZOrder = 5;
    static constexpr size_t kNameChars = 6;
    static constexpr float kRoundX = 50, kTimeX = 157, kPlayX = 991, kShareX = 1141, kRowCentreX = 611;
    static constexpr float kScoreX[4] = {363, 520, 677, 834};

    ENG_CREATE_FUNC(WeChatBQT_ScoreDetailLayer)
    bool init() override;

    void sendRoomGameInfoRequest(const std::string& gameNumber, const std::string& roomNumber);

    // --- Answers ---
    void responseGameInfo(eng::Ref* object);
    void responseShareInfo(eng::Ref* object);
    void responseReplay(eng::Ref* object);

    // --- Row buttons (named with the round number) ---
    void playRound(int round);
    void shareRound(int round);

    eng::Node* getLayoutRoot() const { return root_; }
    eng::ui::ListView* getListView() const { return list_; }
    const std::string& getGameNumber() const { return gameNumber_; }
    const std::string& getRoomNumber() const { return roomNumber_; }

  private:
    WeChatBQT_ScoreDetailLayer() = default;
    void showRounds();
    eng::ui::Widget* makeRow(int i, const eng::ValueMap& round);

    eng::Node* root_ = nullptr;
    eng::ui::ListView* list_ = nullptr;
    eng::ValueMap data_;
    std::string gameNumber_, roomNumber_;
};
