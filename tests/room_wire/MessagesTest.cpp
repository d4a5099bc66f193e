// Server messages (and the user heads, the vote status): every
// record with distinct values in every field, its wire size, its bytes at the documented offsets and
// its round trip.

#include <gtest/gtest.h>

#include <string>

#include "room/wire/RoomMessages.h"
#include "tests/room_wire/WireTestUtil.h"

using namespace room::wire;
using namespace rwtest;

namespace {

// Encodes, checks the size, decodes from an exact copy and compares.
template <class T>
Bytes roundTrip(const T& v) {
    // The bytes are returned so that the caller can check offsets on them. Every check here is an
    // EXPECT, so a failure is recorded and the rest still runs.
    const Bytes b = encode(v);
    EXPECT_EQ(b.size(), T::kSize);
    T back{};
    EXPECT_TRUE(decodeExact(b, back));
    // Equality alone cannot reveal two fields swapped in both encoder and decoder, which is why
    // the tests also look at the bytes.
    EXPECT_TRUE(back == v);
    // a longer body decodes to the same record (minimum-length records)
    Bytes longer = b;
    // Only fixed-size records may go through this helper: it needs T::kSize and expects a trailing
    // byte to be ignored. Bodies whose length carries meaning, such as the two lists and
    // SystemMessage, are encoded and decoded by hand in their own tests.
    longer.push_back(0x5A);
    T back2{};
    EXPECT_TRUE(decodeExact(longer, back2));
    EXPECT_TRUE(back2 == v);
    return b;
}

// Mixes signs and gives neighbouring fields different values, so a swapped or unsigned field shows
// up. Base 1000 gives -1000, 1001, -1002, 1003, 1004, -1005, then 1006 to 1010.
UserScoreRecord makeScore(int32_t base) {
    UserScoreRecord s;
    s.score = -base;
    s.gold = base + 1;
    s.insureGold = -(base + 2);
    s.unused12 = base + 3;
    s.shell = base + 4;
    s.unused20 = -(base + 5);
    s.winCount = base + 6;
    s.loseCount = base + 7;
    s.drawCount = base + 8;
    s.fleeCount = base + 9;
    s.experience = base + 10;
    return s;
}

// Checks the 44 bytes of a score record that starts at off, so the same check serves the bare
// record (0) and the records that embed it (8, 52 and 60).
void expectScoreAt(const Bytes& b, size_t off, const UserScoreRecord& s) {
    EXPECT_EQ(i32at(b, off + 0), s.score);
    EXPECT_EQ(i32at(b, off + 4), s.gold);
    EXPECT_EQ(i32at(b, off + 8), s.insureGold);
    EXPECT_EQ(i32at(b, off + 12), s.unused12);
    EXPECT_EQ(i32at(b, off + 16), s.shell);
    EXPECT_EQ(i32at(b, off + 20), s.unused20);
    EXPECT_EQ(i32at(b, off + 24), s.winCount);
    EXPECT_EQ(i32at(b, off + 28), s.loseCount);
    EXPECT_EQ(i32at(b, off + 32), s.drawCount);
    EXPECT_EQ(i32at(b, off + 36), s.fleeCount);
    EXPECT_EQ(i32at(b, off + 40), s.experience);
}

// Builds a different weave for each seat s and slot w, both 0 to 3, so that a weave written to the
// wrong place cannot compare equal.
WeaveItem makeWeave(int s, int w) {
    WeaveItem it;
    it.weaveKind = (w % 2) ? WEAVE_GANG : WEAVE_PENG;
    it.centerCard = static_cast<uint8_t>(0x01 + s * 0x10 + w);
    // Slot 3 gets 0 and slot 2 gets INVALID_CHAIR below, so both special values occur once for
    // every seat.
    it.publicCard = static_cast<uint8_t>(w == 3 ? 0 : 1);
    it.provideUser = (w == 2) ? INVALID_CHAIR : static_cast<uint16_t>((s + w) % 4);
    // The slot stays below 16, so no two pairs share a value: seat 2, slot 1 gives 0xA021.
    it.reserved6 = static_cast<uint16_t>(0xA000 + s * 16 + w);
    return it;
}

// A weave takes 8 bytes, so callers step off by 8 for each slot and by 32 for each seat.
void expectWeaveAt(const Bytes& b, size_t off, const WeaveItem& it) {
    EXPECT_EQ(u16at(b, off + 0), it.weaveKind);
    EXPECT_EQ(u8at(b, off + 2), it.centerCard);
    EXPECT_EQ(u8at(b, off + 3), it.publicCard);
    EXPECT_EQ(u16at(b, off + 4), it.provideUser);
    EXPECT_EQ(u16at(b, off + 6), it.reserved6);
}

}  // namespace

TEST(RoomWireMessages, UserScoreRecordIsElevenSignedWords) {
    const UserScoreRecord s = makeScore(1000);
    const Bytes b = roundTrip(s);
    expectScoreAt(b, 0, s);
    // Raw bytes are compared here without i32at, which pins the low byte first and the sign
    // extension in the top byte.
    EXPECT_EQ(b[0], 0x18);  // -1000 = 0xFFFFFC18
    EXPECT_EQ(b[3], 0xFF);
}

