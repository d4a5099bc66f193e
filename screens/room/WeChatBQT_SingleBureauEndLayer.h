#pragma once
// The round result, shown over the table when a hand of a private room ends: how the hand ended,
// every player's score for it in the two bitmap fonts, the tiles of the seat that won with the ci
// tile marked, and a detail page with each player's gang and ci scores. From here the player
// declares ready for the next hand or, once the match is over, opens the match result.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Layer.h"
#include "room/records/BQT_GameRecords.h"

class BQT_CardSprite;
namespace eng {
class LabelAtlas;
}

class WeChatBQT_SingleBureauEndLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "WeChatBQT_GAME_END_LAYER_TAG";
    static constexpr int kZOrder = 100;
    static constexpr const char* kLayout = "ORBA_SingleEndLayer.csb";
    static constexpr const char* kRootName = "WeChatGameSingleEndLayer";
    static constexpr uint16_t kNobody = 0xFFFF;

    // Titles by win kind.
    static constexpr const char* kTitleDrawn = "ORBA_End_Huang_Bg.png";
    static constexpr const char* kTitlePiCi = "ORBA_End_PiCi_Bg.png";
    static constexpr const char* kTitleAnCi = "ORBA_End_AnCi_Bg.png";
    static constexpr const char* kTitleMingCi = "ORBA_End_MingCi_Bg.png";
    static constexpr const char* kTitleSelfDraw = "ORBA_End_ZiMo_Bg.png";

    // Score fonts: glyph cells from "0", the cell after "9" (":") holds the sign.
    static constexpr const char* kWinFont = "ORBA_End_WinFnt.png";
    static constexpr const char* kLoseFont = "ORBA_End_LoseFnt.png";
    static constexpr int kGlyphWidth = 37;
    static constexpr int kGlyphHeight = 52;
    static constexpr const char* kScoreLabelName = "ScoreLabel";

    static constexpr const char* kCiFlag = "ORBA_CiFlag.png";
    static constexpr float kCiFlagScale = 0.6f;
    static constexpr const char* kCiFlagName = "CiFlag";
    static constexpr const char* kCoverPrefix = "south_discard_cover_board_";
    // Result tiles are discard tiles drawn at this width: on the 53-point grid a group's first tile,
    // set 5 further right, then just meets the next one.
    static constexpr float kTileWidth = 48;
    static constexpr const char* kGangCiHeading = "杠次";
    static constexpr size_t kNameLength = 6;

    // Replaces any round result on the table with one for `end`. Null without a table or record, or
    // when the layout does not load.
    static WeChatBQT_SingleBureauEndLayer* createToScene(BQT_GameEndInfo* end);
    // Takes the round result off the table.
    static void removeFromScene();

    static WeChatBQT_SingleBureauEndLayer* create(BQT_GameEndInfo* end);
    bool init(BQT_GameEndInfo* end);
    void onEnter() override;

    // The title picture for the providing seat and its win-kind flags; `selfDraw` tells whether it is
    // the self-draw title.
    static const char* titleFor(uint16_t provider, uint32_t flags, bool* selfDraw);
    // The score label's text and font for a hand score.
    static std::string scoreText(int32_t score);
    static const char* scoreFont(int32_t score);

    // --- The buttons ---
    // Between the summary (title, scores, tiles) and the detail page.
    void toggleDetail();
    // Ready for the next hand, then close.
    void continueGame();
    // The match result for the same record, then close.
    void openTotal();
    // Hides "Background" and takes the screen off its parent.
    void close();

    // --- State ---
    bool isShowingTiles() const { return showTiles_; }
    bool isSelfDraw() const { return selfDraw_; }
    BQT_GameEndInfo* getEndInfo() const { return end_.get(); }
    eng::Node* getLayoutRoot() const { return root_; }
    eng::Node* getBackground() const { return background_; }
    // The tiles shown, in the order they were placed.
    const std::vector<BQT_CardSprite*>& getResultTiles() const { return tiles_; }

  private:
    WeChatBQT_SingleBureauEndLayer() = default;
    eng::Node* bind(const std::string& name) const;
    void showTitle();
    void showScores();
    void showTiles();
    void fillDetail();

    eng::RefPtr<BQT_GameEndInfo> end_;
    eng::Node* root_ = nullptr;
    eng::Node* background_ = nullptr;
    eng::Node* title_ = nullptr;
    eng::Node* scoreNode_ = nullptr;
    eng::Node* cardNode_ = nullptr;
    eng::Node* detailNode_ = nullptr;
    std::vector<BQT_CardSprite*> tiles_;  // children of the tile container
    bool showTiles_ = true;
    bool selfDraw_ = false;
    bool entered_ = false;
};
