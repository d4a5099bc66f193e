// The replay record from the web client's decoded answer.

#include <gtest/gtest.h>

#include "replay/BQT_ReplayInfo.h"

namespace {

// Builds a complete answer in which the numbers of the players and the round are texts. Player k
// has id 2000 + k, score k - 2 and chair k, and player 2 is the current one. "CiDi" and "ZiMo" are
// malformed on purpose, to show how such numbers are read.
eng::ValueMap answer() {
    eng::ValueMap a{{"Retcode", 1}, {"Messagee", ""}};
    for (int k = 0; k < 4; ++k)
        a["userList_" + std::to_string(k)] = eng::ValueMap{{"UserID", std::to_string(2000 + k)},
                                                           {"UserName", "玩家" + std::to_string(k)},
                                                           {"WinScore", std::to_string(k - 2)},
                                                           {"ChairID", std::to_string(k)},
                                                           {"isCurrent", k == 2 ? "1" : "0"}};
    a["dataList"] =
        eng::ValueMap{{"GameNum", "G-7"},    {"RoomNum", "654321"}, {"PlayNum", "3"},  {"HandCard", "hands"},
                      {"OutCard", "orders"}, {"ChiHu", "1"},        {"PlayType", "0"}, {"GangDi", "2"},
                      {"CiDi", "abc"},       {"ZiMo", "4x"},        {"CiCard", "37"}};
    return a;
}

TEST(ReplayInfo, EveryFieldFromTheAnswer) {
    const auto info = BQT_ReplayInfo::fromAnswer(answer());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->players[2].userId, 2002);
    EXPECT_EQ(info->players[2].nickname, "玩家2");
    // Player 0 scores 0 - 2, so this also covers a text with a minus sign.
    EXPECT_EQ(info->players[0].winScore, -2);
    EXPECT_TRUE(info->players[2].isCurrent);
    EXPECT_FALSE(info->players[1].isCurrent);
    EXPECT_EQ(info->gameNumber, "G-7");
    EXPECT_EQ(info->roomNumber, 654321);
    EXPECT_EQ(info->roundNumber, 3);
    EXPECT_EQ(info->handText, "hands");
    EXPECT_EQ(info->playRecord, "orders");
    EXPECT_EQ(info->winValue, 1);
    EXPECT_EQ(info->playType, 0);
    EXPECT_EQ(info->gangBase, 2);
    EXPECT_EQ(info->ciBase, 0);    // not a number
    EXPECT_EQ(info->selfDraw, 4);  // the leading number
    EXPECT_EQ(info->ciCard, 37);   // decimal text, as the service sends the tile value
}

// The round data is required: four complete players without "dataList" still give no record, and
// neither does an empty answer.
TEST(ReplayInfo, NoRoundNoRecord) {
    eng::ValueMap a = answer();
    a.erase("dataList");
    EXPECT_FALSE(BQT_ReplayInfo::fromAnswer(a));
    EXPECT_FALSE(BQT_ReplayInfo::fromAnswer({}));
}

// Twenty nines exceed even 64 bits. The number becomes 0 and is not clamped to the largest value,
// while the rest of the record is still built.
TEST(ReplayInfo, OutOfRangeNumbersReadAsZero) {
    eng::ValueMap a = answer();
    // asValueMap gives access to the nested map itself, so the change lands in the answer that is
    // parsed below.
    a["dataList"].asValueMap()["RoomNum"] = "99999999999999999999";
    EXPECT_EQ(BQT_ReplayInfo::fromAnswer(a)->roomNumber, 0);
}

}  // namespace
