// The record operations answer from what the room server stored: the match list with the player
// first, a match's rounds, replays by numbers and by playback code, and the playback code.

#include <gtest/gtest.h>

#include "server/web/Texts.h"
#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

using WebRecords = WebFixture;

// The index is the chair: kAlice sits on chair 0 and kAlice + 3 on chair 3. kAlice + 4 and kAlice
// + 5 are outside the match and serve as strangers below.
const std::array<std::uint32_t, 4> kTable = {kAlice, kAlice + 1, kAlice + 2, kAlice + 3};

TEST_F(WebRecords, TheMatchListShowsThePlayerFirstAndNewestFirst) {
    // Each inner list is one round, with the scores in the order of the chairs.
    const std::string older = storeMatch(kTable, {{6, -2, -2, -2}, {-3, 9, -3, -3}});
    // An hour between the matches gives them different times, which the order of the list needs.
    advance(3600);
    const std::string newer = storeMatch(kTable, {{1, 1, -1, -1}}, "dissolved by vote");
    auto d = callAs(kAlice + 2, "GetRecordVRRoomGameList");
    ASSERT_EQ(intOf(d, "Retcode"), 1);
    const auto& list = d["list"];
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 2u);
    // Stored last, listed first.
    EXPECT_EQ(textOf(list[0], "GameNum"), newer);
    const auto& m = list[1];
    EXPECT_EQ(textOf(m, "GameNum"), older);
    // Chair 2 asks: slots 1..4 are chairs 2, 3, 0, 1.
    EXPECT_EQ(intOf(m, "UserID_1"), static_cast<int>(kAlice + 2));
    // The slot of a chair is (chair - asker + 4) % 4 + 1. With the asker on chair 2, chair 0 goes
    // to slot (0 - 2 + 4) % 4 + 1 = 3.
    EXPECT_EQ(intOf(m, "UserID_2"), static_cast<int>(kAlice + 3));
    EXPECT_EQ(intOf(m, "UserID_3"), static_cast<int>(kAlice));
    EXPECT_EQ(intOf(m, "UserID_4"), static_cast<int>(kAlice + 1));
    EXPECT_EQ(textOf(m, "UserName_3"), nicknameOf(kAlice));
    // The scores are sums over the match's rounds, moved to the slots like the names: chair 2 has
    // -2 - 3 = -5, chair 0 has 6 - 3 = 3 and chair 1 has -2 + 9 = 7.
    EXPECT_EQ(intOf(m, "UserScore_1"), -5);
    EXPECT_EQ(intOf(m, "UserScore_3"), 3);
    EXPECT_EQ(intOf(m, "UserScore_4"), 7);
    EXPECT_EQ(intOf(m, "PlayCount"), 2);
    EXPECT_EQ(intOf(m, "RoomNum"), static_cast<int>(roomNumberOf(older)));
    EXPECT_EQ(textOf(m, "Time1").size(), 10u);  // 2025-06-15
    EXPECT_EQ(textOf(m, "Time2").size(), 5u);   // 14:30

    // Somebody who played none of them has an empty list.
    auto none = callAs(kAlice + 5, "GetRecordVRRoomGameList");
    // No matches is a success with an empty list, not an error; only the wrong password below
    // gives Retcode 0.
    EXPECT_EQ(intOf(none, "Retcode"), 1);
    EXPECT_EQ(none["list"].Size(), 0u);
    auto wrong =
        client().call("GetRecordVRRoomGameList", {{"UserID", std::to_string(kAlice)}, {"PWD", "nope"}});
    EXPECT_EQ(intOf(wrong, "Retcode"), 0);
    EXPECT_EQ(textOf(wrong, "Messagee"), text::kBadCredentials);
}

TEST_F(WebRecords, TheRoundListHasEveryRoundAndShowsACutRoundAsDissolved) {
    // The final true makes the last round a cut one. It is stored with scores like the first, so
    // the answer has to tell the two apart.
    const std::string game =
        storeMatch(kTable, {{6, -2, -2, -2}, {-3, 9, -3, -3}}, "dissolved by vote", true);
    const std::string room = std::to_string(roomNumberOf(game));
    auto d = callAs(kAlice + 1, "GetRecordVRRoomGameInfo", {{"GameNum", game}, {"RoomNum", room}});
    ASSERT_EQ(intOf(d, "Retcode"), 1) << textOf(d, "Messagee");
    // Here list is an object with two arrays, not an array as in the match list.
    const auto& users = d["list"]["userList"];
    ASSERT_EQ(users.Size(), 1u);
    EXPECT_EQ(intOf(users[0], "UserID_1"), static_cast<int>(kAlice + 1));
    // The slots turn with the asker here as well: seen from chair 1, chair 0 is (0 - 1 + 4) % 4 +
    // 1 = 4.
    EXPECT_EQ(textOf(users[0], "UserName_4"), nicknameOf(kAlice));
    const auto& rounds = d["list"]["infoList"];
    ASSERT_EQ(rounds.Size(), 2u);
    EXPECT_EQ(intOf(rounds[0], "PlayNum"), 1);
    EXPECT_EQ(intOf(rounds[0], "UserID_1"), static_cast<int>(kAlice + 1));
    // The scores of this round alone, not the sums of the match: -2 for the asker's chair 1 and 6
    // for chair 0 in slot 4.
    EXPECT_EQ(intOf(rounds[0], "UserScore_1"), -2);
    EXPECT_EQ(intOf(rounds[0], "UserScore_4"), 6);
    EXPECT_EQ(intOf(rounds[1], "PlayNum"), 2);
    // The cut round keeps its place and its number in the list; a first user id of 0 is the sign
    // by which it is recognised.
    EXPECT_EQ(intOf(rounds[1], "UserID_1"), 0);  // the client shows 房间解散
}

