// The slot table: reading the file by attribute position, matching kinds, and the committed table
// being complete and laid out without tiles of different places overlapping.

#include <map>
#include <set>

#include "engine/image/Texture2D.h"
#include "tests/tiles/TileFixture.h"

namespace {

using SlotTableTest = TileTest;

// The letters are meaningless on purpose, because only the order counts: direction, kind, group,
// slot, picture, x, y, z order, face, face x, face y. So e="0" in third place is the group and
// r="7" in fourth place is the slot. findCard takes these two the other way round, slot before
// group, which is why the lookup ends in 7, 0.
TEST_F(SlotTableTest, AttributesAreReadByPositionNotByName) {
    XmlParser* p = XmlParser::getInstance();
    ASSERT_TRUE(p->LoadXmlText(R"(<r><a q="west" w="discard" e="0" r="7" t="pic_0.png" y="12" u="34" i="5"
        o="face_11.png" p="6" s="9"/></r>)"));
    const Card* c = p->findCard(USER_DIRECTION_WEST, CARD_TYPE_DISCARD, 7, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->picture, "pic_0.png");
    EXPECT_EQ(c->x, 12);
    EXPECT_EQ(c->y, 34);
    EXPECT_EQ(c->zOrder, 5);
    EXPECT_EQ(c->face, "face_11.png");
    EXPECT_EQ(c->faceX, 6);
    EXPECT_EQ(c->faceY, 9);
}

// A word the parser doesn't know leaves the value carried over from the row before. The third row
// repeats north and hand from the second. The fourth names east itself but still takes hand,
// passed on through the third row.
TEST_F(SlotTableTest, UnknownWordsInheritFromThePreviousRowAndTheFirstRowMatchesNothing) {
    XmlParser* p = XmlParser::getInstance();
    ASSERT_TRUE(p->LoadXmlText(R"(<r>
        <c d="up" k="sideways" g="0" s="0" p="first_0.png" x="1" y="1" z="0" f="" fx="0" fy="0"/>
        <c d="north" k="hand" g="0" s="1" p="a_0.png" x="2" y="2" z="0" f="" fx="0" fy="0"/>
        <c d="??" k="??" g="0" s="2" p="b_0.png" x="3" y="3" z="0" f="" fx="0" fy="0"/>
        <c d="east" k="??" g="0" s="3" p="c_0.png" x="4" y="4" z="0" f="" fx="0" fy="0"/></r>)"));
    ASSERT_EQ(p->getCards().size(), 4u);
    // The first row has nothing to inherit, so it keeps the starting values, direction 0 and kind
    // -1, and still counts as one of the four rows.
    EXPECT_EQ(p->getCards()[0].direction, 0);
    EXPECT_EQ(p->getCards()[0].kind, -1);
    EXPECT_EQ(p->findCard(USER_DIRECTION_NORTH, CARD_TYPE_HAND, 2, 0)->picture, "b_0.png");
    EXPECT_EQ(p->findCard(USER_DIRECTION_EAST, CARD_TYPE_HAND, 3, 0)->picture, "c_0.png");
}

// Rows are written for gang and table only. Peng and angang look up the gang row, and kou looks up
// the table row, so a change to one such row moves tiles of several kinds.
TEST_F(SlotTableTest, KindsBorrowRowsAndTheFirstMatchWinsAcrossLoads) {
    XmlParser* p = XmlParser::getInstance();
    const char* xml = R"(<r>
        <c d="south" k="gang" g="1" s="2" p="g_0.png" x="1" y="1" z="0" f="" fx="0" fy="0"/>
        <c d="south" k="table" g="1" s="2" p="t_0.png" x="2" y="2" z="0" f="" fx="0" fy="0"/>
        <c d="south" k="table" g="1" s="2" p="later_0.png" x="3" y="3" z="0" f="" fx="0" fy="0"/></r>)";
    ASSERT_TRUE(p->LoadXmlText(xml));
    // A second load appends to the table instead of replacing it: three rows plus one make four.
    // The new row has the same direction, kind, group and slot as the first, so it is stored but
    // the lookups below still find g_0.png. It also stops after the picture, which shows that
    // missing trailing attributes don't fail the load.
    ASSERT_TRUE(p->LoadXmlText(R"(<r><c d="south" k="gang" g="1" s="2" p="second_0.png"/></r>)"));
    EXPECT_EQ(p->getCards().size(), 4u);
    struct Case {
        int kind;
        const char* picture;
    };
    for (const Case& c :
         {Case{CARD_TYPE_PENG, "g_0.png"}, Case{CARD_TYPE_GANG, "g_0.png"}, Case{CARD_TYPE_ANGANG, "g_0.png"},
          Case{CARD_TYPE_TABLE, "t_0.png"}, Case{CARD_TYPE_KOU, "t_0.png"}}) {
        const Card* r = p->findCard(USER_DIRECTION_SOUTH, c.kind, 2, 1);
        ASSERT_NE(r, nullptr) << c.kind;
        EXPECT_EQ(r->picture, c.picture) << c.kind;
    }
    // Borrowing doesn't extend to hand, which has no row here, and the group has to match exactly:
    // the same slot in group 0 finds nothing. Both cases return null, not a nearby row.
    EXPECT_EQ(p->findCard(USER_DIRECTION_SOUTH, CARD_TYPE_HAND, 2, 1), nullptr);
    EXPECT_EQ(p->findCard(USER_DIRECTION_SOUTH, CARD_TYPE_GANG, 2, 0), nullptr);
}

// Both failures are reported through the return value, for a file that can't be found and for text
// without a root. Nothing has been loaded before in this test, so the table must still be empty
// afterwards.
TEST_F(SlotTableTest, AMissingFileOrRootLeavesTheTableAsItWas) {
    XmlParser* p = XmlParser::getInstance();
    EXPECT_FALSE(p->LoadXml("NoSuchCardInfo.xml"));
    EXPECT_FALSE(p->LoadXmlText("not xml at all"));
    EXPECT_TRUE(p->getCards().empty());
}

// --- The committed table ---

struct Box {
    // Corners in layer coordinates, with y growing upwards: (x0, y0) is the lower left and (x1,
    // y1) the upper right.
    float x0, y0, x1, y1;
    // The comparisons are strict, so boxes that only share an edge don't overlap: 0..10 and 10..20
    // fail at 10 < 10. The all-zero box returned for a missing row therefore overlaps no box lying
    // within the screen, and a missing row is reported once, not again as a collision.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Runs its tests on the table the program itself loads. The base SetUp has to come first because
// it sets the resource paths that LoadXml() without a name searches. If the load fails, the fatal
// assertion in SetUp keeps the test body from running on an empty table.
class CommittedSlotTable : public TileTest {
  protected:
    void SetUp() override {
        TileTest::SetUp();
        ASSERT_TRUE(XmlParser::getInstance()->LoadXml());
    }
    // The body's rectangle on the layer, from the picture's size.
    Box box(const Card& c) {
        // A row gives the centre of its picture, so half the size goes to each side: x = 100 with
        // a picture 40 wide spans 80 to 120. A picture that doesn't load fails the expectation and
        // then counts as size zero, so the test can go on to the other rows.
        eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(c.picture);
        EXPECT_NE(t, nullptr) << c.picture;
        const float w = t ? t->getPixelsWide() : 0, h = t ? t->getPixelsHigh() : 0;
        return Box{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
    }
    // Looks the row up first and names the four keys on failure, since the caller only sees a
    // rectangle.
    Box box(int d, int kind, int slot, int group) {
        const Card* c = row(d, kind, slot, group);
        EXPECT_NE(c, nullptr) << d << " " << kind << " " << slot << " " << group;
        return c ? box(*c) : Box{};
    }
};

// The group means two things. For hand-like kinds it is the number of melds the seat has, 0 to 4,
// and for meld kinds it is the index of the meld, 0 to 3, whose tiles take slots 0 to 3.
TEST_F(CommittedSlotTable, HasARowForEveryPlaceATileCanTake) {
    for (int d = 1; d <= 4; ++d) {
        for (int g = 0; g <= 4; ++g)
            for (int s = 0; s <= 13; ++s)
                for (int kind :
                     {CARD_TYPE_HAND, CARD_TYPE_TABLE, CARD_TYPE_KOU, CARD_TYPE_TINGHU, CARD_TYPE_ENDCARD})
                    EXPECT_NE(row(d, kind, s, g), nullptr)
                        << d << " kind " << kind << " g " << g << " s " << s;
        for (int g = 0; g < 4; ++g)
            for (int s = 0; s < 4; ++s)
                for (int kind : {CARD_TYPE_PENG, CARD_TYPE_GANG, CARD_TYPE_ANGANG})
                    EXPECT_NE(row(d, kind, s, g), nullptr) << d << " meld " << g << " " << s;
        for (int s = 0; s < kMaxDiscards; ++s)
            EXPECT_NE(row(d, CARD_TYPE_DISCARD, s, 0), nullptr) << d << " " << s;
        // One slot past the last must have no row, which ties kMaxDiscards to the exact length of
        // the table: adding discard rows without raising the constant fails here.
        EXPECT_EQ(row(d, CARD_TYPE_DISCARD, kMaxDiscards, 0), nullptr);
        EXPECT_NE(row(d, CARD_TYPE_CHUPAI, 0, 0), nullptr);
    }
}

// Builds the names through the same two functions the sprites offer, so a missing picture shows up
// here and not as a gap on the table. The set drops the many names that several rows share.
TEST_F(CommittedSlotTable, EveryPictureNameTheCodeCanFormExists) {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    std::set<std::string> names;
    // The tile values that faces are needed for: the colour in the high four bits and the number
    // in the low four, so colour 2 with number 7 is 0x27. Three colours of nine give 27, and 0x31
    // to 0x37 bring it to 34.
    std::vector<int> dealt;
    for (int colour = 0; colour < 3; ++colour)
        for (int f = 1; f <= 9; ++f) dealt.push_back(colour << 4 | f);
    for (int f = 1; f <= 7; ++f) dealt.push_back(0x30 | f);
    for (const Card& c : XmlParser::getInstance()->getCards()) {
        std::vector<std::pair<int, bool>> forms;  // stored kind, covered as claimed
        // One row can serve several kinds and so lead to several body pictures. A gang row is
        // tried open, covered and as angang, and a table row also as kou. Each form is then tried
        // in all three colours.
        switch (c.kind) {
            case CARD_TYPE_GANG:
                forms = {{CARD_TYPE_GANG, false}, {CARD_TYPE_GANG, true}, {CARD_TYPE_ANGANG, false}};
                break;
            case CARD_TYPE_TABLE:
                forms = {{CARD_TYPE_TABLE, false}, {CARD_TYPE_KOU, false}};
                break;
            default:
                forms = {{c.kind, false}};
        }
        for (auto [kind, covered] : forms)
            for (int colour = 0; colour < 3; ++colour)
                names.insert(BQT_CardSprite::bodyPictureName(c.picture, kind, covered, colour));
        // A row with an empty face has no face picture to look for. The others need one for each
        // of the 34 values.
        if (!c.face.empty())
            for (int v : dealt) names.insert(BQT_CardSprite::facePictureName(c.face, uint8_t(v)));
    }
    // These names don't come from the slot table, so the loop over its rows can't find them. A
    // fixed picture name newly used in the code has to be added here by hand.
    for (const char* fixed :
         {"ORBA_Dir_Left.png", "ORBA_Dir_Up.png", "ORBA_Dir_Right.png", "ORBA_Dir_Down.png",
          "ORBA_DisCardZhe1.png", "ORBA_DisCardZhe2.png", "ORBA_CiFlag.png", "south_card_zhe.png",
          "east_card_zhe.png", "north_card_zhe.png", "west_card_zhe.png", "dsic_icon-hd.png",
          "BQT_game_peng_normal.png", "BQT_game_gang_normal.png", "BQT_game_ci_normal.png",
          "BQT_game_hu_normal.png", "BQT_game_cancel_normal.png"})
        names.insert(fixed);
    // The desk's ci tile board uses the own meld pictures.
    for (int colour = 0; colour < 3; ++colour)
        for (const char* stem : {"south_meld_board_", "south_meld_cover_board_"})
            names.insert(stem + std::to_string(colour) + ".png");
    for (const std::string& n : names) EXPECT_FALSE(fu->fullPathForFilename(n).empty()) << n;
    // Guards against a run that proves nothing: with few or no rows the loop above would pass
    // without checking much.
    EXPECT_GT(names.size(), 250u);
}

// Covers each pair of seats at all meld counts at once, so one seat's hand with no melds is also
// tested against another's fourth meld. Only gang rows are taken for the melds because peng and
// angang use the same rows.
TEST_F(CommittedSlotTable, SeatsNeverOverlapEachOtherAndStayOnScreen) {
    // Every place a seat can fill in one hand: its hand for each meld count, its melds, its discards.
    std::map<int, std::vector<Box>> seat;
    for (int d = 1; d <= 4; ++d) {
        for (int g = 0; g <= 4; ++g)
            for (int s = 0; s <= 13 - 3 * g; ++s) {
                seat[d].push_back(box(d, CARD_TYPE_HAND, s, g));
                seat[d].push_back(box(d, CARD_TYPE_TABLE, s, g));
            }
        for (int g = 0; g <= 4; ++g) seat[d].push_back(box(d, CARD_TYPE_HAND, kDrawnSlot, g));
        for (int g = 0; g < 4; ++g)
            for (int s = 0; s < 4; ++s) seat[d].push_back(box(d, CARD_TYPE_GANG, s, g));
        for (int s = 0; s < kMaxDiscards; ++s) seat[d].push_back(box(d, CARD_TYPE_DISCARD, s, 0));
    }
    for (int a = 1; a <= 4; ++a) {
        for (const Box& b : seat[a]) {
            EXPECT_GE(b.x0, 0);
            EXPECT_GE(b.y0, 0);
            EXPECT_LE(b.x1, 1280);
            EXPECT_LE(b.y1, 720);
        }
        // Starting at a + 1 compares each pair of seats once, six pairs in all. The assertion is
        // fatal because one badly placed row could otherwise print a failure for every box it
        // touches.
        for (int o = a + 1; o <= 4; ++o)
            for (const Box& x : seat[a])
                for (const Box& y : seat[o]) ASSERT_FALSE(x.overlaps(y)) << "seats " << a << " and " << o;
    }
}

// Unlike the test across seats, this one must respect the meld count: a hand with g melds is
// compared only with melds 0 to g - 1. A hand without melds may reach into the space that melds
// take later. Discards are compared with the hand at all five counts.
TEST_F(CommittedSlotTable, HandsMeldsAndDiscardsOfOneSeatKeepApart) {
    for (int d = 1; d <= 4; ++d) {
        std::vector<Box> discards;
        for (int s = 0; s < kMaxDiscards; ++s) discards.push_back(box(d, CARD_TYPE_DISCARD, s, 0));
        for (int g = 0; g <= 4; ++g) {
            std::vector<Box> hand;
            for (int s = 0; s <= 13 - 3 * g; ++s) hand.push_back(box(d, CARD_TYPE_HAND, s, g));
            hand.push_back(box(d, CARD_TYPE_HAND, kDrawnSlot, g));
            std::vector<Box> melds;
            for (int j = 0; j < g; ++j)
                for (int s = 0; s < 4; ++s) melds.push_back(box(d, CARD_TYPE_GANG, s, j));
            for (const Box& h : hand) {
                for (const Box& m : melds) EXPECT_FALSE(h.overlaps(m)) << "seat " << d << " group " << g;
                for (const Box& x : discards) EXPECT_FALSE(h.overlaps(x)) << "seat " << d << " group " << g;
            }
            // The drawn tile stands apart from the sorted hand it joins.
            const Box drawn = hand.back();
            // Stops one short of the list built above: with two melds the sorted hand is slots 0
            // to 6, seven tiles. With no melds the slot left out is 13, the last of the hand's
            // slots. hand.back() is the drawn slot because it was pushed last.
            for (int s = 0; s < 13 - 3 * g; ++s)
                EXPECT_FALSE(drawn.overlaps(hand[size_t(s)])) << d << " " << g << " " << s;
        }
    }
}

// Discards and hand tiles may overlap within their own row or rows, but then the z order has to
// agree with the height on screen.
TEST_F(CommittedSlotTable, OfTwoOverlappingDiscardsOrHandTilesTheLowerIsDrawnOnTop) {
    // The lower tile on screen is nearer the viewer and covers the edge of the one above it.
    auto check = [this](const std::vector<const Card*>& cards, const std::string& what) {
        for (size_t a = 0; a < cards.size(); ++a)
            for (size_t b = a + 1; b < cards.size(); ++b) {
                if (!box(*cards[a]).overlaps(box(*cards[b]))) continue;
                // At equal height the later tile in the list counts as the lower one, so of two
                // overlapping tiles side by side the higher slot must have the higher z.
                const Card* lower = cards[a]->y < cards[b]->y ? cards[a] : cards[b];
                const Card* upper = lower == cards[a] ? cards[b] : cards[a];
                // Equal z fails too, since the order would then depend on which sprite was added
                // first.
                EXPECT_GT(lower->zOrder, upper->zOrder)
                    << what << " slots " << lower->slot << " " << upper->slot;
            }
    };
    for (int d = 1; d <= 4; ++d) {
        std::vector<const Card*> discards;
        for (int s = 0; s < kMaxDiscards; ++s) discards.push_back(row(d, CARD_TYPE_DISCARD, s, 0));
        check(discards, "discards of seat " + std::to_string(d));
        for (int g = 0; g <= 4; ++g) {
            // The slots a hand of that many melds uses: its sorted tiles and the drawn one.
            std::vector<const Card*> hand;
            for (int s = 0; s <= 13 - 3 * g; ++s) hand.push_back(row(d, CARD_TYPE_HAND, s, g));
            // With no melds the loop above already runs up to slot 13. Adding a row twice would
            // compare it with itself, and no row can have a z above its own.
            if (g > 0) hand.push_back(row(d, CARD_TYPE_HAND, kDrawnSlot, g));
            check(hand, "hand of seat " + std::to_string(d));
        }
    }
}

}  // namespace
