// The answers of the share-text, record and replay operations as the history screens receive
// them.

#include "WebFixture.h"

namespace {

// Reads the latest notification of a name from the fixture's recorder. Handlers are called
// directly with an answer text, so these tests need no server and check just what a handler posts.
class RecordsHandlerTest : public WebTest {
  protected:
    // The checks here do not stop the test, so a missing notification needs something to return: a
    // static empty map, which outlives the call. A later at() on it throws and fails the test.
    // Otherwise the reference points into the recorded notification and must not be used after the
    // recorder is cleared.
    const eng::ValueMap& map(const std::string& name) {
        const Posted* p = last(name);
        EXPECT_NE(p, nullptr) << name;
        static const eng::ValueMap kEmpty;
        if (!p) return kEmpty;
        EXPECT_EQ(p->kind, Posted::Kind::Dictionary) << name;
        return p->map;
    }
    // A name that was not posted gives Other, so a comparison with None holds just when a
    // notification came and carried no object. Silence is not mistaken for a failure answer.
    Posted::Kind kindOf(const std::string& name) {
        const Posted* p = last(name);
        return p ? p->kind : Posted::Kind::Other;
    }
};

// The numbers are JSON numbers on purpose, since the replay has to turn them into text. The fourth
// player has no isCurrent, and a second round follows the first, so the test can see what becomes
// of a missing member and of further rounds.
const char* kReplayAnswer = R"({"Retcode":1,"Messagee":"","list":{
  "userList":[{"UserID":1001,"UserName":"东","WinScore":12,"ChairID":0,"isCurrent":1},
              {"UserID":1002,"UserName":"南","WinScore":-5,"ChairID":1,"isCurrent":0},
              {"UserID":1003,"UserName":"西","WinScore":-4,"ChairID":2,"isCurrent":0},
              {"UserID":1004,"UserName":"北","WinScore":-3,"ChairID":3}],
  "dataList":[{"GameNum":"G7","RoomNum":123456,"PlayNum":2,"HandCard":"0,01,","OutCard":"0,S01,",
               "ChiHu":1,"PlayType":1,"GangDi":2,"CiDi":9,"ZiMo":2,"CiCard":17},{"GameNum":"ignored"}]}})";

}  // namespace

TEST_F(RecordsHandlerTest, ShareTextsOfBothVariants) {
    const char* text = R"({"Retcode":1,"title":"来打麻将","detail":"房间","img":"i.png","url":"http://u"})";
    // The flag picks the notification: false posts under kShareInfo, true under kShareInfo2.
    ws()->responseWeChatBqtShareInfo(text, false);
    EXPECT_EQ(map(webnames::kShareInfo), (eng::ValueMap{{"Retcode", 1},
                                                        {"title", "来打麻将"},
                                                        {"detail", "房间"},
                                                        {"img", "i.png"},
                                                        {"url", "http://u"}}));
    ws()->responseWeChatBqtShareInfo(R"({"Retcode":0,"title":"x"})", true);
    // The maps are compared whole, so this also shows that the title of a refused answer is
    // dropped and just the Retcode is passed on.
    EXPECT_EQ(map(webnames::kShareInfo2), (eng::ValueMap{{"Retcode", 0}}));
    ws()->responseWeChatBqtShareInfo("broken", true);
    EXPECT_EQ(kindOf(webnames::kShareInfo2), Posted::Kind::None);
    // Still one: the two answers of the second variant did not reach the listeners of the first.
    EXPECT_EQ(recorder_->count(webnames::kShareInfo), 1u);
}

