// The desk layout against the table: every node the table binds, the turn pointer, and the places of
// the seat panels, buttons and centre pieces against the tile slot table. With MJ_DESK_SHOT set to
// a file name, a dealt table is also captured there as a picture.

#include <cstdlib>

#include "engine/image/Texture2D.h"
#include "engine/render/Capture.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Text.h"
#include "tests/table/TableControllerFixture.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_OperateNofifyControl.h"

namespace table_test {
namespace {

using TableControllerDesk = TableControllerTest;

// Every node the desk must provide, with its parent where names repeat.
std::vector<std::string> requiredNodes() {
    // Names are looked up from the desk root with one seekByName each, so this list holds only
    // names for which any match in the tree is enough. Parts that repeat under each seat are
    // checked separately, starting from their own parent.
    std::vector<std::string> names = {
        "TouchPanel",     "DeskLayerBg",    "DeskRoomBg",   "RoomText",     "WanText",
        "JuShuText",      "HuText",         "DeskData",     "Text_Room",    "Text_Wan",
        "Text_Fan",       "DeskLayerHu",    "HuCard",       "FlowerPic",    "G_Text",
        "Z_Text",         "C_Text",         "DeskSameIP",   "DeskWaiting",  "DeskDirction",
        "DeskDirctionTo", "LeastCard",      "SiceNode",     "SiceAnima1",   "SiceAnima2",
        "FunctionButton", "QuYuButton",     "YuYinButton",  "JieSanButton", "InviteButton",
        "ShareToNode",    "Panel_1",        "weixinqun",    "dingdingqun",  "ZFBqun",
        "UserQuyu",       "UserYuyin",      "Click_IP",     "CardNode",     "ListBtnBg",
        "Image_Music",    "Image_Effect",   "Image_YuYan",  "Image_PiFu",   "Image_JieSan",
        "WiseckNode",     "WiseckPanel",    "WiseckBg",     "BiaoQingBtn",  "QuYuBtn",
        "WiseckTextView", "WiseckBiaoView", "WiseckText",   "BiaoBg",       "ChatTextField",
        "SendButton",     "AnimaNode",      "OperateAnima", "AnimaPos_Mid", "TotalEndNode",
        "AlertNode",      "AnimaPanel",     "TipsText",     "SureButton1",  "SureButton2",
        "CancelButton"};
    // The numbered nodes use places 1 to 4, not chairs 0 to 3. Eight stems times four places add
    // 32 names, from "Text_Name_1" to "BiaoQing_4". "ClickIP" has no underscore, so its nodes are
    // "ClickIP1" to "ClickIP4".
    for (int p = 1; p <= 4; ++p) {
        const std::string n = std::to_string(p);
        for (const char* stem : {"Text_Name_", "Text_IP_", "UserQu_", "UserYu_", "UserInfo_", "ClickIP",
                                 "AnimaPos_", "BiaoQing_"})
            names.push_back(stem + n);
    }
    return names;
}

// Checks the binding from both sides. The table reports which nodes it failed to find, and the
// test then searches the tree itself against its own list, so a node dropped from the table's
// binding code is still demanded of the layout.
TEST_F(TableControllerDesk, LayoutHasEveryNodeTheTableBinds) {
    build();
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(table_->getMissingDeskNodes().empty()) << table_->getMissingDeskNodes().front();
    eng::Node* root = table_->getDeskRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), BQT_NetwrokProcessCenter::kDeskName);
    for (const std::string& name : requiredNodes()) EXPECT_NE(root->seekByName(name), nullptr) << name;
    // Image_Head, TextName and the like occur once per place. Each search therefore starts at that
    // place's own node; from the root, a single complete seat could satisfy the check for all
    // four.
    for (int p = 1; p <= 4; ++p) {
        eng::Node* seat = root->seekByName("UserInfo_" + std::to_string(p));
        for (const char* part : {"Image_Head", "Image_Face", "Image_Piao", "Image_Zhuang", "Image_Ming",
                                 "Image_OffLine", "Image_Ready", "Image_Bg", "Text_Name", "Text_Card"})
            EXPECT_NE(seat->seekByName(part), nullptr) << p << " " << part;
        eng::Node* ip = root->seekByName("ClickIP" + std::to_string(p));
        for (const char* part : {"TextName", "TextID", "TextIP"})
            EXPECT_NE(ip->seekByName(part), nullptr) << part;
        eng::Node* yu = root->seekByName("UserYu_" + std::to_string(p));
        for (const char* part : {"HornAnima", "BiaoImage"}) EXPECT_NE(yu->seekByName(part), nullptr) << part;
        EXPECT_NE(root->seekByName("UserQu_" + std::to_string(p))->seekByName("SayText"), nullptr);
    }
    // The three counters each carry a child with the same name, NumText, so the search goes
    // through the counter first.
    for (const char* counter : {"G_Text", "Z_Text", "C_Text"})
        EXPECT_NE(root->seekByName(counter)->seekByName("NumText"), nullptr) << counter;
}

