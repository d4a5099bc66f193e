// Renders whole tables to PNG for looking at (the path is printed) and checks that every tile on
// them can be seen: the centre of each tile's face is drawn in the tile's colours, not the felt's.

#include <cstdio>

#include "engine/render/Capture.h"
#include "engine/render/SoftwareRenderer.h"
#include "tests/tiles/LayerFixture.h"

namespace {

using W = room::wire::WeaveItem;

// The background must be one exact, opaque colour, because a pixel equal to it is what marks a
// tile as not drawn.
const eng::Color4B kFelt(0x1F, 0x5E, 0x3B, 255);

// Each test fills the table, lets the clock run, calls render and then expectEveryTileVisible.
// That order matters: render creates the renderer whose pixels the check reads.
class TableRenderTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        auto* felt = eng::LayerColor::create(kFelt);
        // Z order -1 puts the felt beneath everything else in the scene, so it shows only where
        // nothing was drawn.
        scene_->addChild(felt, -1);
        // With own chair 0 the host maps chair n to direction n + 1, and chair() below relies on
        // this to map back.
        host_.ownChair = 0;
    }
    // Chairs 0..3 sit at directions 1..4.
    static uint16_t chair(int direction) { return uint16_t(direction - 1); }

    // The tiles must not be empty, since the first one is read to choose a flag. The capacity
    // counts the drawn tile: with two melds it is 14 - 6 = 8, that is seven tiles in the hand and
    // one drawn. Seats other than the local one get tiles of value 0.
    void hand(int direction, std::vector<uint8_t> tiles, int melds, bool drawn) {
        BQT_SparrowCardControl* c = control(direction);
        c->setHandCapacity(float(14 - 3 * melds));
        c->displayHandCard(tiles.data(), int(tiles.size()), 0, direction != 1 && tiles[0] != 0, false);
        if (drawn) {
            // The drawn tile goes to slot 13 however short the hand is, so the slot is set before
            // the tile is sent.
            c->setSendSlot(13);
            c->displayGameSendCard(direction == 1 ? 0x27 : 0);
        }
    }
    void discards(int direction, int count, uint8_t seed) {
        static const uint8_t pool[] = {0x01, 0x12, 0x23, 0x34, 0x05, 0x16, 0x27, 0x31,
                                       0x09, 0x18, 0x29, 0x36, 0x03, 0x14, 0x25, 0x37,
                                       0x07, 0x19, 0x21, 0x32, 0x04, 0x15, 0x26, 0x33};
        std::vector<uint8_t> v;
        // Steps through the 24 entries by 7, which shares no factor with 24, so the first 24 picks
        // are all different. Seed 0 takes entries 0, 7, 14, 21, 4: 0x01, 0x31, 0x25, 0x15, 0x05.
        // Longer rows repeat from there.
        for (int i = 0; i < count; ++i) v.push_back(pool[(seed + i * 7) % sizeof pool]);
        control(direction)->displayDiscardCard(v.data(), count);
    }
    // Draws the scene twice: once into the PNG for people to look at, and once into a renderer the
    // fixture keeps, so the check can read single pixels. MJ_ARTIFACT_DIR chooses the folder,
    // which is created if needed.
    std::string render(const std::string& name) {
        const char* dir = std::getenv("MJ_ARTIFACT_DIR");
        const std::string out = std::string(dir ? dir : "/tmp/mj-artifacts");
        std::filesystem::create_directories(out);
        const std::string path = eng::captureScreen(out + "/" + name);
        std::printf("table picture: %s\n", path.c_str());
        renderer_ = std::make_unique<eng::SoftwareRenderer>(1280, 720);
        eng::Director::getInstance()->drawScene(renderer_.get());
        return path;
    }
    // Every tile of every seat shows something other than felt at its centre.
    void expectEveryTileVisible() {
        // Goes through the tiles at rest: hand, melds, discards and end cards. Tiles in flight or
        // enlarged are in none of these lists. Only felt is rejected, so a tile whose centre lies
        // under another tile still passes.
        for (int d = 1; d <= 4; ++d)
            for (const auto* list : {&control(d)->getHandCards(), &control(d)->getPengCards(),
                                     &control(d)->getDiscardCards(), &control(d)->getEndCards()})
                for (const auto& t : *list) {
                    // The position is used directly as a pixel, which works because the renderer
                    // has the size of the scene, 1280 by 720.
                    const eng::Vec2 p = t->getPosition();
                    const eng::Color4B c = renderer_->colorAt(int(p.x), int(p.y));
                    EXPECT_NE(c, kFelt) << "direction " << d << " tile " << int(t->getCardValue()) << " slot "
                                        << t->getSlot() << " at " << p.x << "," << p.y;
                }
    }
    std::unique_ptr<eng::SoftwareRenderer> renderer_;
};