TEST(RoomWireMessages, WeaveItem) {
    const WeaveItem it{WEAVE_GANG, 0x27, 0, INVALID_CHAIR, 0x1234};
    const Bytes b = roundTrip(it);
    // Comparing the whole body leaves no byte unchecked: kind in two bytes, two single bytes, then
    // the chair 0xFFFF and the reserved word, low byte first.
    EXPECT_EQ(b, (Bytes{0x10, 0x00, 0x27, 0x00, 0xFF, 0xFF, 0x34, 0x12}));
}

TEST(RoomWireMessages, LogonInfo) {
    LogonInfo r;
    r.serverId = 0x1234;
    r.reserved2 = 0x5678;
    r.unused4 = 0x9ABCDEF0;
    r.unused8 = pattern<128>(0x40);
    const Bytes b = roundTrip(r);
    // roundTrip compares the size with T::kSize; the literal also guards that constant. It is 8
    // bytes of leading fields plus the 128-byte block.
    EXPECT_EQ(b.size(), 136u);
    EXPECT_EQ(u16at(b, 0), 0x1234);
    EXPECT_EQ(u16at(b, 2), 0x5678);
    EXPECT_EQ(u32at(b, 4), 0x9ABCDEF0u);
    EXPECT_TRUE(bytesAt(b, 8, r.unused8));
}

TEST(RoomWireMessages, RoomLogonSuccess) {
    // The values follow the declaration order of the fields, so reordering the struct would change
    // what this line builds.
    const RoomLogonSuccess r{0x0203, 0xBEEF, 765432};
    const Bytes b = roundTrip(r);
    EXPECT_EQ(u16at(b, 0), 0x0203);
    EXPECT_EQ(u16at(b, 2), 0xBEEF);
    EXPECT_EQ(u32at(b, 4), 765432u);
}

TEST(RoomWireMessages, StandardUserHead) {
    StandardUserHead h;
    h.faceId = 0x0102;
    h.reserved2 = 0x0304;
    h.userId = 0x05060708;
    h.gameId = 0x090A0B0C;
    h.account = pattern<32>(0xB0);
    h.gender = 2;
    h.memberLevel = 7;
    h.tableId = 0x1112;
    h.chairId = INVALID_CHAIR;
    h.userStatus = 0x1314;
    // The head ends at byte 51 and the score record follows at 52, giving 52 + 44 = 96 bytes in
    // all.
    h.score = makeScore(500);
    const Bytes b = roundTrip(h);
    EXPECT_EQ(u16at(b, 0), 0x0102);
    EXPECT_EQ(u16at(b, 2), 0x0304);
    EXPECT_EQ(u32at(b, 4), 0x05060708u);
    EXPECT_EQ(u32at(b, 8), 0x090A0B0Cu);
    EXPECT_TRUE(bytesAt(b, 12, h.account));
    EXPECT_EQ(u8at(b, 44), 2);
    EXPECT_EQ(u8at(b, 45), 7);
    EXPECT_EQ(u16at(b, 46), 0x1112);
    // INVALID_CHAIR travels as an ordinary 16-bit value; there is no separate flag for "no seat".
    EXPECT_EQ(u16at(b, 48), 0xFFFF);
    EXPECT_EQ(u16at(b, 50), 0x1314);
    expectScoreAt(b, 52, h.score);
}

TEST(RoomWireMessages, PrivateUserHead) {
    // Up to byte 45 the layout equals StandardUserHead. The reserved word and the address then
    // move tableId from 46 to 52, and another reserved word puts the score at 60 instead of 52.
    PrivateUserHead h;
    h.faceId = 0x0102;
    h.reserved2 = 0x0304;
    h.userId = 0x05060708;
    h.gameId = 0x090A0B0C;
    h.account = pattern<32>(0xC0);
    h.gender = 1;
    h.memberLevel = 9;
    h.reserved46 = 0x4647;
    h.address = {192, 168, 1, 23};
    h.tableId = 0x5253;
    h.chairId = 3;
    h.userStatus = 0x5657;
    h.reserved58 = 0x5859;
    h.score = makeScore(-77);
    const Bytes b = roundTrip(h);
    // 60 bytes of head plus the 44-byte score record.
    EXPECT_EQ(b.size(), 104u);
    EXPECT_EQ(u16at(b, 0), 0x0102);
    EXPECT_EQ(u32at(b, 4), 0x05060708u);
    EXPECT_EQ(u32at(b, 8), 0x090A0B0Cu);
    EXPECT_TRUE(bytesAt(b, 12, h.account));
    EXPECT_EQ(u8at(b, 44), 1);
    EXPECT_EQ(u8at(b, 45), 9);
    EXPECT_EQ(u16at(b, 46), 0x4647);
    // The address is four octets, not a number in host order. Read as a little-endian 32-bit value
    // these bytes would be 0x1701A8C0.
    EXPECT_EQ(b[48], 192);  // first octet at the lowest offset
    EXPECT_EQ(b[49], 168);
    EXPECT_EQ(b[50], 1);
    EXPECT_EQ(b[51], 23);
    EXPECT_EQ(u16at(b, 52), 0x5253);
    EXPECT_EQ(u16at(b, 54), 3);
    EXPECT_EQ(u16at(b, 56), 0x5657);
    EXPECT_EQ(u16at(b, 58), 0x5859);
    expectScoreAt(b, 60, h.score);
}

