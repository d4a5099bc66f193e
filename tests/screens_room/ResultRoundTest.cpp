// The round result against hand-end records: the title by win kind, the score row in the two
// fonts, the winner's tiles (melds, raised gang tiles, covered tiles, the 3m + 1 / 3m + 2 hands, ci
// markers), the detail page and the buttons.

#include <string>
#include <vector>

#include "engine/image/Texture2D.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "screens/room/WeChatBQT_GameEndLayer.h"
#include "screens/room/WeChatBQT_SingleBureauEndLayer.h"
#include "tests/screens_room/ResultFixture.h"
#include "tiles/TileTypes.h"

namespace {

using Screen = WeChatBQT_SingleBureauEndLayer;
using Tiles = WeChatBQT_ResultTable::SeatTiles;

// A provider value that is no chair. hand() writes no flags for it, and the tests expect the drawn
// title and no winner's tiles.
constexpr uint16_t kNobody = 0xFFFF;

// Builds the smallest hand-end record the tests need: winning tile 0x19, ci tile 0x21 and the
// flags of one chair. The flags are stored only for providers 0 to 3, so kNobody and 7 never index
// past the four chairs and their flags are dropped. The default 0x0001 leads to the self-draw
// title.
room::wire::GameEnd hand(uint16_t provider, uint32_t flags = 0x0001) {
    room::wire::GameEnd w;
    w.provideUser = provider;
    w.provideCard = 0x19;
    w.ciCard = 0x21;
    if (provider < 4) w.chiHuKind[provider] = flags;
    return w;
}

// Counts up from `first` and starts again after nine values, so the low digit stays within 1 to 9
// when `first` ends in 1. run(0x11, 14) gives 0x11 to 0x19, then 0x11 to 0x15.
std::vector<uint8_t> run(uint8_t first, int n) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(uint8_t(first + i % 9));
    return v;
}

// The size test must come first: with a tail longer than the string the unsigned subtraction would
// wrap round to a huge offset.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Tests fill `table_` first and then call show(), because the screen takes its seats, names and
// tiles from there. The lookup helpers take view seats, which start at 1, while the wire record is
// indexed by chair, which starts at 0.
class RoundResultTest : public ResultTest {
  protected:
    // Puts the screen on the table and runs one clock step before handing it out. EXPECT is used
    // because the ASSERT macros return without a value and do not compile in a function that
    // returns a pointer.
    Screen* show(const room::wire::GameEnd& wire) {
        Screen* s = Screen::createToScene(endRecord(wire));
        EXPECT_NE(s, nullptr);
        clock().step();
        return s;
    }
    static eng::Node* node(Screen* s, const std::string& name) {
        return s->getLayoutRoot()->seekByName(name);
    }
    // Finds the score label as a direct child of the box of one view seat. The result is null when
    // the box is missing as well as when the child is absent or of another type, so callers assert
    // on it before reading.
    static eng::LabelAtlas* scoreLabel(Screen* s, int seat) {
        eng::Node* box = node(s, "ImageBg_" + std::to_string(seat));
        return box ? dynamic_cast<eng::LabelAtlas*>(box->getChildByName(Screen::kScoreLabelName)) : nullptr;
    }
    // A missing node reads as "<missing>" and not as an empty string, because an empty text is a
    // valid expectation: the player without a name in the detail page test has one.
    static std::string textOf(eng::Node* parent, const std::string& name) {
        auto* t = parent ? dynamic_cast<eng::ui::Text*>(parent->seekByName(name)) : nullptr;
        return t ? t->getString() : "<missing>";
    }
};

