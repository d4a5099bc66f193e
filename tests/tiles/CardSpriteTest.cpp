// Tile sprites: picture names, the giver's relative index and arrow, voices, marks.

#include "engine/ui/Sprite.h"
#include "tests/tiles/TileFixture.h"

namespace {

// Loads the XML layout before each test, because create looks up a tile's row there and returns
// null when it finds none.
class CardSpriteTest : public TileTest {
  protected:
    void SetUp() override {
        TileTest::SetUp();
        ASSERT_TRUE(XmlParser::getInstance()->LoadXml());
    }
    // Holds the raw result of create in a RefPtr so the tile lives as long as the test needs it.
    // By default there is no arrow and the giver is 0, which is no seat.
    eng::RefPtr<BQT_CardSprite> make(uint8_t v, int d, int kind, int slot, int group, bool arrow = false,
                                     int giver = 0) {
        return eng::RefPtr<BQT_CardSprite>(BQT_CardSprite::create(v, d, kind, slot, group, arrow, giver));
    }
};

TEST_F(CardSpriteTest, PictureNamesFollowKindCoverAndColour) {
    struct Case {
        const char* row;
        int kind;
        bool covered;
        int colour;
        const char* expected;
    };
    // The last number becomes the back colour. A covered tile, or any tile of kind ANGANG even
    // when not flagged as covered, gets "cover_" before "board", and KOU turns "table" into "kou".
    // In the last case "board" occurs twice, and only the first one takes the prefix.
    const Case cases[] = {
        {"south_meld_board_0.png", CARD_TYPE_GANG, false, 2, "south_meld_board_2.png"},
        {"south_meld_board_0.png", CARD_TYPE_GANG, true, 1, "south_meld_cover_board_1.png"},
        {"south_meld_board_0.png", CARD_TYPE_ANGANG, false, 0, "south_meld_cover_board_0.png"},
        {"east_table_board_1.png", CARD_TYPE_KOU, false, 2, "east_kou_board_2.png"},
        {"east_table_board_1.png", CARD_TYPE_TABLE, false, 2, "east_table_board_2.png"},
        {"a_board_table_board_x_9.png", CARD_TYPE_ANGANG, false, 0, "a_cover_board_table_board_x_0.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BQT_CardSprite::bodyPictureName(c.row, c.kind, c.covered, c.colour), c.expected) << c.row;
    // The tile value is written in hex without a leading zero: 0x35 gives 35 and 0x07 gives 7.
    EXPECT_EQ(BQT_CardSprite::facePictureName("south_hand_tile_11.png", 0x35), "south_hand_tile_35.png");
    EXPECT_EQ(BQT_CardSprite::facePictureName("south_hand_tile_11.png", 0x07), "south_hand_tile_7.png");
}

// The arguments are the seat's own direction and the giver's, both from 1 to 4. The results follow
// (own - giver - 1) modulo 4: for 1 and 4 that is -4, so 0, and for 4 and 1 it is 2. A giver
// outside the four seats gives -1.
TEST_F(CardSpriteTest, RelativeIndexOfTheGiver) {
    // For the local player: left 0, opposite 1, right 2, himself 3.
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(1, 4), 0);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(1, 3), 1);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(1, 2), 2);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(1, 1), 3);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(3, 2), 0);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(2, 1), 0);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(4, 1), 2);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(1, 0), -1);
    EXPECT_EQ(BQT_CardSprite::getIndexByWhoGiveCard(1, 5), -1);
}

// The high digit of the value is the colour and the low one the tile. Within the first colour the
// ids go up by two per tile: 87 for 0x01 and 87 + 2 * 8 = 103 for 0x09.
TEST_F(CardSpriteTest, VoiceIdsPerColour) {
    EXPECT_EQ(make(0x01, 1, CARD_TYPE_HAND, 0, 0)->getSoundId(), 87);
    EXPECT_EQ(make(0x09, 1, CARD_TYPE_HAND, 0, 0)->getSoundId(), 103);
    EXPECT_EQ(make(0x13, 1, CARD_TYPE_HAND, 0, 0)->getSoundId(), 54);
    EXPECT_EQ(make(0x21, 1, CARD_TYPE_HAND, 0, 0)->getSoundId(), 69);
    EXPECT_EQ(make(0x37, 1, CARD_TYPE_HAND, 0, 0)->getSoundId(), 111);
    EXPECT_EQ(BQT_CardSprite::outCardSoundEffect(3, 7), -1);
}

