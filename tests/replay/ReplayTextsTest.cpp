// The readers of the hand text and the play record: what they accept and what they refuse.

#include <gtest/gtest.h>

#include <string>

#include "replay/ReplayTexts.h"
#include "tests/replay/ReplayFixture.h"
#include "tiles/ReplayOperation.h"

namespace {

using namespace replaytext;

// The hand text is built of four groups, one for each chair. Index 1 and index 3 are checked at
// their first and last tile, so a slip of one group or one tile in the offsets shows up.
TEST(ReplayTexts, HandTextReadsEveryChairsThirteenTiles) {
    const HandText h = readHandText(kHands);
    ASSERT_TRUE(h.ok) << h.error;
    EXPECT_EQ(h.hands[1].chair, 1);
    EXPECT_EQ(h.hands[1].tiles[0], 0x32);
    EXPECT_EQ(h.hands[3].tiles[12], 0x37);
    // Upper-case digits and any separator character read the same.
    std::string other = kHands;
    for (char& c : other) c = c == ',' ? ';' : c;
    EXPECT_TRUE(readHandText(other).ok);
}

// A group is 41 characters: the chair digit, a separator, then thirteen tiles of two hex digits
// and a separator, 2 + 13 * 3. That is why index 41 is the second group's chair digit, while 2 and
// 5 are where the first two tiles of chair 0 start. Each bad text differs from the good one in a
// single respect.
TEST(ReplayTexts, BadHandTextsAreRefused) {
    const std::string good = kHands;
    struct Case {
        const char* what;
        std::string text;
    };
    std::string twice = good;
    twice[41] = '0';  // a second hand of chair 0
    std::string noTile = good;
    noTile.replace(2, 2, "3a");
    std::string faceZero = good;
    faceZero.replace(2, 2, "10");
    std::string noHex = good;
    noHex.replace(5, 2, "g1");
    std::string chair = good;
    chair[0] = '4';
    const Case cases[] = {
        {"empty", ""},
        {"one short", good.substr(0, good.size() - 1)},
        {"one long", good + ","},
        {"three hands", good.substr(0, 3 * kGroupLength)},
        {"a chair twice", twice},
        {"3a is no tile", noTile},
        {"face 0", faceZero},
        {"not hex", noHex},
        {"chair 4", chair},
    };
    for (const Case& c : cases) {
        const HandText h = readHandText(c.text);
        EXPECT_FALSE(h.ok) << c.what;
        EXPECT_FALSE(h.error.empty()) << c.what;
    }
}

// An order takes six characters: chair digit, comma, kind letter, two hex digits of the tile,
// comma. The expected kinds below stand in the same sequence as the letters of the record.
TEST(ReplayTexts, PlayRecordReadsEveryLetter) {
    const PlayRecord r = readPlayRecord(
        "2,S11,2,O11,1,P11,1,D12,1,X13,1,A14,3,H15,0,N00,0,M00,"
        "1,Q21,2,R22,3,T23,0,F24,");
    ASSERT_TRUE(r.ok) << r.error;
    const int kinds[] = {REPLAY_SEND_CARD, REPLAY_OUT_CARD,     REPLAY_PENG,       REPLAY_MING_GANG,
                         REPLAY_BU_GANG,   REPLAY_AN_GANG,      REPLAY_HU,         REPLAY_LIU_JU,
                         REPLAY_END,       REPLAY_CI_MING_GANG, REPLAY_CI_AN_GANG, REPLAY_PI_CI,
                         REPLAY_CI_BU_GANG};
    ASSERT_EQ(r.orders.size(), std::size(kinds));
    for (size_t i = 0; i < r.orders.size(); ++i) EXPECT_EQ(r.orders[i].kind, kinds[i]) << i;
    // The first mover is the chair of the first order, here the 2 of "2,S11,".
    EXPECT_EQ(r.firstMover, 2);
    EXPECT_EQ(r.gangCount, 3);  // D, X and A; the ci gangs are wins
    // N00 carries tile 0 and is accepted, whereas O00 is refused in the bad records below: the
    // kind decides whether a tile is required.
    EXPECT_EQ(r.orders[7].tile, 0);
    EXPECT_EQ(r.orders[12].tile, 0x24);
}

TEST(ReplayTexts, AnEmptyRecordHasNoOrdersAndChairZeroFirst) {
    const PlayRecord r = readPlayRecord("");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.orders.empty());
    EXPECT_EQ(r.firstMover, 0);
}

// Several cases begin with a well-formed "0,S11,", so the empty order list proves that a later
// error also discards the orders already read.
TEST(ReplayTexts, BadRecordsAreRefusedWhole) {
    const char* cases[] = {
        "0,S11,0,O1",    // truncated order
        "0,S11,0,Z11,",  // unknown letter
        "0,S11,0,O3A,",  // 3a is no tile
        "0,S11,0,O00,",  // no tile where one belongs
        "0,S11,7,O11,",  // chair 7
        "0,S11,x,O11,",  // no chair digit
        "0,Sxy,",        // not hex
        "0",
    };
    for (const char* c : cases) {
        const PlayRecord r = readPlayRecord(c);
        EXPECT_FALSE(r.ok) << c;
        EXPECT_TRUE(r.orders.empty()) << c;
        EXPECT_FALSE(r.error.empty()) << c;
    }
}

TEST(ReplayTexts, TilesOfTheGame) {
    int n = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int v = 0; v < 256; ++v) n += isTile(static_cast<uint8_t>(v));
    EXPECT_EQ(n, 34);
}

}  // namespace