TEST_F(RecordsHandlerTest, MatchList) {
    // Three entries of falling quality: a full one, one whose RoomNum is text instead of a number,
    // and one that is no object at all.
    ws()->responseGetRecordBqtRoomGameList(R"({"Retcode":1,"Messagee":"","list":[
      {"GameNum":"G7","UserID_1":1001,"UserID_2":1002,"UserID_3":1003,"UserID_4":1004,"UserName_1":"a",
       "UserName_2":"b","UserName_3":"c","UserName_4":"d","UserScore_1":10,"UserScore_2":-4,"UserScore_3":-3,
       "UserScore_4":-3,"PlayCount":4,"RoomNum":123456,"Time1":"2024-01-01","Time2":"20:15"},
      {"GameNum":"G8","RoomNum":"654321","PlayCount":2},
      7]})");
    const eng::ValueMap& m = map(webnames::kRoomGameList);
    EXPECT_EQ(m.at("Retcode").asInt(), 1);
    // The count takes in the entry that is no object, so the scoreList_ indexes run without a gap
    // from 0 to cellCount - 1.
    EXPECT_EQ(m.at("cellCount").asInt(), 3);
    const eng::ValueMap& first = m.at("scoreList_0").asValueMap();
    // 17 is GameNum, four each of ids, names and scores, then PlayCount, RoomNum, Time1 and Time2:
    // 1 + 12 + 4.
    EXPECT_EQ(first.size(), 17u);
    EXPECT_EQ(first.at("GameNum").asString(), "G7");
    EXPECT_EQ(first.at("UserScore_2").asInt(), -4);
    EXPECT_EQ(first.at("Time2").asString(), "20:15");
    // A member of the wrong kind is left out, like a missing one.
    EXPECT_EQ(m.at("scoreList_1").asValueMap(), (eng::ValueMap{{"GameNum", "G8"}, {"PlayCount", 2}}));
    // The bare 7 keeps its place as an empty map instead of moving later entries up.
    EXPECT_TRUE(m.at("scoreList_2").asValueMap().empty());
}

TEST_F(RecordsHandlerTest, AnEmptyOrFailedMatchList) {
    // An empty list is still a success and says so with a cellCount of 0. A failed answer carries
    // its message and no cellCount, so a reader must look at Retcode before the count.
    ws()->responseGetRecordBqtRoomGameList(R"({"Retcode":1,"list":[]})");
    EXPECT_EQ(map(webnames::kRoomGameList), (eng::ValueMap{{"Retcode", 1}, {"cellCount", 0}}));
    ws()->responseGetRecordBqtRoomGameList(R"({"Retcode":0,"Messagee":"无记录"})");
    EXPECT_EQ(map(webnames::kRoomGameList), (eng::ValueMap{{"Retcode", 0}, {"Messagee", "无记录"}}));
    // Empty text does not parse, and the notification still comes, without an object.
    ws()->responseGetRecordBqtRoomGameList("");
    EXPECT_EQ(kindOf(webnames::kRoomGameList), Posted::Kind::None);
}

TEST_F(RecordsHandlerTest, RoundListMergesItsUsersAndListsItsRounds) {
    // The userList array holds two objects that share UserName_1. They are merged in order into
    // one map, where the later value wins: "first" is replaced by "last", while UserID_1,
    // UserName_2 and UserID_4 are each found in one object and all stay.
    ws()->responseGetRecordBqtRoomGameInfo(R"({"Retcode":1,"Messagee":"","list":{
      "userList":[{"UserID_1":1,"UserName_1":"first","UserName_2":"b"},{"UserName_1":"last","UserID_4":4}],
      "infoList":[{"PlayNum":1,"UserID_1":1001,"UserScore_1":3,"UserScore_2":-1,"UserScore_3":-1,
                   "UserScore_4":-1,"Time1":"01-01","Time2":"20:00"},{"PlayNum":2,"UserID_1":0}]}})");
    const eng::ValueMap& m = map(webnames::kRoomGameInfo);
    EXPECT_EQ(m.at("userList").asValueMap(),
              (eng::ValueMap{{"UserID_1", 1}, {"UserName_1", "last"}, {"UserName_2", "b"}, {"UserID_4", 4}}));
    EXPECT_EQ(m.at("infoListCount").asInt(), 2);
    EXPECT_EQ(m.at("infoList_0").asValueMap().at("UserScore_1").asInt(), 3);
    // Eight members: PlayNum, UserID_1, the four scores and the two times.
    EXPECT_EQ(m.at("infoList_0").asValueMap().size(), 8u);
    // A zero is a value like others: UserID_1 stays in the map, unlike the members the answer does
    // not have.
    EXPECT_EQ(m.at("infoList_1").asValueMap(), (eng::ValueMap{{"PlayNum", 2}, {"UserID_1", 0}}));
    // This is valid JSON, but the top level is an array and not an object, so it counts as a
    // failure as well.
    ws()->responseGetRecordBqtRoomGameInfo("[]");
    EXPECT_EQ(kindOf(webnames::kRoomGameInfo), Posted::Kind::None);
}

TEST_F(RecordsHandlerTest, ShareCode) {
    // The code has to stay text. Read as a number, 000123456789 would lose its three leading
    // zeros.
    ws()->responseGetRecordBqtRoomOutDateShareInfo(R"({"Retcode":1,"Messagee":"","Content":"000123456789"})");
    EXPECT_EQ(map(webnames::kReplayShareInfo),
              (eng::ValueMap{{"Retcode", 1}, {"Messagee", ""}, {"Content", "000123456789"}}));
    ws()->responseGetRecordBqtRoomOutDateShareInfo("nope");
    EXPECT_EQ(kindOf(webnames::kReplayShareInfo), Posted::Kind::None);
}