TEST_F(CardSpriteTest, PengTilesAreKeptAsGangTilesAndTheFourthConcealedTileShowsItsFace) {
    // A peng tile takes the GANG kind when it is created, so code that reads getCardType cannot
    // tell the two apart by kind.
    auto peng = make(0x12, 1, CARD_TYPE_PENG, 0, 0, true, 3);
    EXPECT_EQ(peng->getCardType(), CARD_TYPE_GANG);
    auto concealed = make(0x12, 1, CARD_TYPE_ANGANG, 1, 0, true, 1);
    EXPECT_EQ(concealed->getCardType(), CARD_TYPE_ANGANG);
    EXPECT_FALSE(concealed->hasFace());
    EXPECT_EQ(concealed->getPictureName(), "south_meld_cover_board_0.png");
    // Slot 3 is the tile on top of the concealed gang. It is turned into an ordinary GANG tile,
    // which is what gives it a face.
    auto fourth = make(0x12, 1, CARD_TYPE_ANGANG, 3, 0, true, 1);
    EXPECT_EQ(fourth->getCardType(), CARD_TYPE_GANG);
    EXPECT_TRUE(fourth->hasFace());
    EXPECT_EQ(fourth->getFacePictureName(), "south_meld_tile_12.png");
}

TEST_F(CardSpriteTest, TheArrowSitsOnTheMiddlePengTileAndTheTopGangTileOnly) {
    // The flag only asks for an arrow. The slot decides whether this tile carries it, so a caller
    // can pass true for the whole meld and still get one arrow.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(make(0x12, 1, CARD_TYPE_PENG, slot, 0, true, 2)->hasJianTou(), slot == 1) << slot;
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(make(0x12, 1, CARD_TYPE_GANG, slot, 0, true, 2)->hasJianTou(), slot == 3) << slot;
        EXPECT_FALSE(make(0x12, 1, CARD_TYPE_GANG, slot, 0, false, 2)->hasJianTou());
    }
}

TEST_F(CardSpriteTest, ArrowPictureAndPlacementByDirection) {
    struct Case {
        int direction, giver;
        const char* picture;
        float fx, fy;  // fractions of the body's width and height
        float rotation;
    };
    // The picture follows the giver's index relative to the seat, while place and rotation depend
    // on the seat's direction alone. Direction 2 with giver 3 has index 2, so it shows Right;
    // direction 3 with giver 3 is its own giver and shows Down.
    const Case cases[] = {
        {1, 2, "ORBA_Dir_Right.png", 0.5f, 1.0f, 0},   {2, 3, "ORBA_Dir_Right.png", 0.0f, 2.0f / 3, -90},
        {3, 3, "ORBA_Dir_Down.png", 0.5f, 0.25f, 180}, {4, 3, "ORBA_Dir_Left.png", 1.0f, 2.0f / 3, 90},
        {1, 4, "ORBA_Dir_Left.png", 0.5f, 1.0f, 0},    {1, 3, "ORBA_Dir_Up.png", 0.5f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // Slot 3 is used because it is the gang tile that carries the arrow.
        auto t = make(0x12, c.direction, CARD_TYPE_GANG, 3, 0, true, c.giver);
        ASSERT_TRUE(t->hasJianTou()) << c.direction;
        EXPECT_EQ(t->getJianTouPicture(), c.picture) << c.direction << " " << c.giver;
        eng::Node* arrow = t->getBody()->getChildByTag(BQT_CardSprite::kArrowTag);
        const eng::Size s = t->getBodySize();
        EXPECT_FLOAT_EQ(arrow->getPositionX(), s.width * c.fx) << c.direction;
        EXPECT_FLOAT_EQ(arrow->getPositionY(), s.height * c.fy) << c.direction;
        EXPECT_FLOAT_EQ(arrow->getRotation(), c.rotation) << c.direction;
        EXPECT_EQ(arrow->getLocalZOrder(), 7);
    }
    // Created without an arrow, then asked for one directly. Giver 7 is no seat, so there is no
    // direction to show and the request is ignored.
    auto noSeat = make(0x12, 1, CARD_TYPE_GANG, 3, 0, false, 7);
    noSeat->displayJianTou(true);
    EXPECT_FALSE(noSeat->hasJianTou());
}

TEST_F(CardSpriteTest, MarksAreChildrenOfTheBody) {
    auto hand = make(0x21, 1, CARD_TYPE_HAND, 0, 0);
    hand->displayCiFlag(true);
    eng::Node* ci = hand->getBody()->getChildByTag(BQT_CardSprite::kCiFlagTag);
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->getAnchorPoint(), eng::Vec2(0, 1));
    // With the anchor at its top left corner, the mark hangs 2 from the left edge and 27 below the
    // top of the body.
    EXPECT_EQ(ci->getPosition(), eng::Vec2(2, hand->getBodySize().height - 27));

    auto discard = make(0x21, 2, CARD_TYPE_DISCARD, 4, 0);
    discard->displayOutSprite(true);
    // The second call must not add a second child, or one call with false would leave a highlight
    // behind.
    discard->displayOutSprite(true);
    EXPECT_EQ(discard->getBody()->getChildrenCount(), 2u);  // face and one highlight
    const eng::Size s = discard->getBodySize();
    EXPECT_EQ(discard->getBody()->getChildByTag(BQT_CardSprite::kOutSpriteTag)->getPosition(),
              eng::Vec2(s.width / 2, s.height / 2 + 8.5f));
    discard->displayOutSprite(false);
    EXPECT_FALSE(discard->hasOutSprite());
}