TEST(RoomWireMessages, UserStatus) {
    UserStatus s;
    s.userId = 0xDEADBEEF;
    s.tableId = 0x0405;
    s.chairId = INVALID_CHAIR;
    // The status is a single byte in this record, while both user heads carry it as a 16-bit
    // value.
    s.userStatus = 6;
    s.reserved9 = {0x91, 0x92, 0x93};
    const Bytes b = roundTrip(s);
    EXPECT_EQ(u32at(b, 0), 0xDEADBEEFu);
    EXPECT_EQ(u16at(b, 4), 0x0405);
    EXPECT_EQ(u16at(b, 6), 0xFFFF);
    EXPECT_EQ(u8at(b, 8), 6);
    EXPECT_EQ(u8at(b, 9), 0x91);
    // The first and last reserved bytes fix the position of the block; the middle one is covered
    // by the comparison in roundTrip.
    EXPECT_EQ(u8at(b, 11), 0x93);
}

TEST(RoomWireMessages, UserScore) {
    UserScore s;
    s.unused0 = 0x01010101;
    s.userId = 0x12345678;
    s.score = makeScore(-3000);
    const Bytes b = roundTrip(s);
    EXPECT_EQ(u32at(b, 0), 0x01010101u);
    EXPECT_EQ(u32at(b, 4), 0x12345678u);
    expectScoreAt(b, 8, s.score);
    // A literal that does not depend on makeScore's result: the score is -base, so base -3000 must
    // arrive as 3000.
    EXPECT_EQ(i32at(b, 8), 3000);
}

TEST(RoomWireMessages, SitFailed) {
    SitFailed s;
    // The text is given as byte escapes, so the test does not depend on the encoding of the source
    // file. Ten bytes are stored, and the terminator is expected at index 10.
    setText(s.text, "\xD7\xF9\xCE\xBB\xD2\xD1\xD3\xD0\xC8\xCB");  // GBK "座位已有人"
    s.unused256 = 0x42;
    const Bytes b = roundTrip(s);
    EXPECT_EQ(b.size(), 257u);
    EXPECT_EQ(b[0], 0xD7);
    EXPECT_EQ(b[9], 0xCB);
    EXPECT_EQ(b[10], 0);
    // The extra byte sits directly behind the 256-byte text, so the record has an odd size and no
    // padding.
    EXPECT_EQ(b[256], 0x42);

    SitFailed full;
    // A completely filled field must survive too: neither encode nor decode may force a zero into
    // its last byte.
    full.text = pattern<256>(0x21);  // no terminator: getText stops at the field end
    const Bytes fb = roundTrip(full);
    SitFailed back;
    ASSERT_TRUE(decodeExact(fb, back));
    EXPECT_EQ(getText(back.text).size(), 256u);
}

TEST(RoomWireMessages, UserProps) {
    UserProps p;
    p.userId = 0x0A0B0C0D;
    p.roomCardCount = 0x1234;
    p.reserved6 = 0x5678;
    p.unused8 = {0x11111111, 0x22222222, 0x33333333, 0xFFFFFFFF};
    // Sizes add up to 4 + 2 + 2 + 4 * 4 = 24 bytes; the last array element uses all 32 bits.
    const Bytes b = roundTrip(p);
    EXPECT_EQ(u32at(b, 0), 0x0A0B0C0Du);
    EXPECT_EQ(u16at(b, 4), 0x1234);
    EXPECT_EQ(u16at(b, 6), 0x5678);
    EXPECT_EQ(u32at(b, 8), 0x11111111u);
    EXPECT_EQ(u32at(b, 12), 0x22222222u);
    EXPECT_EQ(u32at(b, 16), 0x33333333u);
    EXPECT_EQ(u32at(b, 20), 0xFFFFFFFFu);
}

TEST(RoomWireMessages, RoomConfig) {
    RoomConfig c;
    c.unused0 = pattern<8>(1);
    c.value8 = 0xCAFEBABE;
    c.value12 = 0x0C0D;
    c.reserved14 = 0x0E0F;
    const Bytes b = roundTrip(c);
    // The first eight bytes are compared as raw bytes, so no integer layout is assumed for them.
    EXPECT_TRUE(bytesAt(b, 0, c.unused0));
    EXPECT_EQ(u32at(b, 8), 0xCAFEBABEu);
    EXPECT_EQ(u16at(b, 12), 0x0C0D);
    EXPECT_EQ(u16at(b, 14), 0x0E0F);
}

TEST(RoomWireMessages, TableStatus) {
    // Only the first field is 16 bits wide, so 0x0102 appears as 02 01 and the other two values
    // follow as single bytes.
    const TableStatus t{0x0102, 1, 0x64};
    const Bytes b = roundTrip(t);
    EXPECT_EQ(b, (Bytes{0x02, 0x01, 0x01, 0x64}));
}

TEST(RoomWireMessages, TableStatusList) {
    TableStatusList l;
    // An entry holds no table number: its index is the number. The body is two bytes for the
    // count, then two bytes per table, 2 + 3 * 2 = 8.
    l.tables = {{1, 0}, {0, 2}, {1, 3}};
    const Bytes b = encode(l);
    ASSERT_EQ(b, (Bytes{3, 0, 1, 0, 0, 2, 1, 3}));
    TableStatusList back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, l);
    // at() puts the index back as the table number, so entry {1, 3} at index 2 becomes {2, 1, 3}.
    EXPECT_EQ(back.at(2), (TableStatus{2, 1, 3}));
}