// Several flags can be set at once, so the order of the checks decides the title. 0x5000 holds
// 0x1000 and 0x4000 and must give the pi ci title; 0x6000 holds 0x4000 and 0x2000 and must give
// the an ci title. With none of the four high bits set the hand counts as a self-draw.
TEST_F(RoundResultTest, TitleFollowsTheProvidersWinKindInOrder) {
    struct Case {
        uint16_t provider;
        uint32_t flags;
        const char* title;
        bool selfDraw;
    };
    // The first case passes 0x1000, but hand() drops it for kNobody, so the drawn title comes from
    // the provider alone.
    const Case cases[] = {
        {kNobody, 0x1000, Screen::kTitleDrawn, false}, {2, 0x5000, Screen::kTitlePiCi, false},
        {2, 0x4000, Screen::kTitleAnCi, false},        {2, 0x6000, Screen::kTitleAnCi, false},
        {2, 0x2000, Screen::kTitleMingCi, false},      {2, 0x8000, Screen::kTitleMingCi, false},
        {2, 0x0001, Screen::kTitleSelfDraw, true},     {2, 0x0000, Screen::kTitleSelfDraw, true},
    };
    // Each round builds a new screen, which takes the place of the one before it on the table, so
    // no title or heading is carried over from the previous case.
    for (const Case& c : cases) {
        Screen* s = show(hand(c.provider, c.flags));
        auto* title = dynamic_cast<eng::ui::ImageView*>(node(s, "TittleImage"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(endsWith(title->getRenderFile(), c.title)) << c.flags << " " << title->getRenderFile();
        EXPECT_EQ(s->isSelfDraw(), c.selfDraw) << c.flags;
        // The ci column is headed "杠次" except after a self-draw.
        const std::string heading = textOf(node(s, "DetailBg"), "Text_3");
        if (c.selfDraw)
            EXPECT_NE(heading, Screen::kGangCiHeading);
        else
            EXPECT_EQ(heading, Screen::kGangCiHeading);
    }
}

TEST_F(RoundResultTest, AProvidingChairThatIsNoSeatHasNoFlagsAndNoTiles) {
    // Chair 7 is outside the four chairs, so hand() leaves the flags untouched and the two fills
    // below set them.
    room::wire::GameEnd w = hand(7);
    // What lies next to the flags must not be taken for the flags of chair 7.
    w.chiHuKind.fill(0x4000);
    // If index 7 were read past the end of the first array and landed in this one, it would find
    // 0x4000, and the hand would no longer count as a self-draw.
    w.chiHuRight.fill(0x4000);
    // The local player's seat does have tiles, so the empty list expected below shows that an
    // invalid chair does not fall back to that seat.
    table_.tiles[1].hand = run(0x11, 14);
    Screen* s = show(w);
    EXPECT_TRUE(s->isSelfDraw());
    EXPECT_TRUE(s->getResultTiles().empty());
}

TEST_F(RoundResultTest, DrawnHandHidesTheTilesAlsoAfterTheDetailPage) {
    // Tiles are there to be shown, so their absence below is due to the drawn hand and not to an
    // empty seat.
    table_.tiles[1].hand = run(0x11, 13);
    Screen* s = show(hand(kNobody));
    EXPECT_FALSE(s->isShowingTiles());
    EXPECT_FALSE(node(s, "CardNode")->isVisible());
    EXPECT_TRUE(s->getResultTiles().empty());

    s->toggleDetail();
    EXPECT_TRUE(node(s, "DetailNode")->isVisible());
    EXPECT_FALSE(node(s, "TittleImage")->isVisible());
    EXPECT_FALSE(node(s, "ScoreNode")->isVisible());
    // Going back to the summary must restore the title and the scores but not CardNode. Showing
    // all three again without regard to the win would bring up the tile area of a drawn hand.
    s->toggleDetail();
    EXPECT_FALSE(node(s, "DetailNode")->isVisible());
    EXPECT_TRUE(node(s, "TittleImage")->isVisible());
    EXPECT_TRUE(node(s, "ScoreNode")->isVisible());
    EXPECT_FALSE(node(s, "CardNode")->isVisible());
}

TEST_F(RoundResultTest, DetailPageTogglesWithTheSummaryOfAWonHand) {
    table_.tiles[1].hand = run(0x11, 14);
    Screen* s = show(hand(0));
    // The same button opens the detail page and closes it again. This goes through the button's
    // binding, where the drawn-hand test calls toggleDetail() directly.
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(s->getLayoutRoot(), "ShareButton")));
    EXPECT_TRUE(node(s, "DetailNode")->isVisible());
    EXPECT_FALSE(node(s, "CardNode")->isVisible());
    ASSERT_TRUE(dialog::tapBound(dialog::find<eng::ui::Widget>(s->getLayoutRoot(), "ShareButton")));
    EXPECT_FALSE(node(s, "DetailNode")->isVisible());
    EXPECT_TRUE(node(s, "CardNode")->isVisible());
    EXPECT_TRUE(node(s, "TittleImage")->isVisible());
}