// Looks at the desk straight after build(), before any room or game record has been delivered.
// Whatever is visible here would show on a table that has no data yet.
TEST_F(TableControllerDesk, LoadedDeskStartsWithTheRoomPiecesHidden) {
    build();
    BQT_DeskNodes& d = table_->desk();
    for (eng::Node* n : {d.roomBg, d.sameIp, d.deskHu, d.deskData, d.waiting, d.direction, d.siceNode,
                         d.shareTo, d.listBg, d.wiseck, d.alertNode, d.clickIp})
        EXPECT_FALSE(n->isVisible()) << n->getName();
    // A braced list in a range-for needs one element type, and these members have different widget
    // types, hence the casts to the common base.
    for (eng::Node* n : {static_cast<eng::Node*>(d.jieSanButton), static_cast<eng::Node*>(d.inviteButton),
                         static_cast<eng::Node*>(d.operateAnima), static_cast<eng::Node*>(d.yuYinButton)})
        EXPECT_FALSE(n->isVisible()) << n->getName();
    // seat() takes the place number 1 to 4, while userQu and userYu are indexed from 0, so place 1
    // is element 0 and place 4 is element 3.
    for (int p = 1; p <= 4; ++p) {
        EXPECT_FALSE(d.seat(p)->panel->isVisible());
        EXPECT_FALSE(d.userQu[size_t(p - 1)]->isVisible());
        EXPECT_FALSE(d.userYu[size_t(p - 1)]->isVisible());
    }
    // Every armature movement the table plays is described.
    for (const char* m : {"GameStart", "GameStart1", "pen", "gang", "hu", "ci", "hu_huangzhuang"})
        EXPECT_NE(d.operateAnima->getArmatureData()->find(m), nullptr) << m;
    // Each of the two nodes has its own set of six movements, "BQT_DiceA1" to "BQT_DiceA6" on the
    // first and "BQT_DiceB1" to "BQT_DiceB6" on the second. The names are built from the number,
    // so a gap in the data would show only when that number came up.
    for (int f = 1; f <= 6; ++f) {
        EXPECT_NE(d.sice1->getArmatureData()->find("BQT_DiceA" + std::to_string(f)), nullptr);
        EXPECT_NE(d.sice2->getArmatureData()->find("BQT_DiceB" + std::to_string(f)), nullptr);
    }
}

// The picture depends on where a chair lies as seen from the local player, not on the chair
// number. The local chair is 1 rather than 0 so that the two differ and a mix-up is caught.
TEST_F(TableControllerDesk, TurnPointerFramesByViewPosition) {
    build(/*ownChair=*/1);
    struct Case {
        int chair;
        const char* picture;  // null: hidden
    };
    // Counting seats on from the local chair as (chair - 1 + 4) % 4, chair 1 is 0, chair 2 is 1,
    // chair 3 is 2 and chair 0 is 3. Offsets 1 and 2 use the picture of the same number, while
    // offset 0 uses picture 3 and offset 3 uses picture 0. The last two rows are values that name
    // no chair.
    const Case cases[] = {{1, "ORBA_DeskDirctionTo_3.png"},
                          {2, "ORBA_DeskDirctionTo_1.png"},
                          {3, "ORBA_DeskDirctionTo_2.png"},
                          {0, "ORBA_DeskDirctionTo_0.png"},
                          {-1, nullptr},
                          {0xFFFF, nullptr}};
    for (const Case& c : cases) {
        table_->displayWhoOuts(c.chair, true);
        // The surrounding piece stays visible even for a chair that does not exist; only the
        // pointer inside it is hidden. Passing false as the second argument is what hides the
        // whole piece.
        EXPECT_TRUE(table_->desk().direction->isVisible());
        EXPECT_EQ(table_->desk().directionTo->isVisible(), c.picture != nullptr) << c.chair;
        if (c.picture)
            EXPECT_NE(table_->desk().directionTo->getRenderFile().find(c.picture), std::string::npos)
                << c.chair;
    }
    table_->displayWhoOuts(2, false);
    EXPECT_FALSE(table_->desk().direction->isVisible());
}