TEST_F(WebRecords, OnlyThePlayersReadAMatchByItsNumbers) {
    const std::string game = storeMatch(kTable, {{6, -2, -2, -2}});
    const std::string room = std::to_string(roomNumberOf(game));
    struct Case {
        const char* name;
        std::uint32_t user;
        std::string game, room;
        const char* message;
    };
    // A stranger gets the same message as somebody asking for a match that does not exist, so the
    // answer does not reveal that the match is there. Without a message in the table, the input is
    // malformed and only the refusal is checked.
    const Case cases[] = {
        {"a stranger", kAlice + 4, game, room, text::kNoSuchMatch},
        {"the wrong room", kAlice, game, "123", text::kNoSuchMatch},
        {"no such match", kAlice, "999999-1", room, text::kNoSuchMatch},
        {"a game number shaped like SQL", kAlice, "1' OR '1'='1", room, nullptr},
        {"a room that is no number", kAlice, game, "12a", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* method :
             {"GetRecordVRRoomGameInfo", "GetRecordVRRoomOutDate", "GetRecordVRRoomOutDateShareInfo"}) {
            std::vector<Param> more = {{"GameNum", k.game}, {"RoomNum", k.room}};
            // GetRecordVRRoomGameInfo has no PlayNum, and a parameter that an operation does not
            // know is answered with a fault instead of a result.
            if (std::string(method) != "GetRecordVRRoomGameInfo") more.emplace_back("PlayNum", "1");
            auto d = callAs(k.user, method, more);
            EXPECT_EQ(intOf(d, "Retcode"), 0) << method;
            if (k.message) {
                EXPECT_EQ(textOf(d, "Messagee"), k.message) << method;
            }
            // The first two operations would answer in list, the third in Content; a refusal must
            // carry neither.
            EXPECT_FALSE(d.HasMember("list"));
            EXPECT_FALSE(d.HasMember("Content"));
        }
    }
}

TEST_F(WebRecords, AReplayCarriesTheRoundsTextsAndTheRoomsRule) {
    const std::string game = storeMatch(kTable, {{6, -2, -2, -2}, {-3, 9, -3, -3}});
    const std::string room = std::to_string(roomNumberOf(game));
    auto d = callAs(kAlice + 3, "GetRecordVRRoomOutDate",
                    {{"GameNum", game}, {"RoomNum", room}, {"PlayNum", "2"}});
    ASSERT_EQ(intOf(d, "Retcode"), 1) << textOf(d, "Messagee");
    const auto& users = d["list"]["userList"];
    ASSERT_EQ(users.Size(), 4u);
    // Unlike in the lists, the players stand in chair order whoever asks. The asker, here on chair
    // 3, is marked by isCurrent instead.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(intOf(users[c], "ChairID"), c);
        EXPECT_EQ(intOf(users[c], "UserID"), static_cast<int>(kTable[static_cast<size_t>(c)]));
        EXPECT_EQ(textOf(users[c], "UserName"), nicknameOf(kTable[static_cast<size_t>(c)]));
        EXPECT_EQ(intOf(users[c], "isCurrent"), c == 3 ? 1 : 0);
    }
    // The score of round 2 alone; over both rounds chair 1 has 7.
    EXPECT_EQ(intOf(users[1], "WinScore"), 9);
    const auto& data = d["list"]["dataList"];
    ASSERT_EQ(data.Size(), 1u);
    EXPECT_EQ(textOf(data[0], "GameNum"), game);
    EXPECT_EQ(intOf(data[0], "RoomNum"), std::stoi(room));
    EXPECT_EQ(intOf(data[0], "PlayNum"), 2);
    EXPECT_EQ(textOf(data[0], "OutCard"), "0,S21,0,O21,1,S22,1,H22,");
    // 164 characters in all, 41 for each of the four hands.
    EXPECT_EQ(textOf(data[0], "HandCard").size(), 4u * 41u);
    EXPECT_EQ(intOf(data[0], "ChiHu"), 1);     // hard ci
    EXPECT_EQ(intOf(data[0], "PlayType"), 0);  // without honour tiles
    EXPECT_EQ(intOf(data[0], "GangDi"), 2);
    EXPECT_EQ(intOf(data[0], "CiDi"), 3);
    EXPECT_EQ(intOf(data[0], "ZiMo"), 5);
    // The tile is written in hexadecimal here but travels as a plain integer, 37.
    EXPECT_EQ(intOf(data[0], "CiCard"), 0x25);

    // 3 is a valid round number, but the match has only two rounds, so the message speaks of the
    // round. The values in the loop below are refused whatever the match.
    auto missing =
        callAs(kAlice, "GetRecordVRRoomOutDate", {{"GameNum", game}, {"RoomNum", room}, {"PlayNum", "3"}});
    EXPECT_EQ(textOf(missing, "Messagee"), text::kNoSuchRound);
    for (const char* bad : {"0", "-1", "1000", "one"}) {
        auto d2 = callAs(kAlice, "GetRecordVRRoomOutDate",
                         {{"GameNum", game}, {"RoomNum", room}, {"PlayNum", bad}});
        EXPECT_EQ(intOf(d2, "Retcode"), 0) << bad;
    }
}