// Selected and active are separate flags that share one lift of 15. The tile does not rise twice
// when both are set, and it returns to rest only when both are cleared.
TEST_F(CardSpriteTest, AChosenTileRisesAndComesBackToItsRestingPlace) {
    auto t = make(0x21, 1, CARD_TYPE_HAND, 3, 0);
    const eng::Vec2 rest = t->getRestPosition();
    EXPECT_EQ(t->getPosition(), rest);
    t->setSelected(true);
    EXPECT_EQ(t->getPosition(), rest + eng::Vec2(0, 15));
    t->setActice(true);
    t->setSelected(false);
    EXPECT_EQ(t->getPosition(), rest + eng::Vec2(0, 15));
    t->setActice(false);
    EXPECT_EQ(t->getPosition(), rest);
}

TEST_F(CardSpriteTest, NoRowOrNoPictureMeansNoTile) {
    // One past the end in turn: hand slots run from 0 to 13, discard slots from 0 to 54 and
    // directions from 1 to 4.
    EXPECT_EQ(BQT_CardSprite::create(0x11, 1, CARD_TYPE_HAND, 14, 0), nullptr);
    EXPECT_EQ(BQT_CardSprite::create(0x11, 1, CARD_TYPE_DISCARD, 55, 0), nullptr);
    EXPECT_EQ(BQT_CardSprite::create(0x11, 5, CARD_TYPE_HAND, 0, 0), nullptr);
    // This is a static shared by the class, so it is changed last. Tiles created after it would
    // fail for their colour whatever their slot.
    BQT_CardSprite::m_iColrIndex = 7;  // no such back colour
    EXPECT_EQ(BQT_CardSprite::create(0x11, 1, CARD_TYPE_HAND, 0, 0), nullptr);
}

TEST_F(CardSpriteTest, RecolouringKeepsTheBodyKind) {
    auto t = make(0x21, 1, CARD_TYPE_ANGANG, 0, 0);
    EXPECT_TRUE(t->changeColor(2));
    EXPECT_EQ(t->getPictureName(), "south_meld_cover_board_2.png");
    // A colour without a picture is refused and the tile keeps the picture it had, so a failed
    // change never leaves it blank.
    EXPECT_FALSE(t->changeColor(9));
    EXPECT_EQ(t->getPictureName(), "south_meld_cover_board_2.png");
}

}  // namespace