// --- Places against the slot table ---

eng::Rect worldRect(const eng::Node* n) {
    // Only two opposite corners are transformed. Taking the minimum and the absolute difference
    // keeps the size positive when a node is mirrored or turned by 90 or 180 degrees. At other
    // angles two corners do not give the full bounding box.
    const eng::Size s = n->getContentSize();
    const eng::AffineTransform t = n->getNodeToWorldTransform();
    const eng::Vec2 a = t.apply(eng::Vec2(0, 0)), b = t.apply(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The union of a node's and its descendants' boxes (empty nodes add nothing).
void unite(const eng::Node* n, eng::Rect& box, bool& any) {
    // Visibility is not looked at, so hidden nodes count with the space they would take once
    // shown. This lets the tests measure pieces that start hidden on a freshly loaded desk.
    if (n->getContentSize().width > 0 && n->getContentSize().height > 0) {
        const eng::Rect r = worldRect(n);
        // The first box is copied instead of merged, since merging with a default rectangle could
        // pull the union towards the origin. The caller must pass any as false at the start and
        // can read it afterwards to learn whether anything had a size.
        if (!any) {
            box = r;
            any = true;
        } else {
            const float x0 = std::min(box.getMinX(), r.getMinX()), y0 = std::min(box.getMinY(), r.getMinY());
            const float x1 = std::max(box.getMaxX(), r.getMaxX()), y1 = std::max(box.getMaxY(), r.getMaxY());
            box = eng::Rect(x0, y0, x1 - x0, y1 - y0);
        }
    }
    for (const eng::Node* c : n->getChildren()) unite(c, box, any);
}

// The comparisons are strict. A box from x 0 to 100 and one from 100 to 200 do not overlap, while
// 0 to 101 and 100 to 200 do, provided their y ranges cross as well.
bool overlaps(const eng::Rect& a, const eng::Rect& b) {
    // Touching edges are not an overlap.
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// The text travels with the rectangle so that a failed check can name the picture, slot and group
// that was covered.
struct TileBox {
    eng::Rect rect;
    std::string what;
};

// Every place a tile can stand while it stays on the table: hands (raised when chosen), melds, laid
// open hands and discards.
std::vector<TileBox> tileBoxes() {
    // The slot table is a shared singleton and is loaded only if it is still empty, so calling
    // this again does not load it twice.
    XmlParser* slots = XmlParser::getInstance();
    if (slots->getCards().empty()) slots->LoadXml();
    std::vector<TileBox> boxes;
    for (const Card& c : slots->getCards()) {
        if (c.kind != 0 && c.kind != 2 && c.kind != 4 && c.kind != 5) continue;
        // A hand with g melds holds 13 - 3g tiles and the drawn one; rows past those are never used.
        const bool handRow = c.kind == 0 || c.kind == 4;
        // With one meld 13 - 3 = 10, so slots 0 to 9 are kept and 10 to 12 dropped; with four
        // melds only slot 0 remains. Slot 13, the drawn tile, is kept for every group.
        if (handRow && c.slot != 13 && c.slot >= 13 - 3 * c.group) continue;
        eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(
            eng::FileUtils::getInstance()->fullPathForFilename(BQT_CardSprite::withColorIndex(c.picture, 0)));
        // A row whose picture cannot be loaded adds no box. The caller asserts a minimum number of
        // boxes, so a missing picture set cannot turn the overlap check into one that passes with
        // nothing to compare.
        if (!tex) continue;
        const eng::Size s = tex->getContentSize();
        // Only the hand rows of direction 1 get the extra height. It is added to the height alone,
        // so the box grows upwards from the resting tile and covers both the resting and the
        // raised position.
        const float lift = c.direction == 1 && c.kind == 0 ? BQT_CardSprite::kRaise : 0;
        boxes.push_back(
            {eng::Rect(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height + lift),
             c.picture + " slot " + std::to_string(c.slot) + " group " + std::to_string(c.group)});
    }
    return boxes;
}

TEST_F(TableControllerDesk, SeatPanelsButtonsAndCentreKeepClearOfEveryTile) {
    build();
    clock().step();
    const std::vector<TileBox> tiles = tileBoxes();
    // Guards the loops below: with few or no tiles every overlap check would pass without proving
    // anything.
    ASSERT_GT(tiles.size(), 500u);
    BQT_DeskNodes& d = table_->desk();
    std::vector<std::pair<std::string, eng::Node*>> pieces;
    // These are eleven pieces in all, four seat panels and seven others. Several are hidden on a
    // loaded desk, which does not matter because unite() measures hidden nodes too.
    for (int p = 1; p <= 4; ++p) pieces.emplace_back("UserInfo_" + std::to_string(p), d.seat(p)->panel);
    pieces.emplace_back("DeskDirction", d.direction);
    pieces.emplace_back("HuCard", d.huCard);
    pieces.emplace_back("FunctionButton", d.functionButton);
    pieces.emplace_back("QuYuButton", d.quYuButton);
    pieces.emplace_back("YuYinButton", d.yuYinButton);
    pieces.emplace_back("DeskData", d.deskData);
    pieces.emplace_back("CounterBg", d.deskHu->getChildByName("CounterBg"));
    std::vector<eng::Rect> placed;
    for (auto& [name, node] : pieces) {
        ASSERT_NE(node, nullptr) << name;
        eng::Rect box;
        bool any = false;
        unite(node, box, any);
        ASSERT_TRUE(any) << name;
        // The limits are the 1280 by 720 design area. The union of all descendants is tested, so a
        // child that sticks out of its panel fails here too.
        EXPECT_GE(box.getMinX(), 0) << name;
        EXPECT_GE(box.getMinY(), 0) << name;
        EXPECT_LE(box.getMaxX(), 1280) << name;
        EXPECT_LE(box.getMaxY(), 720) << name;
        for (const TileBox& t : tiles) EXPECT_FALSE(overlaps(box, t.rect)) << name << " covers " << t.what;
        // A box is compared only with those placed before it and joins the list afterwards. Each
        // pair is thus checked once, 55 pairs for eleven pieces, and no piece is compared with
        // itself.
        for (const eng::Rect& other : placed) EXPECT_FALSE(overlaps(box, other)) << name;
        placed.push_back(box);
    }
}

// The claim prompt with the most buttons it shows (peng, gang, win, pass) lies over the lower
// right of the table; the desk's buttons must stay out of its way, or a tap on a claim would
// also press them (the push-to-talk button would start a recording).
TEST_F(TableControllerDesk, DeskButtonsKeepClearOfTheClaimPrompt) {
    build();
    clock().step();
    eng::RefPtr<BQT_OperateNofifyControl> prompt =
        eng::adoptRef(BQT_OperateNofifyControl::createWithNoAutoRelease(1));
    ASSERT_TRUE(prompt);
    // The prompt is put under the desk root so that its buttons and the desk's own are measured
    // through the same parent transforms.
    table_->getDeskRoot()->addChild(prompt.get());
    // The tile and the gang choice are set before the prompt is shown. The mask has three bits,
    // yet at least four buttons are expected, so one of them appears without a bit of its own.
    prompt->setCardValue(0x15);
    prompt->setGangCard(0, 0x15);
    prompt->setHidden(false, 0x08 | 0x10 | 0x40);
    ASSERT_GE(prompt->getShownButtons().size(), 4u);
    BQT_DeskNodes& d = table_->desk();
    // Where the buttons come in from, half way, and where they stay.
    for (int sample = 0; sample < 3; ++sample) {
        // Sample 0 reads the starting places, sample 1 follows half a slide and sample 2 a full
        // one. The buttons move, so their boxes are computed again in each round.
        if (sample) clock().advance(BQT_OperateNofifyControl::kSlide / 2);
        for (eng::MenuItemSprite* button : prompt->getShownButtons()) {
            eng::Rect box;
            bool any = false;
            unite(button, box, any);
            ASSERT_TRUE(any);
            for (eng::Node* mine :
                 {static_cast<eng::Node*>(d.quYuButton), static_cast<eng::Node*>(d.yuYinButton),
                  static_cast<eng::Node*>(d.functionButton)}) {
                eng::Rect other;
                bool some = false;
                unite(mine, other, some);
                EXPECT_FALSE(overlaps(box, other))
                    << mine->getName() << " lies under a claim button at " << box.getMinX() << ","
                    << box.getMinY() << " " << box.size.width << "x" << box.size.height << " (sample "
                    << sample << ")";
            }
        }
    }
}

// A table in the middle of a hand, for looking at.
TEST_F(TableControllerDesk, DealtTableCapture) {
    // Without the variable the test is skipped, so an ordinary run writes no picture.
    const char* shot = std::getenv("MJ_DESK_SHOT");
    if (!shot) GTEST_SKIP() << "set MJ_DESK_SHOT to a picture path to capture the table";
    seat(0, kOwnUserId, "Alexander", {10, 0, 0, 9});
    seat(1, 6002, "Bo", {10, 0, 0, 7});
    seat(2, 6003, "Cleo", {10, 0, 0, 8});
    seat(3, 6004, "Dmitri", {10, 0, 0, 6});
    build(/*ownChair=*/0, /*realTiles=*/true);
    room::wire::TableUserInfo info = tableInfo(kOwnUserId, 3, 8);
    // The counters are unsigned but carry signed scores: the four values are -10, -3, 4 and 11,
    // and the negative ones wrap, -10 becoming 4294967286. This puts both signs in the picture.
    for (int c = 0; c < 4; ++c) info.counters[c][1] = uint32_t(c * 7 - 10);
    table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(info)));

    room::wire::StatusPlay w;
    w.bankerUser = 2;
    w.currentUser = 0;
    w.leftCardCount = 48;
    w.ciCard = 0x15;
    const uint8_t hand[] = {0x01, 0x02, 0x03, 0x05, 0x05, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x27, 0x31};
    // Thirteen tiles fill places 0 to 12. The drawn tile 0x29 goes into place 13 and also into
    // sendCardData, which together with a count of 14 describes a local player who is about to
    // discard.
    for (int i = 0; i < 13; ++i) w.cardData[0][size_t(i)] = hand[i];
    w.sendCardData = 0x29;
    w.cardData[0][13] = 0x29;
    const uint8_t deck[] = {0x11, 0x24, 0x07, 0x33, 0x18, 0x26, 0x09,
                            0x35, 0x16, 0x04, 0x28, 0x32, 0x19, 0x06};
    for (int c = 0; c < 4; ++c) {
        // The chairs get 9, 12, 15 and 18 discards, so the picture shows rows of different length.
        // The index starts at the chair number and wraps at 14: the last tile of chair 3 is (17 +
        // 3) % 14 = 6.
        w.discardCount[size_t(c)] = uint8_t(9 + c * 3);
        for (int k = 0; k < w.discardCount[size_t(c)]; ++k)
            w.discardCard[size_t(c)][size_t(k)] = deck[(k + c) % 14];
        // Chair 2 has one meld laid out, which takes three tiles from its hand: 13 - 3 = 10.
        w.cardCount[size_t(c)] = c == 0 ? 14 : (c == 2 ? 10 : 13);
    }
    w.weaveCount[2] = 1;
    w.weaveItems[2][0] = room::wire::WeaveItem{0x08, 0x17, 1, 1, 0};
    w.cardCount[0] = 14;
    route(&BQT_NetwrokProcessCenter::gamePlayUnderUserOffLine,
          BQT_GameStatusPlay::createWithNoAutoRelease(w));
    table_->displayUserReady(1, true);
    table_->displayUserOffline(true, 3);
    clock().advance(0.5);
    const std::string path = eng::captureScreen(shot);
    EXPECT_FALSE(path.empty());
}

// The room before its first hand: room data, waiting notice, owner buttons and a shared address.
TEST_F(TableControllerDesk, WaitingTableCapture) {
    const char* shot = std::getenv("MJ_DESK_SHOT");
    if (!shot) GTEST_SKIP() << "set MJ_DESK_SHOT to a picture path to capture the table";
    seat(0, kOwnUserId, "Alexander", {10, 0, 0, 9});
    seat(1, 6002, "Bo", {10, 0, 0, 9});
    // Chair 2 is left empty, so the table is still waiting for a player. Chairs 0 and 1 carry the
    // same address, which gives the shared-address notice something to show.
    seat(3, 6004, "Dmitri", {10, 0, 0, 6});
    build(/*ownChair=*/0, /*realTiles=*/true);
    room::wire::TableUserInfo info = tableInfo(kOwnUserId, 0, 8);
    table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(info)));
    table_->gameSceneOfStatusFree(nullptr);
    table_->displayUserReady(1, true);
    clock().advance(0.5);
    std::string path = shot;
    // The suffix goes before the last four characters, taken to be a dot and a three-letter
    // extension: "desk.png" becomes "desk_waiting.png". A name of four characters or fewer gets it
    // at the end. The two captures therefore do not overwrite each other.
    path.insert(path.size() > 4 ? path.size() - 4 : path.size(), "_waiting");
    EXPECT_FALSE(eng::captureScreen(path).empty());
}

}  // namespace
}  // namespace table_test