TEST_F(RoundResultTest, ScoresUseTheWinningFontAboveZeroAndTheLosingFontOtherwise) {
    // The local player sits at chair 1: chair c is shown at view seat (c - 1) mod 4 + 1.
    table_.ownChair = 1;
    // The scores are listed by chair and the rows below by view seat. With the own chair at 1,
    // chair 0 goes to (0 - 1) mod 4 + 1 = 4 and chair 3 to seat 3.
    room::wire::GameEnd w = hand(1);
    w.gameScore = {-5, 12, 0, INT32_MIN};
    Screen* s = show(w);
    struct Row {
        int seat;
        const char* text;
        const char* font;
    };
    // The text is ':' followed by the magnitude, for gains and losses alike, so only the font
    // tells them apart. ':' follows '9' in ASCII, which makes it the eleventh glyph of an atlas
    // that starts at '0'. The magnitude of INT32_MIN is 2147483648, which does not fit into 32
    // signed bits, so it has to be formed in a wider type.
    const Row rows[] = {{4, ":5", Screen::kLoseFont},
                        {1, ":12", Screen::kWinFont},
                        {2, ":0", Screen::kLoseFont},
                        {3, ":2147483648", Screen::kLoseFont}};
    for (const Row& r : rows) {
        eng::LabelAtlas* label = scoreLabel(s, r.seat);
        ASSERT_NE(label, nullptr) << r.seat;
        EXPECT_EQ(label->getString(), r.text) << r.seat;
        EXPECT_TRUE(endsWith(label->getCharMapFile(), r.font)) << r.seat << " " << label->getCharMapFile();
        EXPECT_EQ(label->getItemWidth(), 37);
        EXPECT_EQ(label->getItemHeight(), 52);
        EXPECT_EQ(label->getStartChar(), '0');
        // Centred in its box.
        const eng::Size box = label->getParent()->getContentSize();
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2::ANCHOR_MIDDLE);
        EXPECT_FLOAT_EQ(label->getPositionX(), box.width / 2);
        EXPECT_FLOAT_EQ(label->getPositionY(), box.height / 2);
    }
}

TEST_F(RoundResultTest, GangShowsThreeInARowAndTheFourthRaisedOverTheMiddleOne) {
    // A peng of 0x05 in group 0, an exposed gang of 0x15 in group 1, then eight hand tiles.
    Tiles t;
    // The fields are tile value, card type, index within the group and group number. The peng has
    // the same card type as the gang, so it is index 3 that marks a fourth tile.
    for (int i = 0; i < 3; ++i) t.melds.push_back({0x05, CARD_TYPE_GANG, i, 0});
    for (int i = 0; i < 4; ++i) t.melds.push_back({0x15, CARD_TYPE_GANG, i, 1});
    t.hand = {0x11, 0x11, 0x12, 0x13, 0x14, 0x16, 0x16, 0x19};
    table_.tiles[1] = t;
    Screen* s = show(hand(0));
    const auto& tiles = s->getResultTiles();
    // Three peng tiles, four gang tiles and eight hand tiles; the raised tile is listed right
    // after the three flat ones of its group.
    ASSERT_EQ(tiles.size(), 15u);

    struct At {
        uint8_t value;
        float x, y;
    };
    // A flat meld tile stands at 220 + 53 * (3 * group + index), with 5 more for index 0: group 1
    // starts at 220 + 159 + 5 = 384. The raised tile takes the x of index 1, 432. It uses up no
    // column, so each group is three columns wide and the hand starts at column 6.
    const At expected[] = {
        {0x05, 225, 301}, {0x05, 273, 301}, {0x05, 326, 301},                    // peng, first tile set apart
        {0x15, 384, 301}, {0x15, 432, 301}, {0x15, 485, 301}, {0x15, 432, 314},  // gang, the fourth on top
        {0x11, 548, 301}, {0x11, 601, 301},                                      // hand: 230 + 53 * (6 + k)
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(tiles[i]->getCardValue(), expected[i].value) << i;
        EXPECT_FLOAT_EQ(tiles[i]->getPositionX(), expected[i].x) << i;
        EXPECT_FLOAT_EQ(tiles[i]->getPositionY(), expected[i].y) << i;
        // The anchor is the middle of the left edge, so the x values in the table are left edges
        // and the y values are centre lines.
        EXPECT_EQ(tiles[i]->getAnchorPoint(), eng::Vec2(0, 0.5f)) << i;
    }
    // The raised tile is 13 points above the middle tile and drawn over it.
    EXPECT_FLOAT_EQ(tiles[6]->getPositionY() - tiles[4]->getPositionY(), 13);
    EXPECT_GT(tiles[6]->getLocalZOrder(), tiles[5]->getLocalZOrder());
    // Eight hand tiles are 3m + 2: the last one stands 10 apart and nothing is added.
    EXPECT_FLOAT_EQ(tiles.back()->getPositionX(), 230 + 53 * 6 + 53 * 7 + 10);
    // Result tiles are discard tiles of the local player, drawn to the 53-point grid.
    for (BQT_CardSprite* tile : tiles) {
        EXPECT_EQ(tile->getDirection(), USER_DIRECTION_SOUTH);
        EXPECT_EQ(tile->getCardType(), CARD_TYPE_DISCARD);
        // The drawn width is the body width times the scale, so the check holds whatever the size
        // of the tile picture.
        EXPECT_FLOAT_EQ(tile->getBodySize().width * tile->getScaleX(), Screen::kTileWidth);
    }
}

