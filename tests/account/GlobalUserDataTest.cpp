/*
 * Checks how GlobalUserData is filled from raw user heads, from the wire struct and by copying.
 * The put helpers write little-endian fields at fixed offsets of a byte image, a createFrom call
 * decodes it, and the getters are compared with what was written. A standard head takes 96 bytes
 * and a private one 104, and one byte less gives a null pointer. Owned holds each object and
 * releases its reference when the test ends.
 */
#include <cstring>
#include <vector>

#include "AccountFixture.h"
#include "account/GlobalUserData.h"

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Eleven 32-bit words hold -1 to -11, each value different, so a score field read from the wrong
// word shows up: score is word 0 (-1), gold word 1 (-2), experience word 10 (-11).
void putScore(std::vector<uint8_t>& b, size_t at) {
    for (int w = 0; w < 11; ++w) put32(b, at + 4 * w, static_cast<uint32_t>(-(w + 1)));
}

// Sixteen Chinese characters: exactly 32 GBK bytes, no room for a terminator.
const std::string kLongName = "一二三四五六七八九十百千万亿兆京";

// The objects are reference counted, so the deleter gives up one reference instead of calling
// delete.
struct Release {
    void operator()(GlobalUserData* p) const { p->release(); }
};
using Owned = std::unique_ptr<GlobalUserData, Release>;

}  // namespace

TEST_F(AccountTest, StandardHeadWithAFullNicknameStillGivesATerminatedAccount) {
    const std::string gbk = CodeConverter::UTF8ToGBK(kLongName);
    ASSERT_EQ(gbk.size(), 32u);
    // The filler is nonzero so that stray padding shows: a face id read from bytes 0 to 3 instead
    // of 0 and 1 would not be 7.
    std::vector<uint8_t> b(96, 0xEE);
    put16(b, 0, 7);
    put32(b, 4, 123456);
    put32(b, 8, 654321);
    // The name fills bytes 12 to 43 and the gender follows at 44 with the value 2, so no zero byte
    // ends it; the decoder has to stop by length.
    std::memcpy(&b[12], gbk.data(), 32);
    b[44] = 2;
    b[45] = 3;
    put16(b, 46, 11);
    put16(b, 48, 1);
    put16(b, 50, 5);
    putScore(b, 52);

    Owned u(GlobalUserData::createFromStandardHead(b.data(), b.size()));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->getAccount(), kLongName);
    EXPECT_EQ(u->getAvatarIndex(), 7);
    EXPECT_EQ(u->getUserId(), 123456u);
    EXPECT_EQ(u->getGameId(), 654321u);
    EXPECT_EQ(u->getGender(), 2);
    EXPECT_EQ(u->getMemberLevel(), 3);
    EXPECT_EQ(u->getTableId(), 11);
    EXPECT_EQ(u->getChairId(), 1);
    EXPECT_EQ(u->getStatus(), 5);
    EXPECT_EQ(u->getScore().score, -1);
    EXPECT_EQ(u->getScore().experience, -11);
    EXPECT_EQ(u->getAddressText(), "0.0.0.0");
}

TEST_F(AccountTest, PrivateHeadReadsTheAddressAndTheShiftedSeat) {
    std::vector<uint8_t> b(104, 0);
    put16(b, 0, 0xFFFF);
    put32(b, 4, 0x80000001u);
    const std::string gbk = CodeConverter::UTF8ToGBK("赵六");
    std::memcpy(&b[12], gbk.data(), gbk.size());
    // The address takes bytes 48 to 51 in the order it is printed. It pushes table, chair and
    // status from 46, 48 and 50 in the standard head to 52, 54 and 56, and the score from 52 to
    // 60, which ends at 60 + 44 = 104.
    b[48] = 192;
    b[49] = 168;
    b[50] = 1;
    b[51] = 20;
    put16(b, 52, 3);
    put16(b, 54, 2);
    put16(b, 56, 4);
    putScore(b, 60);

    Owned u(GlobalUserData::createFromPrivateHead(b.data(), b.size()));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->getAvatarIndex(), 0xFFFF) << "the face id widens without a sign";
    EXPECT_EQ(u->getUserId(), 0x80000001u);
    EXPECT_EQ(u->getAccount(), "赵六");
    EXPECT_EQ(u->getAddressText(), "192.168.1.20");
    EXPECT_EQ(u->getTableId(), 3);
    EXPECT_EQ(u->getChairId(), 2);
    EXPECT_EQ(u->getStatus(), 4);
    EXPECT_EQ(u->getScore().gold, -2);
}

TEST_F(AccountTest, ShortHeadsAreRefused) {
    std::vector<uint8_t> b(103, 0);
    EXPECT_EQ(GlobalUserData::createFromPrivateHead(b.data(), b.size()), nullptr);
    EXPECT_EQ(GlobalUserData::createFromStandardHead(b.data(), 95), nullptr);
    // The length is sufficient here, so the null pointer itself has to be refused.
    EXPECT_EQ(GlobalUserData::createFromStandardHead(nullptr, 96), nullptr);
}

TEST_F(AccountTest, CopyAndStatusUpdateAndDescription) {
    room::wire::StandardUserHead h;
    h.faceId = 4;
    h.userId = 99;
    const std::string gbk = CodeConverter::UTF8ToGBK("钱七");
    std::memcpy(h.account.data(), gbk.data(), gbk.size());
    h.tableId = 1;
    h.chairId = 2;
    h.userStatus = 3;
    Owned a(GlobalUserData::createWithNoAutoRelease(h));
    Owned b(new GlobalUserData(*a));
    // The copy starts a count of its own at 1, so each Owned releases exactly its own object.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(b->getAccount(), "钱七");
    EXPECT_EQ(b->getUserId(), 99u);

    Owned fresh(GlobalUserData::createWithNoAutoRelease());
    EXPECT_EQ(fresh->getAccount(), "");
    fresh->updateStatus(*a);
    EXPECT_EQ(fresh->getChairId(), 2);
    EXPECT_EQ(fresh->getUserId(), 0u) << "only the seat and status move";
    EXPECT_EQ(a->description(),
              "account = 钱七, user_id = 99, avatar_index = 4, table_id = 1, chair_id = 2, status = 3");
}