TEST(RoomWireMessages, SystemMessage) {
    SystemMessage m;
    m.type = SMT_CLOSE_ROOM | SMT_ALERT;
    m.text = "\xB7\xBF\xBC\xE4";  // GBK bytes
    const Bytes b = encode(m);
    // Unlike SitFailed, this text has no fixed width: the body is 4 bytes of header, the 4 text
    // bytes and one terminator.
    ASSERT_EQ(b.size(), 4u + 5u);
    // The type is a bit set, so both flags must show in one 16-bit value.
    EXPECT_EQ(u16at(b, 0), 0x1002);
    EXPECT_EQ(u16at(b, 2), 5);  // text + terminator
    EXPECT_EQ(b[4], 0xB7);
    EXPECT_EQ(b[8], 0);
    SystemMessage back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, m);

    // An empty text still sends its terminator, so the length field is 1 and the body has 5 bytes,
    // never 4.
    const Bytes empty = encode(SystemMessage{SMT_INFO, ""});
    EXPECT_EQ(empty, (Bytes{1, 0, 1, 0, 0}));
    // back still holds the earlier four-byte text, so this also shows that decoding replaces the
    // old contents.
    ASSERT_TRUE(decodeExact(empty, back));
    EXPECT_EQ(back, (SystemMessage{SMT_INFO, ""}));
}

TEST(RoomWireMessages, OnlineCountEntriesAndList) {
    const OnlineCountEntry e{106, 0x0203, 0x04050607};
    const Bytes eb = roundTrip(e);
    EXPECT_EQ(eb, (Bytes{106, 0, 3, 2, 7, 6, 5, 4}));

    OnlineCountList l;
    // The list repeats the first field in two entries and uses the largest 16-bit and 32-bit
    // values, as well as zero.
    l.entries = {{106, 1, 10}, {106, 2, 0xFFFFFFFF}, {7, 0xFFFF, 0}};
    const Bytes b = encode(l);
    // No count is sent: three entries of 8 bytes make 24, so the receiver gets the number of
    // entries from the body length. Entry i starts at 8 * i.
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(u16at(b, 8), 106);
    EXPECT_EQ(u16at(b, 10), 2);
    EXPECT_EQ(u32at(b, 12), 0xFFFFFFFFu);
    EXPECT_EQ(u16at(b, 18), 0xFFFF);
    OnlineCountList back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, l);
}

TEST(RoomWireMessages, GameStart) {
    GameStart g;
    g.startCard = 0x19;
    g.reserved1 = 0xA1;
    g.bankerUser = 2;
    g.unused4 = 0xA4A4;
    // Each die takes 16 bits on the wire, and a die of 0 must pass through unchanged.
    g.dice1 = 5;
    g.dice2 = 0;
    g.unused10 = 0xAAAA;
    // 0x10 | 0x40 | 0x0100 is 0x0150. The high bit makes the check fail if only one byte of the
    // mask were written.
    g.actionMask = WIK_GANG | WIK_HU | 0x0100;
    // All 14 slots are filled. They occupy bytes 14 to 27, so the last card, 0x35, is checked
    // again at byte 27.
    g.cardData = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x34, 0x35};
    g.ciCard = 0x29;
    g.reserved29 = {0xB1, 0xB2, 0xB3};
    // Setting the highest and the lowest bit beside the named flag (0x4000) shows that all four
    // bytes are carried, giving 0x80004001.
    g.extraFlags = EXTRA_AN_CI | 0x80000001;
    g.needGangCi = 0x28;
    g.reserved37 = {0xC1, 0xC2, 0xC3};
    const Bytes b = roundTrip(g);
    EXPECT_EQ(u8at(b, 0), 0x19);
    EXPECT_EQ(u8at(b, 1), 0xA1);
    EXPECT_EQ(u16at(b, 2), 2);
    EXPECT_EQ(u16at(b, 4), 0xA4A4);
    EXPECT_EQ(u16at(b, 6), 5);
    EXPECT_EQ(u16at(b, 8), 0);
    EXPECT_EQ(u16at(b, 10), 0xAAAA);
    EXPECT_EQ(u16at(b, 12), 0x0150);
    EXPECT_TRUE(bytesAt(b, 14, g.cardData));
    EXPECT_EQ(u8at(b, 27), 0x35);
    EXPECT_EQ(u8at(b, 28), 0x29);
    EXPECT_EQ(u8at(b, 29), 0xB1);
    EXPECT_EQ(u8at(b, 31), 0xB3);
    EXPECT_EQ(u32at(b, 32), 0x80004001u);
    EXPECT_EQ(u8at(b, 36), 0x28);
    EXPECT_EQ(u8at(b, 37), 0xC1);
    EXPECT_EQ(u8at(b, 39), 0xC3);
}

TEST(RoomWireMessages, OutCard) {
    const OutCard o{INVALID_CHAIR, 0x37, 0x99};
    const Bytes b = roundTrip(o);
    // The chair comes first and may be INVALID_CHAIR; the card and the reserved byte follow, four
    // bytes in all.
    EXPECT_EQ(b, (Bytes{0xFF, 0xFF, 0x37, 0x99}));
}