TEST_F(RoundResultTest, AddedGangJoinsItsGroupAndCoveredGangShowsOnlyItsTopFaceUp) {
    Tiles t;
    // A concealed gang (three face down, the fourth face up) and an added gang whose fourth tile
    // was appended after it.
    for (int i = 0; i < 3; ++i) t.melds.push_back({0x27, CARD_TYPE_ANGANG, i, 1});
    t.melds.push_back({0x27, CARD_TYPE_GANG, 3, 1});
    for (int i = 0; i < 3; ++i) t.melds.push_back({0x03, CARD_TYPE_GANG, i, 0});
    t.melds.push_back({0x03, CARD_TYPE_GANG, 3, 0});
    t.hand = {0x31, 0x31, 0x32, 0x32, 0x32, 0x33};
    table_.tiles[1] = t;
    room::wire::GameEnd w = hand(0);
    // The ci value is that of the concealed gang, so all four of its tiles match by value and only
    // the face-down state can keep the marker off three of them.
    w.ciCard = 0x27;
    Screen* s = show(w);
    const auto& tiles = s->getResultTiles();
    // Eight meld tiles and six hand tiles. Six is neither 3m + 1 nor 3m + 2, so no winning tile is
    // added.
    ASSERT_EQ(tiles.size(), 14u);

    // Group 0 comes first.
    EXPECT_EQ(tiles[0]->getCardValue(), 0x03);
    EXPECT_TRUE(tiles[3]->getPositionY() == 314 && tiles[3]->getCardValue() == 0x03);
    for (int i = 4; i < 8; ++i) {
        BQT_CardSprite* tile = tiles[size_t(i)];
        // Index 7 is the fourth tile of group 1. For the three tiles before it the cover picture
        // must be used and the face must be missing or hidden.
        const bool top = i == 7;
        ASSERT_EQ(tile->getCardValue(), 0x27);
        const std::string body = tile->getBody()->getTexture()->getPath();
        EXPECT_EQ(endsWith(body, "south_discard_cover_board_0.png"), !top) << i << " " << body;
        EXPECT_EQ(tile->getFace() && tile->getFace()->isVisible(), top) << i;
        // Only the face-up tile of the ci value carries the marker.
        EXPECT_EQ(tile->getChildByName(Screen::kCiFlagName) != nullptr, top) << i;
    }
    // The first covered tile has the same 5 point shift as an open one: 384. The face-up tile lies
    // over the middle one at 432.
    EXPECT_FLOAT_EQ(tiles[4]->getPositionX(), 220 + 53 * 3 + 5);
    EXPECT_FLOAT_EQ(tiles[7]->getPositionX(), 114 + 53 * 6);
}

TEST_F(RoundResultTest, CoveredTilesTakeThePlayersTileColour) {
    // The colour index is static and shared by the tile sprites, so it is set before the screen
    // creates them. It shows up as the number at the end of the cover picture's name.
    BQT_CardSprite::m_iColrIndex = 2;
    Tiles t;
    for (int i = 0; i < 3; ++i) t.melds.push_back({0x27, CARD_TYPE_ANGANG, i, 0});
    t.melds.push_back({0x27, CARD_TYPE_GANG, 3, 0});
    t.hand = run(0x11, 11);
    table_.tiles[1] = t;
    Screen* s = show(hand(0));
    EXPECT_TRUE(endsWith(s->getResultTiles()[0]->getBody()->getTexture()->getPath(),
                         "south_discard_cover_board_2.png"));
}

