// The three screens rendered with full records: nothing runs out of its panel, tiles and texts do
// not overlap, and the captures are written for looking at (into $MJ_RESULT_CAPTURES when set).

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Capture.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_GameEndLayer.h"
#include "screens/room/WeChatBQT_QuitJieSanLayer.h"
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"
#include "tests/screens_room/ResultFixture.h"
#include "tiles/TileTypes.h"

namespace {

// The node's box in world coordinates.
eng::Rect worldBox(const eng::Node* n) {
    // Maps two opposite corners and sorts them, so a node with negative scale still gives a box of
    // positive size. Two corners are enough only for nodes that stand upright or are turned by
    // quarter turns; at other angles the box would come out wrong.
    const eng::Size s = n->getContentSize();
    const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0)),
                    b = n->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Touching edges count as inside. There is no tolerance here, unlike in `overlap`.
bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

// Overlap wider than a hair in both directions.
bool overlap(const eng::Rect& a, const eng::Rect& b) {
    // Width and height of the common area, negative where the boxes are apart. For x from 0 to 10
    // and from 9.7 to 20 the width is 0.3, which stays under the limit, so neighbours that meet
    // with a rounding error do not count.
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0.5f && h > 0.5f;
}

// The visible texts with something in them under `root`.
void texts(eng::Node* root, std::vector<eng::ui::Text*>& out) {
    for (eng::Node* c : root->getChildren()) {
        // Leaves out the whole branch, since what lies below a hidden node is not drawn even if it
        // is marked visible itself.
        if (!c->isVisible()) continue;
        if (auto* t = dynamic_cast<eng::ui::Text*>(c); t && !t->getString().empty()) out.push_back(t);
        // Goes on below a text as well, so that a label nested in another one is found. `root`
        // itself is not examined, only what is under it.
        texts(c, out);
    }
}

void expectNoTextOverlaps(eng::Node* root, const eng::Rect& area, const std::string& what) {
    std::vector<eng::ui::Text*> all;
    texts(root, all);
    // With no texts the loops would pass without having checked anything. The assertion leaves
    // only this helper, and the calling test goes on.
    ASSERT_FALSE(all.empty()) << what;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(inside(worldBox(all[i]), area)) << what << ": " << all[i]->getString() << " runs out";
        // Starting at i + 1 compares each pair once and no text with itself.
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(overlap(worldBox(all[i]), worldBox(all[j])))
                << what << ": " << all[i]->getString() << " / " << all[j]->getString();
    }
}

}  // namespace

class ResultRenderTest : public ResultTest {
  protected:
    void SetUp() override {
        ResultTest::SetUp();
        const char* dir = std::getenv("MJ_RESULT_CAPTURES");
        // Without the variable the pictures go to `dir_`, which comes from the base fixture.
        out_ = dir ? dir : dir_;
        // The same names go into both places a screen can ask, `nameOf` and `playerAt`, so either
        // way it has to cope with a long name as well as short ones.
        table_.names = {"东风一二三四五", "Wang", "小李", "Zhao"};
        for (uint16_t c = 0; c < 4; ++c) table_.players[c] = {true, 2000u + c, 123456789u, table_.names[c]};
    }
    std::string capture(const std::string& file) {
        // The box checks depend on this too: they run after a capture, when the nodes have reached
        // their final places.
        clock().advance(0.5);  // past the entrance
        const std::string path = eng::captureScreen(out_ + "/" + file);
        EXPECT_FALSE(path.empty()) << file;
        return path;
    }
    std::string out_;
};

TEST_F(ResultRenderTest, RoundResultWithMeldsCoveredGangAndCiTiles) {
    WeChatBQT_ResultTable::SeatTiles t;
    // The melds have 3, 4 and 4 tiles and the hand has 6, which makes the 17 result tiles asserted
    // below.
    for (int i = 0; i < 3; ++i) t.melds.push_back({0x35, CARD_TYPE_PENG, i, 0});
    for (int i = 0; i < 3; ++i) t.melds.push_back({0x27, CARD_TYPE_ANGANG, i, 1});
    // The fourth tile differs in type from the three before it, so this meld mixes both kinds.
    t.melds.push_back({0x27, CARD_TYPE_GANG, 3, 1});
    for (int i = 0; i < 4; ++i) t.melds.push_back({0x01, CARD_TYPE_GANG, i, 2});
    t.hand = {0x12, 0x13, 0x14, 0x21, 0x21, 0x21};
    // The own chair stays 0, so view seat 1 is chair 0, the one with `chiHuKind` set in the
    // record.
    table_.tiles[1] = t;
    room::wire::GameEnd w;
    w.provideUser = 0;
    w.provideCard = 0x14;
    w.ciCard = 0x21;
    w.chiHuKind[0] = 0x2000;
    // Each row of scores sums to zero over the table, as in 36 - 12 + 0 - 24 = 0 and 27 - 9 - 9 -
    // 9 = 0.
    w.gameScore = {36, -12, 0, -24};
    w.mingGangScore = {3, -1, -1, -1};
    w.ciHuScore = {27, -9, -9, -9};
    auto* s = WeChatBQT_SingleBureauEndLayer::createToScene(endRecord(w));
    ASSERT_NE(s, nullptr);
    capture("round_result.png");

    const eng::Rect panel = worldBox(s->getLayoutRoot()->seekByName("PanelImage"));
    const auto& tiles = s->getResultTiles();
    ASSERT_EQ(tiles.size(), 17u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_TRUE(inside(worldBox(tiles[i]), panel)) << i;
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            // A tile with y above 301 counts as raised and may lie over others, so pairs that
            // include one are left out. It still has to stay inside the panel.
            const bool raised = tiles[i]->getPositionY() > 301 || tiles[j]->getPositionY() > 301;
            if (!raised) {
                EXPECT_FALSE(overlap(worldBox(tiles[i]), worldBox(tiles[j]))) << i << " " << j;
            }
        }
    }
    for (int seat = 1; seat <= 4; ++seat) {
        eng::Node* box = s->getLayoutRoot()->seekByName("ImageBg_" + std::to_string(seat));
        const eng::Rect score =
            worldBox(box->getChildByName(WeChatBQT_SingleBureauEndLayer::kScoreLabelName));
        EXPECT_TRUE(inside(score, worldBox(box))) << seat;
        EXPECT_FALSE(overlap(score, worldBox(box->getChildByName("SeatText")))) << seat;
        // The score row stays clear of the raised tiles.
        for (BQT_CardSprite* tile : tiles) EXPECT_FALSE(overlap(worldBox(box), worldBox(tile))) << seat;
    }
    // Has to come before `toggleDetail()`: once the detail is shown, its texts would be collected
    // together with those of the summary.
    expectNoTextOverlaps(s->getLayoutRoot(), panel, "summary");

    s->toggleDetail();
    capture("round_result_detail.png");
    eng::Node* detail = s->getLayoutRoot()->seekByName("DetailBg");
    expectNoTextOverlaps(detail, worldBox(detail), "detail");
}