TEST_F(WebRecords, APlaybackCodeOpensTheRoundToAnyoneSignedInFromTheSharersSeat) {
    const std::string game = storeMatch(kTable, {{6, -2, -2, -2}});
    const std::string room = std::to_string(roomNumberOf(game));
    auto shared = callAs(kAlice + 1, "GetRecordVRRoomOutDateShareInfo",
                         {{"GameNum", game}, {"RoomNum", room}, {"PlayNum", "1"}});
    ASSERT_EQ(intOf(shared, "Retcode"), 1);
    // The code comes as text, not as a number, and goes back to the server unchanged.
    const std::string code = textOf(shared, "Content");
    ASSERT_FALSE(code.empty());
    // Twelve digits is also the longest code the server looks up, as the refused thirteen-digit
    // one below shows.
    EXPECT_LE(code.size(), 12u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    // Asked again (by anyone at the table), the round keeps its code.
    EXPECT_EQ(textOf(callAs(kAlice, "GetRecordVRRoomOutDateShareInfo",
                            {{"GameNum", game}, {"RoomNum", room}, {"PlayNum", "1"}}),
                     "Content"),
              code);

    // This user did not play in the match and could not read it by its numbers; the code alone
    // opens it.
    auto seen = callAs(kAlice + 5, "GetRecordVRRoomOutDateByShareCode", {{"ShareCode", code}});
    ASSERT_EQ(intOf(seen, "Retcode"), 1) << textOf(seen, "Messagee");
    const auto& users = seen["list"]["userList"];
    ASSERT_EQ(users.Size(), 4u);
    EXPECT_EQ(intOf(users[1], "isCurrent"), 1);  // the sharer's seat
    EXPECT_EQ(intOf(users[0], "isCurrent"), 0);
    EXPECT_EQ(textOf(seen["list"]["dataList"][0], "GameNum"), game);
    // A player of the match sees it from his own seat.
    auto own = callAs(kAlice + 3, "GetRecordVRRoomOutDateByShareCode", {{"ShareCode", code}});
    // His own chair 3 is the current one, not chair 1 of the player who shared the code.
    EXPECT_EQ(intOf(own["list"]["userList"][3], "isCurrent"), 1);

    // Well-formed with its twelve digits, so it is looked up and gets the message for an unknown
    // code. The empty, overlong or non-numeric codes below are checked only for being refused.
    auto unknown = callAs(kAlice, "GetRecordVRRoomOutDateByShareCode", {{"ShareCode", "123456789012"}});
    EXPECT_EQ(textOf(unknown, "Messagee"), text::kNoSuchShareCode);
    for (const char* bad : {"", "1234567890123", "12ab", "1 OR 1=1"}) {
        auto d = callAs(kAlice, "GetRecordVRRoomOutDateByShareCode", {{"ShareCode", bad}});
        EXPECT_EQ(intOf(d, "Retcode"), 0) << bad;
    }
    // Not signed in, no replay.
    auto anonymous = client().call("GetRecordVRRoomOutDateByShareCode",
                                   {{"UserID", std::to_string(kAlice)}, {"PWD", "x"}, {"ShareCode", code}});
    // The code is a good one, so the wrong password must be what stops the call.
    EXPECT_EQ(textOf(anonymous, "Messagee"), text::kBadCredentials);
}

}  // namespace
}  // namespace server::web::test