TEST_F(RoundResultTest, HandRulesFor14And13Tiles) {
    struct Case {
        int tiles;
        size_t shown;
        uint8_t lastValue;
        float lastX;
    };
    // 14 tiles (3m + 2): the last one 10 apart. 13 tiles (3m + 1): the winning tile 0x19 added 10 apart.
    const Case cases[] = {{14, 14, 0x15, 230 + 53 * 13 + 10}, {13, 14, 0x19, 240 + 53 * 13}};
    for (const Case& c : cases) {
        table_.tiles[2].hand = run(0x11, c.tiles);
        // Both hands end in 0x15, so the last value shown tells the two rules apart: 0x15 when
        // nothing was added, 0x19 when the winning tile was.
        table_.tiles[2].hand.back() = 0x15;
        Screen* s = show(hand(1));  // chair 1 sits at view seat 2
        const auto& tiles = s->getResultTiles();
        ASSERT_EQ(tiles.size(), c.shown) << c.tiles;
        EXPECT_EQ(tiles.back()->getCardValue(), c.lastValue) << c.tiles;
        EXPECT_FLOAT_EQ(tiles.back()->getPositionX(), c.lastX) << c.tiles;
        // The tile before the gap is at column 12, x = 866, in both cases, so the gap of 10
        // belongs to the last tile alone.
        EXPECT_FLOAT_EQ(tiles[tiles.size() - 2]->getPositionX(), 230 + 53 * 12) << c.tiles;
    }
}

TEST_F(RoundResultTest, CiTilesCarryTheMarkerAtTheirTopLeftCorner) {
    table_.tiles[1].hand = {0x21, 0x21, 0x22, 0x23};  // 3m + 1: the winning tile is added
    room::wire::GameEnd w = hand(0);
    // The winning tile now equals the ci tile 0x21 set by hand(), so the added fifth tile must
    // carry the marker like the two in the hand.
    w.provideCard = 0x21;
    Screen* s = show(w);
    const auto& tiles = s->getResultTiles();
    ASSERT_EQ(tiles.size(), 5u);
    const bool marked[] = {true, true, false, false, true};
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto* flag = dynamic_cast<eng::Sprite*>(tiles[i]->getChildByName(Screen::kCiFlagName));
        ASSERT_EQ(flag != nullptr, marked[i]) << i;
        if (!flag) continue;
        EXPECT_FLOAT_EQ(flag->getScaleX(), 0.6f);
        // The marker hangs from its own top left corner, one point in from the tile's left edge
        // and level with its top edge.
        EXPECT_EQ(flag->getAnchorPoint(), eng::Vec2(0, 1));
        EXPECT_FLOAT_EQ(flag->getPositionX(), 1);
        EXPECT_FLOAT_EQ(flag->getPositionY(), tiles[i]->getContentSize().height);
    }
}

TEST_F(RoundResultTest, DetailPageNamesAndScoresPerSeat) {
    // The names and scores below are in chair order. Chair 0 goes to (0 - 3) mod 4 + 1 = 2 and the
    // local chair 3 to view seat 1.
    table_.ownChair = 3;
    // The limit is six characters and not bytes: the name of seven is cut to six with dots added,
    // and the name of exactly six stays whole.
    table_.names = {"一二三四五六七", "abcdef", "", "Li"};
    room::wire::GameEnd w = hand(kNobody);
    // The sixteen scores differ from each other even without their signs, so a mixed-up column or
    // seat cannot pass. Unlike the score row, the detail page shows a minus sign.
    w.mingGangScore = {1, 2, 3, 4};
    w.anGangScore = {-5, 6, 7, 8};
    w.ciHuScore = {9, -10, 11, 12};
    w.gameScore = {13, 14, -15, 16};
    Screen* s = show(w);
    struct Row {
        int seat;
        const char *name, *ming, *an, *ci, *total;
    };
    // Chair c sits at view seat (c - 3) mod 4 + 1.
    const Row rows[] = {{2, "一二三四五六...", "1", "-5", "9", "13"},
                        {3, "abcdef", "2", "6", "-10", "14"},
                        {4, "", "3", "7", "11", "-15"},
                        {1, "Li", "4", "8", "12", "16"}};
    for (const Row& r : rows) {
        eng::Node* row = node(s, "User_" + std::to_string(r.seat));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(textOf(row, "NameText"), r.name);
        EXPECT_EQ(textOf(row, "MingGang"), r.ming);
        EXPECT_EQ(textOf(row, "AnGang"), r.an);
        EXPECT_EQ(textOf(row, "GangCi"), r.ci);
        EXPECT_EQ(textOf(row, "TotalText"), r.total);
    }
}

