#pragma once
// The replay player: a layer, pushed in a scene of its own, that shows a recorded round from one
// player's seat. It reads the hand text and the play record, lays out the table on the desk
// layout with its own tile layer, and runs the orders one by one every two seconds; the viewer
// can pause, step forwards and step backwards (every order is undone exactly: the tiles through
// the hand controls' undo operations, the counter, the turn pointer and the last giver from what
// they were before the order ran). A record whose texts do not read is refused at creation.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Layer.h"
#include "replay/BQT_ReplayInfo.h"
#include "replay/ReplayTexts.h"
#include "table/BQT_NetwrokProcessCenterDesk.h"

class BQT_SparrowCardLayer;
namespace eng {
class Scene;
class Sprite;
class MenuItemImage;
}  // namespace eng

// One seat of the table as the replay shows it now.
struct BQT_ReplaySeatView {
    std::vector<uint8_t> hand;  // sorted hand tiles, the drawn tile (slot 13) excluded
    uint8_t drawn = 0;          // the tile standing apart at slot 13 (0 none)
    std::vector<uint8_t> discards;
    std::vector<uint8_t> melds;  // tile values of the laid-down melds, in their order
};

struct BQT_ReplayView {
    std::array<BQT_ReplaySeatView, 4> byChair{};
    int tilesLeft = 0;
    int turnChair = -1;  // the turn pointer (-1 hidden)
    size_t index = 0;    // orders run so far
};

class BQT_Replay : public eng::Layer {
  public:
    static constexpr float kStepSeconds = 2.0f;
    static constexpr float kWaitSeconds = 1.0f;
    static constexpr float kAfterPlay = 1.0f;
    static constexpr float kAfterOperation = 1.9f;
    static constexpr float kMarkerSlide = 0.3f;
    static constexpr int kStartSound = 7;
    static constexpr int kPlaySound = 20;
    static constexpr const char* kBoard = "BQT_Replay_board.png";
    static constexpr const char* kOver = "BQT_Replay_over.png";
    static constexpr const char* kStop = "BQT_Replay_stop.png";
    static constexpr const char* kPlay = "BQT_Replay_play.png";
    static constexpr const char* kArrow = "BQT_Replay_arrow.png";
    static constexpr const char* kClose = "BQT_Replay_close.png";
    static constexpr const char* kName = "BQT_Replay";

    // Null (with the reason logged) when the record's texts do not read or the desk does not load.
    static BQT_Replay* create(const BQT_ReplayInfo& info);
    // Creates the player in a new scene and pushes it; false when the record was refused.
    static bool openReplay(const BQT_ReplayInfo& info);

    ~BQT_Replay() override;
    void onEnter() override;
    void onExit() override;

    // --- Panel actions ---
    void playPause();
    void stepBack();
    void stepForward();
    void close();

    // --- The player's operations ---
    bool AnalysisHandData();
    bool AnalysisGameData();
    bool LoadUI();
    void displayUserInfo();
    void displayUserZhuang();
    void displayUserWeiXinBg();
    void loadWeiXinHead(int32_t userId);
    void displayGameDatas();
    void displayGameHuDatas();
    void displayStartCiPai();
    void displayGameStart();
    void initReplayPanel();
    void Stop(bool paused);
    void update(float dt) override;
    void Processing(bool forward);
    void displayLeastCard(int change);
    void displayBaoCiStart();
    void displayAnima(int direction, const std::string& movement);
    void animaCallBack();
    void displayWhoOuts(int direction, bool shown);
    int convertUserChirdId(int chair) const;

    // --- State ---
    const BQT_ReplayInfo& getInfo() const { return info_; }
    int getOwnChair() const { return ownChair_; }
    const std::vector<replaytext::Order>& getOrders() const { return orders_; }
    size_t getIndex() const { return index_; }
    int getGangCount() const { return gangCount_; }
    int getLeastCard() const { return leastCard_; }
    // The threshold for the gangs made before the next order (9, 8 odd, 7 even and non-zero).
    int getBaoCiThreshold() const;
    bool isBaoCiShown() const { return baoCiShown_; }
    int getFirstMoverDirection() const { return firstMover_; }
    int getLastGiver() const { return lastGiver_; }
    bool isPaused() const { return paused_; }
    bool isWaiting() const { return waiting_; }
    bool isReadyForStep() const { return ready_; }
    bool isEndMarkerShown() const;
    double getStepTimer() const { return stepTimer_; }
    BQT_SparrowCardLayer* getCardLayer() const { return tiles_; }
    eng::Node* getDesk() const { return desk_.root; }
    BQT_DeskNodes& deskNodes() { return desk_; }
    eng::MenuItemImage* getPlayItem() const { return playItem_; }
    eng::MenuItemImage* getBackItem() const { return backItem_; }
    eng::MenuItemImage* getForwardItem() const { return forwardItem_; }
    eng::MenuItemImage* getCloseItem() const { return closeItem_; }
    eng::Sprite* getEndMarker() const { return over_; }
    BQT_ReplayView view() const;

  private:
    BQT_Replay() = default;
    bool init(const BQT_ReplayInfo& info);

    // What an order changes besides the tiles; kept before each order so stepping back restores it.
    struct Scalars {
        int lastGiver = 0;
        int leastCard = 0;
        int turn = 0;  // direction of the turn pointer, 0 hidden
        int gangsSoFar = 0;
        bool baoCiShown = false;
    };
    void runOrder(size_t i);
    void undoOrder(size_t i);
    void displaySendCard(const replaytext::Order& o, int direction);
    void displayOutCard(const replaytext::Order& o, int direction);
    void OperateCard(const replaytext::Order& o, int direction);
    void displayOperateCard(const replaytext::Order& o, int direction);
    void OperateCardBack(size_t i, int direction);
    void showEndMarker(bool shown);
    void onHeadDownloaded();
    // The tile of the order before i when it was a draw of the same direction (0 otherwise).
    uint8_t previousDraw(size_t i, int direction) const;
    void restore(const Scalars& s);

    BQT_ReplayInfo info_;
    int ownChair_ = 0;
    std::array<int, 5> chairOf_{{-1, -1, -1, -1, -1}};  // by direction
    std::array<int32_t, 5> userIdOf_{};
    std::array<std::string, 5> nicknameOf_{};
    std::array<int32_t, 5> winScoreOf_{};
    std::array<std::array<uint8_t, replaytext::kHandTiles>, 5> startTiles_{};
    std::vector<replaytext::Order> orders_;
    std::vector<int> directions_;  // per order
    std::vector<Scalars> before_;  // per order run, what it found
    size_t index_ = 0;
    int firstMover_ = 0;
    int lastGiver_ = 0;
    int gangCount_ = 0;
    int gangsSoFar_ = 0;
    int leastCard_ = 0;
    int turn_ = 0;
    bool baoCiShown_ = false;
    double stepTimer_ = 0;
    double waitTimer_ = 0;
    bool paused_ = false;
    bool waiting_ = false;
    bool ready_ = false;
    bool closing_ = false;
    bool markerShown_ = false;

    BQT_SparrowCardLayer* tiles_ = nullptr;
    BQT_DeskNodes desk_;
    eng::Sprite* board_ = nullptr;
    eng::Sprite* over_ = nullptr;
    eng::MenuItemImage* playItem_ = nullptr;
    eng::MenuItemImage* backItem_ = nullptr;
    eng::MenuItemImage* forwardItem_ = nullptr;
    eng::MenuItemImage* closeItem_ = nullptr;
};