TEST(RoomWireMessages, SendCard) {
    SendCard s;
    s.cardData = 0x13;
    s.reserved1 = 0xE1;
    s.actionMask = 0x0050;
    s.currentUser = 3;
    s.unused6 = 0xE6;
    s.reserved7 = 0xE7;
    // The two flags are 0x1000 and 0x2000, so the word at offset 8 must read 0x3000.
    s.extraFlags = EXTRA_PI_CI | EXTRA_MING_CI;
    s.needGangCi = 0x21;
    s.reserved13 = {0xED, 0xEE, 0xEF};
    const Bytes b = roundTrip(s);
    EXPECT_EQ(u8at(b, 0), 0x13);
    EXPECT_EQ(u8at(b, 1), 0xE1);
    EXPECT_EQ(u16at(b, 2), 0x0050);
    EXPECT_EQ(u16at(b, 4), 3);
    EXPECT_EQ(u8at(b, 6), 0xE6);
    EXPECT_EQ(u8at(b, 7), 0xE7);
    // The same flag word sits at offset 32 in GameStart, so its position cannot be shared between
    // the messages.
    EXPECT_EQ(u32at(b, 8), 0x3000u);
    EXPECT_EQ(u8at(b, 12), 0x21);
    EXPECT_EQ(u8at(b, 13), 0xED);
    EXPECT_EQ(u8at(b, 15), 0xEF);
}

TEST(RoomWireMessages, OperateNotify) {
    OperateNotify n;
    n.unused0 = INVALID_CHAIR;
    // 0x08 | 0x40 gives the 0x48 expected at offset 2.
    n.actionMask = WIK_PENG | WIK_HU;
    n.actionCard = 0x24;
    n.reserved5 = {0xD5, 0xD6, 0xD7};
    n.extraFlags = EXTRA_PI_CI;
    n.unused12 = 0xDCDC;
    n.needGangCi = 0x16;
    n.reserved15 = 0xDF;
    const Bytes b = roundTrip(n);
    EXPECT_EQ(u16at(b, 0), 0xFFFF);
    EXPECT_EQ(u16at(b, 2), 0x48);
    EXPECT_EQ(u8at(b, 4), 0x24);
    EXPECT_EQ(u8at(b, 5), 0xD5);
    EXPECT_EQ(u8at(b, 7), 0xD7);
    EXPECT_EQ(u32at(b, 8), 0x1000u);
    EXPECT_EQ(u16at(b, 12), 0xDCDC);
    EXPECT_EQ(u8at(b, 14), 0x16);
    EXPECT_EQ(u8at(b, 15), 0xDF);
}

TEST(RoomWireMessages, OperateResult) {
    const OperateResult r{1, INVALID_CHAIR, WIK_GANG, 0x05, 0x77};
    const Bytes b = roundTrip(r);
    // The acting seat comes before the providing seat. Seat 1 and INVALID_CHAIR differ, so an
    // exchange of the two would be seen.
    EXPECT_EQ(b, (Bytes{1, 0, 0xFF, 0xFF, 0x10, 0, 0x05, 0x77}));
}

TEST(RoomWireMessages, GameEnd) {
    GameEnd e;
    e.provideUser = INVALID_CHAIR;
    e.provideCard = 0x29;
    e.reserved3 = 0x33;
    for (int s = 0; s < 4; ++s) {
        // Seat 2 gets real flags and the other seats 0, 0x100 and 0x300, so the four values
        // differ.
        e.chiHuKind[s] = s == 2 ? (CHK_AN_CI | CHK_ZI_MO) : 0x100u * s;
        e.chiHuRight[s] = 0x01000000u + s;
        // The scores are -10, -11, 30 and -13. They do not add up to zero, and the codec does not
        // ask for it.
        e.gameScore[s] = s == 2 ? 30 : -10 - s;
        e.mingGangScore[s] = -100 * (s + 1);
        e.anGangScore[s] = 200 * (s + 1);
        e.ciHuScore[s] = -7 * (s + 1);
        // The counts run from 10 to 13 while all 14 card slots are filled, so this also proves
        // that the count does not shorten the array.
        e.cardCount[s] = static_cast<uint8_t>(10 + s);
        e.cardData[s] = pattern<14>(static_cast<uint8_t>(0x10 * (s + 1)));
    }
    e.seatValue = 2;
    e.unused162 = 0xA2;
    e.ciCard = 0x29;
    const Bytes b = roundTrip(e);
    EXPECT_EQ(u16at(b, 0), 0xFFFF);
    EXPECT_EQ(u8at(b, 2), 0x29);
    EXPECT_EQ(u8at(b, 3), 0x33);
    // The message is stored value by value, not seat by seat: six blocks of four 32-bit words
    // start at 4, 20, 36, 52, 68 and 84. The counts follow at 100 and 14 cards per seat at 104,
    // ending at 104 + 56 = 160.
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(u32at(b, 4 + 4 * s), e.chiHuKind[s]);
        EXPECT_EQ(u32at(b, 20 + 4 * s), e.chiHuRight[s]);
        EXPECT_EQ(i32at(b, 36 + 4 * s), e.gameScore[s]);
        EXPECT_EQ(i32at(b, 52 + 4 * s), e.mingGangScore[s]);
        EXPECT_EQ(i32at(b, 68 + 4 * s), e.anGangScore[s]);
        EXPECT_EQ(i32at(b, 84 + 4 * s), e.ciHuScore[s]);
        EXPECT_EQ(u8at(b, 100 + s), e.cardCount[s]);
        EXPECT_TRUE(bytesAt(b, 104 + 14 * s, e.cardData[s]));
    }
    EXPECT_EQ(u16at(b, 160), 2);
    EXPECT_EQ(u8at(b, 162), 0xA2);
    EXPECT_EQ(u8at(b, 163), 0x29);
}

