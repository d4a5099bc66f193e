// The GBK helper: round trips, fields cut on character boundaries, bytes GBK cannot hold.

#include <gtest/gtest.h>

#include <array>

#include "server/room/GbkText.h"
#include "tests/room_wire/GbkCases.h"

namespace server::room {
namespace {

TEST(ServerRoomGbkText, ChineseRoundTripsAndTakesTwoBytesACharacter) {
    const std::string utf8 = "房间已经解散 ok";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(gbk.size(), 6u * 2 + 3);
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_EQ(static_cast<unsigned char>(utf8ToGbk("房")[0]), 0xB7);  // GB2312 row of 房: B7BF
}

// The server's helper follows the shared table of cases.
class ServerGbk : public ::testing::TestWithParam<gbkcases::Case> {};

TEST_P(ServerGbk, FollowsTheSharedCases) {
    const gbkcases::Case& c = GetParam();
    EXPECT_EQ(c.toUtf8 ? gbkToUtf8(c.in) : utf8ToGbk(c.in), c.out);
}

INSTANTIATE_TEST_SUITE_P(Table, ServerGbk, ::testing::ValuesIn(gbkcases::all()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerRoomGbkText, FieldsAreCutOnACharacterBoundaryAndTerminated) {
    std::array<std::uint8_t, 8> field;
    field.fill(0xEE);
    setGbkField(field.data(), field.size(), "东南西北中");  // 10 bytes of GBK, room for 7
    EXPECT_EQ(gbkToUtf8(std::string(reinterpret_cast<const char*>(field.data()))), "东南西");
    EXPECT_EQ(field[6], 0);
    EXPECT_EQ(field[7], 0);
    EXPECT_EQ(cutGbk(utf8ToGbk("a东"), 2), "a");
    EXPECT_EQ(cutGbk(utf8ToGbk("a东"), 3), utf8ToGbk("a东"));
}

}  // namespace
}  // namespace server::room