TEST_F(ResultRenderTest, MatchResultWithLongNamesAndLargeNumbers) {
    room::wire::TableUserInfo w;
    w.roomNumber = 987654;
    w.ownerUserId = 2001;
    w.handsPlayed = 16;
    w.rule.handsPerMatch = 16;
    // The extremes test the width: ten digits with either sign have to fit into the panel.
    const int32_t totals[] = {120, -2147483647, 120, 2147483647};
    // Chair 1 has the most bao ci, 30 against 3, and is also the owner with user id 2001, so two
    // marks meet in one panel. The biggest-winner mark goes to chair 3.
    for (size_t i = 0; i < 4; ++i) w.counters[i] = {0, uint32_t(totals[i]), 12, 99, 7, 16, i == 1 ? 30u : 3u};
    table_.record = tableRecord(w);
    auto* s = WeChatBQT_GameEndLayer::create();
    table_.table->addChild(s);
    capture("match_result.png");

    eng::Node* bg = s->getLayoutRoot()->seekByName("Image_Bg");
    for (int seat = 1; seat <= 4; ++seat) {
        eng::Node* panel = bg->seekByName("UserImage_" + std::to_string(seat));
        expectNoTextOverlaps(panel, worldBox(panel), "player " + std::to_string(seat));
        // The inner loop skips the mark itself by comparing pointers, which is reliable because
        // both loops walk this one array.
        const char* marks[] = {"Fangzhu", "Paowang", "Dayingjia"};
        for (const char* mark : marks) {
            // Marks are measured in each panel whether shown or not, so the result also holds for
            // a player who gets all three.
            eng::Node* m = panel->seekByName(mark);
            EXPECT_TRUE(inside(worldBox(m), worldBox(panel))) << mark;
            EXPECT_FALSE(overlap(worldBox(m), worldBox(panel->seekByName("FaceImage")))) << mark;
            EXPECT_FALSE(overlap(worldBox(m), worldBox(panel->seekByName("NameText")))) << mark;
            for (const char* other : marks)
                if (other != mark) {
                    EXPECT_FALSE(overlap(worldBox(m), worldBox(panel->seekByName(other)))) << mark;
                }
        }
    }
    // The labels on the top band.
    std::vector<eng::ui::Text*> top;
    for (const char* n : {WeChatBQT_GameEndLayer::kTimeLabel, WeChatBQT_GameEndLayer::kRoomLabel,
                          WeChatBQT_GameEndLayer::kRoundsLabel, "TitleText"})
        top.push_back(dynamic_cast<eng::ui::Text*>(bg->getChildByName(n)));
    for (size_t i = 0; i < top.size(); ++i) {
        ASSERT_NE(top[i], nullptr);
        // The band is the top 56 of 720 units, y from 664 to 720.
        EXPECT_TRUE(inside(worldBox(top[i]), eng::Rect(0, 720 - 56, 1280, 56))) << top[i]->getString();
        for (size_t j = i + 1; j < top.size(); ++j)
            EXPECT_FALSE(overlap(worldBox(top[i]), worldBox(top[j])))
                << top[i]->getString() << " / " << top[j]->getString();
    }
}

TEST_F(ResultRenderTest, VoteBeforeAndAfterARefusal) {
    WeChatBQT_GameControl::getInstance()->setCurrentRoomNumber(987654);
    auto* s = WeChatBQT_QuitJieSanLayer::create();
    scene_->addChild(s, 900);
    eng::Node* panel = s->getAnimaPanel();
    s->loadStatusView(voteStatus({1, 2, 4, 5}, 300));
    capture("vote.png");
    expectNoTextOverlaps(panel, worldBox(panel), "vote");
    // Buttons are not texts, so the check above does not look at their boxes and they need one of
    // their own.
    for (const char* b : {"SureButton", "CancelButton"})
        EXPECT_FALSE(overlap(worldBox(panel->seekByName(b)), worldBox(panel->seekByName("DaoJiText")))) << b;

    // Only the third state changes, from 4 to 3, which is the refusal; the time moves on by one
    // second.
    s->loadStatusView(voteStatus({1, 2, 3, 5}, 299));
    clock().advance(1.0);
    capture("vote_refused.png");
    expectNoTextOverlaps(panel, worldBox(panel), "refused");
}