TEST(RoomWireMessages, UserChatIsTheRequestWithTheSeatInFront) {
    UserChat c;
    c.chairId = 3;
    c.voiceLanguage = VOICE_MANDARIN;
    c.phraseId = 0;
    // 300 characters do not fit the 255-byte field, so setText must keep 254 and leave room for
    // the terminator at byte 258.
    setText(c.text, std::string(300, 'y'));
    c.reserved259 = 0x59;
    const Bytes b = roundTrip(c);
    EXPECT_EQ(u16at(b, 0), 3);
    EXPECT_EQ(u8at(b, 2), 1);
    EXPECT_EQ(u8at(b, 3), 0);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 258), std::string(254, 'y'));
    EXPECT_EQ(u8at(b, 258), 0);
    // A distinct value right behind the text proves that the cut text did not run into the next
    // field.
    EXPECT_EQ(u8at(b, 259), 0x59);

    // The chat request's bytes, shifted by two, are the same fields.
    const Bytes req = encode(makeTextChat(VOICE_MANDARIN, std::string(300, 'y')));
    // The request has 257 bytes and covers bytes 2 to 258, so the reserved byte at 259 stays
    // outside the comparison.
    EXPECT_TRUE(std::equal(req.begin(), req.end(), b.begin() + 2));
}

TEST(RoomWireMessages, SingleBureauReadyAndOfflineInfo) {
    // The outer braces are for the struct, the inner ones for its array of one byte per seat.
    const SingleBureauReady r{{1, 0, 1, 2}};
    EXPECT_EQ(roundTrip(r), (Bytes{1, 0, 1, 2}));
    const OfflineInfo o{{0, 1, 0, 3}};
    EXPECT_EQ(roundTrip(o), (Bytes{0, 1, 0, 3}));
}

TEST(RoomWireMessages, TableUserInfo) {
    TableUserInfo t;
    t.roomNumber = 123456;
    t.ownerUserId = 0x0A0B0C0D;
    t.countdown = 300;
    t.handsPlayed = 0x0C0D;
    t.roomEnded = 1;
    t.reserved15 = 0xF5;
    t.rule = {8, 1, 0x0102, 3, 4, 5};
    // s * 100 + k is unique because k stays below 7. Seat 3 also has its upper half set, so its
    // first counter is 0xFFFF012C and a 16-bit counter would fail.
    for (size_t s = 0; s < 4; ++s)
        for (size_t k = 0; k < 7; ++k)
            t.counters[s][k] = static_cast<uint32_t>(s * 100 + k) | (s == 3 ? 0xFFFF0000u : 0);
    const Bytes b = roundTrip(t);
    EXPECT_EQ(u32at(b, 0), 123456u);
    EXPECT_EQ(u32at(b, 4), 0x0A0B0C0Du);
    EXPECT_EQ(u32at(b, 8), 300u);
    EXPECT_EQ(u16at(b, 12), 0x0C0D);
    EXPECT_EQ(u8at(b, 14), 1);
    EXPECT_EQ(u8at(b, 15), 0xF5);
    // Six 16-bit rule values fill bytes 16 to 27, which puts the counters at 28, with 28 bytes for
    // each seat.
    EXPECT_EQ(u16at(b, 16), 8);  // same order as the create-room body
    EXPECT_EQ(u16at(b, 18), 1);
    EXPECT_EQ(u16at(b, 20), 0x0102);
    EXPECT_EQ(u16at(b, 22), 3);
    EXPECT_EQ(u16at(b, 24), 4);
    EXPECT_EQ(u16at(b, 26), 5);
    for (size_t s = 0; s < 4; ++s)
        for (size_t k = 0; k < 7; ++k) EXPECT_EQ(u32at(b, 28 + 28 * s + 4 * k), t.counters[s][k]);
    // bytes 16..27 are the create-room body
    CreateRoomRequest cr{t.rule};
    // Both messages must keep the same rule layout; a change to only one of them breaks this
    // comparison.
    const Bytes crb = encode(cr);
    EXPECT_TRUE(std::equal(crb.begin(), crb.end(), b.begin() + 16));
}

TEST(RoomWireMessages, GameEndInfoOffsets) {
    GameEndInfo g;
    g.roomNumber = 987654;
    g.unused4 = 0x44444444;
    g.handsPlayed = 7;
    g.unused10 = 0x1010;
    for (size_t s = 0; s < 4; ++s) {
        g.userId[s] = 0x10000000u + static_cast<uint32_t>(s);
        g.gameId[s] = 0x20000000u + static_cast<uint32_t>(s);
        // Seats take consecutive ranges of seven values, so no counter repeats: seat 1 starts at
        // 0x307.
        for (size_t k = 0; k < 7; ++k) g.counters[s][k] = static_cast<uint32_t>(0x300 + s * 7 + k);
        g.nickname[s] = pattern<32>(static_cast<uint8_t>(0x80 + 32 * s));
    }
    // This must come after the loop, which would overwrite it. The counter is unsigned, so -45 is
    // stored as 0xFFFFFFD3 and read back as signed at 44 + 28 + 4 = 76.
    g.counters[1][1] = static_cast<uint32_t>(-45);  // a negative total score, as the server writes it
    // Replaces seat 2's fill pattern with a short name; its zero is expected right after the four
    // bytes, at 156 + 64 + 4.
    setText(g.nickname[2], "\xD5\xC5\xC8\xFD");
    const Bytes b = roundTrip(g);
    EXPECT_EQ(u32at(b, 0), 987654u);
    EXPECT_EQ(u32at(b, 4), 0x44444444u);
    EXPECT_EQ(u16at(b, 8), 7);
    EXPECT_EQ(u16at(b, 10), 0x1010);
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(u32at(b, 12 + 4 * s), g.userId[s]);
        EXPECT_EQ(u32at(b, 28 + 4 * s), g.gameId[s]);
        for (size_t k = 0; k < 7; ++k) EXPECT_EQ(u32at(b, 44 + 28 * s + 4 * k), g.counters[s][k]);
        // The names come last, 32 bytes per seat from 156, so the body ends at 156 + 128 = 284.
        EXPECT_TRUE(bytesAt(b, 156 + 32 * s, g.nickname[s]));
    }
    EXPECT_EQ(i32at(b, 44 + 28 + 4), -45);
    EXPECT_EQ(u8at(b, 156 + 64), 0xD5);
    EXPECT_EQ(u8at(b, 156 + 64 + 4), 0);
    EXPECT_EQ(u8at(b, 283), 0xFF);  // last byte of seat 3's nickname (0xE0 + 31)
}