// The hands match the melds: 13 - 3 * 2 = 7 tiles for the local and right seats, 4 for the seat
// opposite with three melds, and 10 for the left seat, the only one without a drawn tile.
TEST_F(TableRenderTest, AHandInPlay) {
    // Local player: a peng from the right and a concealed gang; the ci tile in hand; one tile raised.
    const W south[] = {{0x08, 0x02, 1, chair(2), 0}, {0x10, 0x13, 0, chair(1), 0}};
    control(1)->displayPengCard(south, 2);
    hand(1, {0x05, 0x06, 0x07, 0x21, 0x27, 0x29, 0x31}, 2, true);
    // 0x27 is both in the sorted hand and the drawn tile, so the ci tile appears in both places.
    control(1)->displayCiCard(0x27);
    control(1)->getHandCardBySlot(3)->setActice(true);
    // Right: an exposed gang given by the seat opposite and a peng given by the local player.
    const W east[] = {{0x10, 0x25, 1, chair(3), 0}, {0x08, 0x31, 1, chair(1), 0}};
    control(2)->displayPengCard(east, 2);
    hand(2, std::vector<uint8_t>(7, 0), 2, true);
    // Opposite: a peng, an added gang, a concealed gang.
    const W north[] = {
        {0x08, 0x17, 1, chair(4), 0}, {0x10, 0x08, 1, chair(2), 0}, {0x10, 0x33, 0, chair(3), 0}};
    control(3)->displayPengCard(north, 3);
    hand(3, std::vector<uint8_t>(4, 0), 3, true);
    // Left: one peng.
    const W west[] = {{0x08, 0x36, 1, chair(2), 0}};
    control(4)->displayPengCard(west, 1);
    hand(4, std::vector<uint8_t>(10, 0), 1, false);

    discards(1, 14, 0);
    discards(2, 12, 3);
    discards(3, 10, 5);
    discards(4, 13, 11);
    control(2)->callbackMethod(control(2)->getDiscardCards().back().get());
    layer_->setHaveOutCardSpriteByValue(0x25);
    // 0x31 is the right seat's peng and 0x17 the opposite seat's, so shaded melds appear in the
    // picture as well.
    for (int d = 1; d <= 4; ++d) control(d)->displayBlackCard({0x31, 0x17});

    BQT_GameOperateNotify* n = BQT_GameOperateNotify::createWithNoAutoRelease();
    // 0x58 is 0x40 + 0x10 + 0x08, which asks for win, gang and peng together, the widest row of
    // buttons without ci.
    n->setMask(0x58);
    n->setOperateNotifyCard(0x16);
    n->setGangCount(1);
    n->setGangCard(0, 0x16);
    layer_->gameOperateNotify(n);
    // Half a second lets the animations just started move on before the picture is taken.
    clock().advance(0.5);
    render("tiles_table.png");
    expectEveryTileVisible();
}

// Four melds leave room for one hand tile and one drawn tile, 14 - 12 = 2, and 55 discards fill
// the whole discard area. This is the fullest a seat can get.
TEST_F(TableRenderTest, EverySlotFilled) {
    for (int d = 1; d <= 4; ++d) {
        // The third field 0 makes the first gang a concealed one. The givers run through all four
        // chairs: for d = 3 they are chairs 2, 3, 0 and 1, so a meld is drawn for each giver.
        const W melds[] = {{0x10, uint8_t(0x11 + d), 0, chair(d), 0},
                           {0x10, uint8_t(0x21 + d), 1, chair(d % 4 + 1), 0},
                           {0x08, uint8_t(0x01 + d), 1, chair((d + 1) % 4 + 1), 0},
                           {0x10, uint8_t(0x30 + d), 1, chair((d + 2) % 4 + 1), 0}};
        control(d)->displayPengCard(melds, 4);
        hand(d, d == 1 ? std::vector<uint8_t>{0x09} : std::vector<uint8_t>{0}, 4, true);
        discards(d, 55, uint8_t(d * 5));
    }
    clock().advance(0.5);
    render("tiles_full.png");
    expectEveryTileVisible();
}

TEST_F(TableRenderTest, TheEndOfAHandWithEveryPlayedTileShowing) {
    room::wire::GameEnd w;
    w.provideUser = 2;
    w.provideCard = 0x19;
    w.seatValue = 2;
    w.ciCard = 0x27;
    w.chiHuKind[2] = 0x1000;
    w.cardCount = {13, 13, 13, 13};
    const uint8_t tiles[4][13] = {
        {0x01, 0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x27, 0x27, 0x31, 0x31, 0x31},
        {0x05, 0x06, 0x07, 0x15, 0x16, 0x17, 0x22, 0x23, 0x24, 0x32, 0x32, 0x35, 0x35},
        {0x11, 0x11, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x19, 0x19},
        {0x08, 0x08, 0x09, 0x09, 0x26, 0x26, 0x28, 0x28, 0x33, 0x33, 0x34, 0x36, 0x37}};
    for (int c = 0; c < 4; ++c) std::copy(tiles[c], tiles[c] + 13, w.cardData[size_t(c)].begin());
    BQT_GameEndInfo* info = BQT_GameEndInfo::createWithNoAutoRelease(w);
    layer_->showUserCardAfterGameEnd(info);
    // The record was created with a reference that belongs to the caller, so it is given back once
    // the layer has used it.
    info->release();
    for (int d = 1; d <= 4; ++d) discards(d, 22, uint8_t(d * 3));
    // The enlarged tiles of all four seats, as they show while being played.
    for (int d = 1; d <= 4; ++d) {
        // One enlarged tile for each seat, 0x31 to 0x34. They are added directly to the layer with
        // their own z order, since displaying them through a play would let them fly off to the
        // discards.
        BQT_CardSprite* big = BQT_CardSprite::create(uint8_t(0x30 + d), d, CARD_TYPE_CHUPAI, 0, 0);
        ASSERT_NE(big, nullptr);
        layer_->addChild(big, big->getLocalZOrder());
    }
    clock().advance(0.5);
    render("tiles_end.png");
    expectEveryTileVisible();
}

}  // namespace