TEST_F(RoundResultTest, ContinueOrTotalByTheMatchOverFlag) {
    // The two buttons exclude each other. The flag is set before each screen is created, and each
    // round looks at a new screen.
    for (bool over : {false, true}) {
        table_.matchOver = over;
        Screen* s = show(hand(0));
        EXPECT_EQ(node(s, "TotalButton")->isVisible(), over);
        EXPECT_EQ(node(s, "ContinueButton")->isVisible(), !over);
    }
}

TEST_F(RoundResultTest, ContinueDeclaresReadyAndCloses) {
    // The reference keeps the screen alive after it has taken itself off the table, so that its
    // parent and background can still be read.
    eng::RefPtr<Screen> s(show(hand(0)));
    touch(dialog::find<eng::Node>(s->getLayoutRoot(), "ContinueButton"));
    // Comparing the whole list also rules out a second ready call or any other request from the
    // one touch.
    EXPECT_EQ(table_.calls, std::vector<std::string>{"ready"});
    EXPECT_EQ(s->getParent(), nullptr);
    EXPECT_FALSE(s->getBackground()->isVisible());
    EXPECT_EQ(table_.table->getChildByName(Screen::kName), nullptr);
    EXPECT_EQ(effectCount("Button_Click.mp3"), 1u);
}

TEST_F(RoundResultTest, TotalOpensTheMatchResultForTheSameRecordAndCloses) {
    table_.matchOver = true;
    eng::Node* holder = eng::Node::create();
    table_.table->addChild(holder);
    // The totals must appear under this node and not directly on the table, which is why they are
    // looked up in the holder below.
    table_.holder = holder;
    eng::RefPtr<Screen> s(show(hand(0)));
    touch(dialog::find<eng::Node>(s->getLayoutRoot(), "TotalButton"));
    auto* total =
        dynamic_cast<WeChatBQT_GameEndLayer*>(holder->getChildByName(WeChatBQT_GameEndLayer::kName));
    ASSERT_NE(total, nullptr);
    // Both screens must hold the same record object, not just equal values.
    EXPECT_EQ(total->getEndInfo(), s->getEndInfo());
    EXPECT_EQ(s->getParent(), nullptr);
    // Going on to the totals must not declare the player ready for another hand, as Continue does.
    EXPECT_TRUE(table_.calls.empty());
}

TEST_F(RoundResultTest, CreateToSceneReplacesTheRoundResultOnTheTable) {
    Screen* first = show(hand(0));
    EXPECT_EQ(first->getParent(), table_.table);
    EXPECT_EQ(first->getName(), "WeChatBQT_GAME_END_LAYER_TAG");
    EXPECT_EQ(first->getLocalZOrder(), 100);
    EXPECT_EQ(first->getLayoutRoot()->getName(), "WeChatGameSingleEndLayer");
    // From here on `first` is not used any more: it has been replaced on the table, which may have
    // freed it.
    Screen* second = show(hand(kNobody));
    size_t named = 0;
    // Counting the children by name shows a leftover screen, which getChildByName could hide by
    // returning just one match.
    for (eng::Node* c : table_.table->getChildren()) named += c->getName() == Screen::kName;
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(table_.table->getChildByName(Screen::kName), second);
    Screen::removeFromScene();
    EXPECT_EQ(table_.table->getChildByName(Screen::kName), nullptr);
}

TEST_F(RoundResultTest, NoTableNoScreen) {
    // Without a table there is no parent for the screen, so creation has to give null and must not
    // touch the table.
    table_.table = nullptr;
    EXPECT_EQ(Screen::createToScene(endRecord(hand(0))), nullptr);
}