TEST_F(RecordsHandlerTest, AReplayBecomesItsPlayersAndItsFirstRoundWithNumbersAsText) {
    // Both operations take the same answer and must give the same map. They differ just in the
    // name they post under.
    for (bool others : {false, true}) {
        const std::string name = others ? webnames::kOthersReplay : webnames::kReplay;
        others ? ws()->responseOthersReplay(kReplayAnswer) : ws()->responseReplay(kReplayAnswer);
        const eng::ValueMap& m = map(name);
        // Seven entries: Retcode, Messagee, userList_0 to userList_3 and dataList.
        EXPECT_EQ(m.size(), 7u);
        EXPECT_EQ(m.at("Retcode").asInt(), 1);
        EXPECT_EQ(m.at("Messagee").asString(), "");
        EXPECT_EQ(m.at("userList_0").asValueMap(), (eng::ValueMap{{"UserID", "1001"},
                                                                  {"UserName", "东"},
                                                                  {"WinScore", "12"},
                                                                  {"ChairID", "0"},
                                                                  {"isCurrent", "1"}}));
        EXPECT_EQ(m.at("userList_1").asValueMap().at("WinScore").asString(), "-5");
        // The missing member is left out and not filled in as "0".
        EXPECT_EQ(m.at("userList_3").asValueMap().count("isCurrent"), 0u);
        // dataList is an array in the answer but one map here, made from its first element. The
        // whole comparison shows that nothing of the "ignored" round gets in.
        EXPECT_EQ(m.at("dataList").asValueMap(), (eng::ValueMap{{"GameNum", "G7"},
                                                                {"RoomNum", "123456"},
                                                                {"PlayNum", "2"},
                                                                {"HandCard", "0,01,"},
                                                                {"OutCard", "0,S01,"},
                                                                {"ChiHu", "1"},
                                                                {"PlayType", "1"},
                                                                {"GangDi", "2"},
                                                                {"CiDi", "9"},
                                                                {"ZiMo", "2"},
                                                                {"CiCard", "17"}}));
    }
}

TEST_F(RecordsHandlerTest, AReplayThatCannotBePlayedPostsNoObject) {
    // Both pieces are shared by the rows below, so that a row can break one part of the answer and
    // keep the others whole. The "retcode 0" row, for instance, has four players and a round, and
    // so its refusal rests on the Retcode.
    const std::string four = R"([{"UserID":1},{"UserID":2},{"UserID":3},{"UserID":4}])";
    const std::string data = R"([{"GameNum":"G"}])";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "{"},
        {"retcode 0",
         R"({"Retcode":0,"Messagee":"m","list":{"userList":)" + four + R"(,"dataList":)" + data + "}}"},
        {"no retcode", R"({"list":{"userList":)" + four + R"(,"dataList":)" + data + "}}"},
        {"no list", R"({"Retcode":1,"Messagee":"m"})"},
        {"three players", R"({"Retcode":1,"list":{"userList":[{},{},{}],"dataList":)" + data + "}}"},
        {"five players", R"({"Retcode":1,"list":{"userList":[{},{},{},{},{}],"dataList":)" + data + "}}"},
        {"a player that is no object",
         R"({"Retcode":1,"list":{"userList":[{},{},{},3],"dataList":)" + data + "}}"},
        {"empty data", R"({"Retcode":1,"list":{"userList":)" + four + R"(,"dataList":[]}})"},
        {"data not an array", R"({"Retcode":1,"list":{"userList":)" + four + R"(,"dataList":{}}})"},
        {"first round no object", R"({"Retcode":1,"list":{"userList":)" + four + R"(,"dataList":["x"]}})"},
    };
    for (const auto& [name, text] : cases) {
        // Cleared for each row, so that the size and index 0 below speak of this answer alone. The
        // size is asserted first because index 0 needs an element.
        recorder_->posted.clear();
        ws()->responseReplay(text);
        ASSERT_EQ(recorder_->posted.size(), 1u) << name;
        EXPECT_EQ(recorder_->posted[0].name, webnames::kReplay) << name;
        EXPECT_EQ(recorder_->posted[0].kind, Posted::Kind::None) << name;
    }
}