TEST(RoomWireMessages, DismissGameInfo) {
    DismissGameInfo d;
    d.voteState = {VOTE_ASKED, VOTE_AGREED, VOTE_WAITING, VOTE_OFFLINE};
    d.secondsLeft = 120;
    d.kind = DISMISS_KIND_REQUEST;
    d.reserved14 = 0xABCD;
    const Bytes b = roundTrip(d);
    // Votes are 16 bits per seat in seat order, 120 takes four bytes, and the kind and the
    // reserved word take two each: 8 + 4 + 2 + 2 = 16.
    EXPECT_EQ(b, (Bytes{1, 0, 2, 0, 4, 0, 5, 0, 120, 0, 0, 0, 1, 0, 0xCD, 0xAB}));
}

TEST(RoomWireMessages, VoiceChat) {
    VoiceChat v;
    v.chairId = INVALID_CHAIR;
    setText(v.text, "http://voice.example/a.amr");
    const Bytes b = roundTrip(v);
    EXPECT_EQ(u16at(b, 0), 0xFFFF);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 28), "http://voice.example/a.amr");
    // The 26-character address ends at byte 27, so the remaining 74 of its 100 bytes must be zero.
    EXPECT_TRUE(zerosAt(b, 28, 74));
    // the request's 100 bytes follow the seat
    const Bytes req = encode(makeVoiceChat("http://voice.example/a.amr"));
    EXPECT_TRUE(std::equal(req.begin(), req.end(), b.begin() + 2));
}

TEST(RoomWireMessages, SceneConfig) {
    const SceneConfig c{GAME_STATUS_PLAY, 3};
    // Both fields are single bytes, so the record is two bytes long.
    EXPECT_EQ(roundTrip(c), (Bytes{102, 3}));
}

TEST(RoomWireMessages, StatusFree) {
    StatusFree f;
    f.baseValue = 0x01020304;
    f.value4 = 0x0506;
    f.value6 = 0x0708;
    f.value8 = 0x09;
    f.reserved9 = {0x0A, 0x0B, 0x0C};
    // Every byte of the twelve is different, so a wrong width or byte order in any field changes
    // the result.
    EXPECT_EQ(roundTrip(f), (Bytes{4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12}));
}

