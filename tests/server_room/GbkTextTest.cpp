// The GBK helper: round trips, fields cut on character boundaries, bytes GBK cannot hold.

#include <gtest/gtest.h>

#include <array>

#include "server/room/GbkText.h"

namespace server::room {
namespace {

TEST(ServerRoomGbkText, ChineseRoundTripsAndTakesTwoBytesACharacter) {
    const std::string utf8 = "房间已经解散 ok";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(gbk.size(), 6u * 2 + 3);
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_EQ(static_cast<unsigned char>(utf8ToGbk("房")[0]), 0xB7);  // GB2312 row of 房: B7BF
}

TEST(ServerRoomGbkText, WhatGbkCannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");  // an emoji
    EXPECT_EQ(utf8ToGbk("a\xFF"
                        "b"),
              "a?b");  // not UTF-8 at all
    EXPECT_EQ(gbkToUtf8("a\xFF"
                        "b"),
              "a?b");  // no GBK lead byte
}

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
