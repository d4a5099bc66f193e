// The room server and the web service in one process over one store: the hand the room server
// played and stored is what the web service's record operations answer with.

#include <gtest/gtest.h>

#include "server/web/WebServer.h"
#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"
#include "tests/server_web/SoapTestClient.h"

namespace server::room::test {
namespace {

using gt::act;
using ServerRoomWithWeb = RoomFixture;

// Gives -999 when the field is missing or is not a JSON integer, so a failed comparison shows a
// number no check expects instead of tripping a RapidJSON assertion. A number sent as a string
// also counts as missing. The value passed in has to be a JSON object.
int member(const rapidjson::Value& v, const char* name) {
    return v.HasMember(name) && v[name].IsInt() ? v[name].GetInt() : -999;
}

TEST_F(ServerRoomWithWeb, TheRecordsPagesShowTheHandTheRoomServerStored) {
    web::WebSettings s;
    // Port 0 leaves the choice to the system; the client below asks port() for the real one.
    s.port = 0;
    s.storePath = storePath_;
    s.threads = 4;
    s.storeConnections = 2;
    std::string error;
    auto webServer = web::WebServer::start(s, &error);
    ASSERT_TRUE(webServer) << error;

    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour();
    sendAct(t, act(0, wire::WIK_HU, "5z", true));
    // The win ends the hand, and each of the four clients has to be told so before the store is
    // looked at.
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));
    // The end message reaching the clients does not by itself show that the hand is stored, hence
    // the sync before reading.
    server_->sync();
    const auto stored = openStore()->matchHistory(kFirstUser + 2, 1).value().at(0);
    const auto round = openStore()->findRound(stored.matchId, 1).value();

    web::test::SoapTestClient web(webServer->port());
    const std::string me = std::to_string(kFirstUser + 2);
    auto list = web.call("GetRecordVRRoomGameList", {{"UserID", me}, {"PWD", passwordOf(kFirstUser + 2)}});
    ASSERT_EQ(member(list, "Retcode"), 1);
    ASSERT_EQ(list["list"].Size(), 1u);
    const auto& m = list["list"][0];
    EXPECT_EQ(std::string(m["GameNum"].GetString()), stored.gameNumber);
    EXPECT_EQ(member(m, "RoomNum"), static_cast<int>(t.number));
    // The list puts the asking user first although they sit third. The replay below keeps the seat
    // order, so there the same user is entry 2.
    EXPECT_EQ(member(m, "UserID_1"), static_cast<int>(kFirstUser + 2));
    EXPECT_EQ(std::string(m["UserName_1"].GetString()), nicknameOf(kFirstUser + 2));

    auto replay = web.call("GetRecordVRRoomOutDate", {{"UserID", me},
                                                      {"PWD", passwordOf(kFirstUser + 2)},
                                                      {"GameNum", stored.gameNumber},
                                                      {"RoomNum", std::to_string(t.number)},
                                                      {"PlayNum", "1"}});
    ASSERT_EQ(member(replay, "Retcode"), 1);
    const auto& data = replay["list"]["dataList"][0];
    EXPECT_EQ(std::string(data["OutCard"].GetString()), round.playRecord);
    EXPECT_EQ(std::string(data["HandCard"].GetString()), round.handText);
    // The comparison above would also hold for two empty texts; the length of 164 rules that out.
    EXPECT_EQ(std::string(data["HandCard"].GetString()).size(), 4u * 41u);
    EXPECT_EQ(member(data, "GangDi"), defaultRule().gangBase);
    EXPECT_EQ(member(data, "ZiMo"), defaultRule().selfDrawMultiplier);
    EXPECT_EQ(member(replay["list"]["userList"][2], "isCurrent"), 1);
    EXPECT_EQ(member(replay["list"]["userList"][0], "WinScore"), round.players[0].score);
    webServer->stop();
}

}  // namespace
}  // namespace server::room::test