TEST(RoomWireMessages, StatusPlayOffsets) {
    StatusPlay p;
    p.baseValue = 0xB0B1B2B3;
    p.bankerUser = 1;
    p.currentUser = 2;
    p.actionCard = 0x17;
    p.reserved9 = 0x99;
    p.actionMask = 0x0058;
    p.leftCardCount = 41;
    p.reserved13 = 0x13;
    p.unused14 = 0x1414;
    p.unused16 = 0x1616;
    p.outCardUser = INVALID_CHAIR;
    p.outCardData = 0x33;
    for (int s = 0; s < 4; ++s) {
        // Every discard slot is filled although the counts are only 20 to 23 of 55, so the arrays
        // must be sent whole whatever the count says.
        p.discardCount[s] = static_cast<uint8_t>(20 + s);
        p.discardCard[s] = pattern<55>(static_cast<uint8_t>(s * 60 + 1));
        p.cardCount[s] = static_cast<uint8_t>(13 - s);
        p.cardData[s] = pattern<14>(static_cast<uint8_t>(0xF0 - s * 20));
        // Seat 0 has a count of 0 and still gets four weaves, which must be encoded as well.
        p.weaveCount[s] = static_cast<uint8_t>(s);
        for (int w = 0; w < 4; ++w) p.weaveItems[s][w] = makeWeave(s, w);
    }
    p.sendCardData = 0x26;
    p.ciCard = 0x29;
    p.reserved439 = pattern<9>(0xC0);
    p.extraFlags = EXTRA_MING_CI | 0x00010000;
    p.needGangCi = 0x14;
    p.reserved453 = {0xD1, 0xD2, 0xD3};
    const Bytes b = roundTrip(p);
    // A wrong size stops the test here, because the checks below index up to byte 455.
    ASSERT_EQ(b.size(), 456u);
    EXPECT_EQ(u32at(b, 0), 0xB0B1B2B3u);
    EXPECT_EQ(u16at(b, 4), 1);
    EXPECT_EQ(u16at(b, 6), 2);
    EXPECT_EQ(u8at(b, 8), 0x17);
    EXPECT_EQ(u8at(b, 9), 0x99);
    EXPECT_EQ(u16at(b, 10), 0x0058);
    EXPECT_EQ(u8at(b, 12), 41);
    EXPECT_EQ(u8at(b, 13), 0x13);
    EXPECT_EQ(u16at(b, 14), 0x1414);
    EXPECT_EQ(u16at(b, 16), 0x1616);
    EXPECT_EQ(u16at(b, 18), 0xFFFF);
    EXPECT_EQ(u8at(b, 20), 0x33);
    // Each array is stored for all four seats before the next one begins: counts at 21, discards
    // at 25 (4 * 55 bytes), hand counts at 245, hands at 249 and weave counts at 306.
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(u8at(b, 21 + s), p.discardCount[s]);
        EXPECT_TRUE(bytesAt(b, 25 + 55 * s, p.discardCard[s]));
        EXPECT_EQ(u8at(b, 245 + s), p.cardCount[s]);
        EXPECT_TRUE(bytesAt(b, 249 + 14 * s, p.cardData[s]));
        EXPECT_EQ(u8at(b, 306 + s), p.weaveCount[s]);
        // Seat 3, slot 3 starts at 310 + 96 + 24 = 430 and ends at 437, just before the ci tile.
        for (size_t w = 0; w < 4; ++w) expectWeaveAt(b, 310 + 32 * s + 8 * w, p.weaveItems[s][w]);
    }
    EXPECT_EQ(u8at(b, 305), 0x26);
    EXPECT_EQ(u8at(b, 438), 0x29);  // ci tile
    EXPECT_TRUE(bytesAt(b, 439, p.reserved439));
    // 0x2000 | 0x00010000; the second bit lies above the low 16 bits and so tests the full width.
    EXPECT_EQ(u32at(b, 448), 0x00012000u);  // extra flags
    EXPECT_EQ(u8at(b, 452), 0x14);          // gang-ci
    EXPECT_EQ(u8at(b, 453), 0xD1);
    EXPECT_EQ(u8at(b, 455), 0xD3);
}

TEST(RoomWireMessages, StatusEndOffsets) {
    StatusEnd e;
    e.unused0 = 0x0001;
    e.unused2 = 0x0203;
    e.baseValue = 0xFFFFFFFE;
    e.ciCard = 0x31;
    for (int s = 0; s < 4; ++s) {
        e.discardCount[s] = static_cast<uint8_t>(30 + s);
        e.discardCard[s] = pattern<55>(static_cast<uint8_t>(s * 55 + 3));
        // The counts run down from 4 to 1, the reverse of the index, while every weave slot is
        // filled.
        e.weaveCount[s] = static_cast<uint8_t>(4 - s);
        for (int w = 0; w < 4; ++w) e.weaveItems[s][w] = makeWeave(s, w);
    }
    e.reserved237 = 0xED;
    e.leftCardCount = 9;
    e.reserved367 = 0x67;
    const Bytes b = roundTrip(e);
    ASSERT_EQ(b.size(), 368u);
    EXPECT_EQ(u16at(b, 0), 0x0001);
    EXPECT_EQ(u16at(b, 2), 0x0203);
    EXPECT_EQ(u32at(b, 4), 0xFFFFFFFEu);
    EXPECT_EQ(u8at(b, 8), 0x31);
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(u8at(b, 9 + s), e.discardCount[s]);
        EXPECT_TRUE(bytesAt(b, 13 + 55 * s, e.discardCard[s]));
        EXPECT_EQ(u8at(b, 233 + s), e.weaveCount[s]);
        // The reserved byte at 237 lies between the weave counts and the weaves, so these start at
        // 238 and end at 366.
        for (size_t w = 0; w < 4; ++w) expectWeaveAt(b, 238 + 32 * s + 8 * w, e.weaveItems[s][w]);
    }
    EXPECT_EQ(u8at(b, 237), 0xED);
    EXPECT_EQ(u8at(b, 366), 9);
    EXPECT_EQ(u8at(b, 367), 0x67);
}

TEST(RoomWireMessages, DecodeReadsTheLittleEndianBytesItWasGiven) {
    // Independent of the encoder: a hand-written operate result.
    const Bytes b{0x03, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0x29, 0x00};
    OperateResult r;
    ASSERT_TRUE(decodeExact(b, r));
    EXPECT_EQ(r.operateUser, 3);
    EXPECT_EQ(r.provideUser, INVALID_CHAIR);
    // The code arrives as 40 00, low byte first; read the other way round it would be 0x4000 and
    // not WIK_HU.
    EXPECT_EQ(r.operateCode, WIK_HU);
    EXPECT_EQ(r.operateCard, 0x29);

    const Bytes s{0x9C, 0xFF, 0xFF, 0xFF};  // -100
    UserScoreRecord rec;
    // A body shorter than the record must be refused, even though the first field is complete.
    EXPECT_FALSE(decodeExact(s, rec));  // 4 of 44 bytes
    Bytes full(44, 0);
    full[0] = 0x9C;
    // With the low byte 0x9C this makes 0xFFFFFF9C, which is -100 as a signed 32-bit value.
    full[1] = full[2] = full[3] = 0xFF;
    ASSERT_TRUE(decodeExact(full, rec));
    EXPECT_EQ(rec.score, -100);
}
