// The message table: for each (main, sub), a body of the right length reaches its route, and a body
// that breaks the length rule is ignored with nothing delivered.

#include "tests/room/RoomFixture.h"

namespace roomtest {
namespace {

// Checks which (main, sub) pairs and body lengths the room request accepts, and what an accepted
// body delivers. Each row of the table becomes one parameterised case: the fixture sets the scene
// status if the row names one, empties the delivery log, dispatches a body of 0x01 bytes and hands
// back the accept flag with the new log text. One test sends the named length, the other goes one
// byte to either side and lets the row's rule decide the outcome. Plain tests then cover what a
// row cannot express: inner length fields, whole list entries and unknown pairs.
enum class Rule { Exact, AtLeast, Any, MultipleOf8 };

struct Row {
    uint16_t mainCmd;
    uint16_t subCmd;
    size_t size;  // the length the rule names (any length for Rule::Any)
    Rule rule;
    // With every byte 0x01, a four-byte field reads 16843009 (0x01010101), a two-byte field 257
    // and a one-byte field 1, which is where the numbers in the routes come from.
    const char* route;  // what one accepted body delivers ("" when nothing is visible)
    // -1 leaves the status alone. The 101/101 rows need it because the status decides the length
    // that message must have: 12 bytes at 0, 456 at 102, 368 at 103.
    int sceneStatus = -1;
};

// Bodies are filled with 0x01, which every record reads as plain values.
const Row kRows[] = {
    {1, 104, 136, Rule::Any, "post:EVENT_LOGON_INFO"},
    {1, 105, 8, Rule::Any, "post:EVENT_WECHAT_CONNECT_NEW_ROOM"},
    {2, 100, 104, Rule::AtLeast, "delegate.userComeToRoom"},
    {2, 101, 12, Rule::AtLeast, "delegate.updateUserStatusByID(16843009,257,257,1)"},
    {2, 102, 52, Rule::AtLeast, "delegate.updateUserScore"},
    {2, 103, 257, Rule::Any, "delegate.userSitFailed post:EVENT_SIT_FAILED"},
    {2, 118, 24, Rule::Exact, "WeChatGameUpDataUserRoomCard"},
    {2, 200, 0, Rule::Any, ""},
    {4, 100, 2, Rule::Any, "delegate.getTableListInfo"},
    {4, 101, 4, Rule::AtLeast, "delegate.updateTableLock(1,1,257) post:EVENT_TABLE_STATUS"},
    {11, 100, 8, Rule::MultipleOf8, "post:EVENT_SERVER_ONLINECOUNT"},
    {11, 101, 8, Rule::MultipleOf8, "post:EVENT_WECHAT_UPDATE_ROOM_INFO"},
    {100, 100, 40, Rule::Exact, "gameStartEvent:EVENT_GAME_START"},
    {100, 101, 4, Rule::Exact, "outCardEvent:EVENT_OUT_CARD"},
    {100, 102, 16, Rule::Exact, "sendCardEvent:EVENT_SEND_CARD"},
    {100, 103, 16, Rule::Exact, "operateNofifyEvent:EVENT_OPERATE_NOTIFY"},
    {100, 104, 8, Rule::Exact, "operateResultEvent:EVENT_OPERATE_RESULT"},
    {100, 105, 164, Rule::Exact, "gameEndEvent:EVENT_GAME_END"},
    {100, 107, 0, Rule::Any, ""},
    {100, 109, 260, Rule::AtLeast, "post:EVENT_USER_CHAT"},
    {100, 110, 4, Rule::Exact,
     "displayUserReady(0,1) displayUserReady(1,1) displayUserReady(2,1) displayUserReady(3,1)"},
    {100, 111, 140, Rule::Exact, "WeChatGameTagUserInfo"},
    {100, 112, 0, Rule::Any, "WeChatGameTimeUpdate"},
    {100, 113, 284, Rule::Exact,
     "setPlayerIdentity(0) setPlayerIdentity(1) setPlayerIdentity(2) setPlayerIdentity(3)"},
    {100, 114, 3, Rule::Any, "WeChatGameTimeUpdate"},
    {100, 115, 16, Rule::Exact, "WeChatOnUserReqDismiss"},
    {100, 116, 0, Rule::Any, "setGameBegun(1)"},
    {100, 117, 0, Rule::Any, "displayBaoCiStart"},
    {100, 133, 102, Rule::AtLeast, "onUserVoiceChat(257)"},
    {100, 134, 4, Rule::Exact,
     "displayUserOffline(1,0) displayUserOffline(1,1) displayUserOffline(1,2) displayUserOffline(1,3)"},
    {101, 100, 2, Rule::Exact, ""},
    {101, 101, 12, Rule::Exact, "gameSceneOfStatusFree:EVENT_GAME_SCENE", 0},
    {101, 101, 456, Rule::Exact, "gamePlayUnderUserOffLine:EVENT_GAME_PLAY", 102},
    {101, 101, 368, Rule::Exact, "WeChatGameEndScene", 103},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row;
// without it a failing case would print the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.mainCmd << "/" << row.subCmd << " (" << row.size << " bytes)";
}

class MessageTable : public RoomTest, public ::testing::WithParamInterface<Row> {
  protected:
    // Accepted or not, and what it delivered.
    std::pair<bool, std::string> send(const Row& row, size_t size) {
        // Comes before the log is emptied, so anything that setting the status delivers is not
        // counted as the row's own route.
        if (row.sceneStatus >= 0) sceneStatus(static_cast<uint8_t>(row.sceneStatus));
        // Every room logon success then names another server than the current one.
        BQT_AppData::getInstance()->currentServerId = 0;
        takeLog();
        const bool accepted = dispatch(row.mainCmd, row.subCmd, Bytes(size, 0x01));
        return {accepted, takeLog()};
    }
};

TEST_P(MessageTable, TheRightLengthReachesTheRoute) {
    const Row& row = GetParam();
    const auto [accepted, route] = send(row, row.size);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(route, row.route);
}

TEST_P(MessageTable, OneByteLessOrMoreFollowsTheRule) {
    const Row& row = GetParam();
    const std::string expected = row.route;
    // An empty body has no shorter neighbour, and size - 1 would wrap round to a huge size_t.
    if (row.size > 0) {
        const auto [accepted, route] = send(row, row.size - 1);
        // One byte short breaks every rule but Any: a MultipleOf8 row names 8 bytes, and 7 is no
        // whole entry.
        const bool ok = row.rule == Rule::Any;
        EXPECT_EQ(accepted, ok) << "one byte less";
        EXPECT_EQ(route, ok ? expected : "") << "one byte less";
    }
    const auto [accepted, route] = send(row, row.size + 1);
    // One byte more also satisfies AtLeast, while 9 bytes still break MultipleOf8.
    const bool ok = row.rule == Rule::Any || row.rule == Rule::AtLeast;
    EXPECT_EQ(accepted, ok) << "one byte more";
    EXPECT_EQ(route, ok ? expected : "") << "one byte more";
}

// GoogleTest wants unique names made of letters, digits and underscores. The three 101/101 rows
// differ by their status suffix, as in 101_101_status102.
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name = std::to_string(info.param.mainCmd) + "_" + std::to_string(info.param.subCmd);
    if (info.param.sceneStatus >= 0) name += "_status" + std::to_string(info.param.sceneStatus);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Room, MessageTable, ::testing::ValuesIn(kRows), rowName);

// Bodies of the L + 4 rule: the text length field must agree with the body to the byte.
TEST_F(RoomTest, SystemMessagesNeedTheirLengthFieldToMatchTheBody) {
    struct Case {
        uint16_t mainCmd, subCmd;
        const char* route;
    };
    for (const Case c : {Case{10, 100, "post:EVENT_ROOM_SYSTEM_MESSAGE"},
                         Case{101, 300, "post:EVENT_TABLE_SYSTEM_MESSAGE"}}) {
        // The body stays at 10 bytes, a 4-byte head and 6 bytes of text with its terminator, while
        // the length field claims 5, 6 and 7. Just the 6 is accepted.
        for (int delta : {-1, 0, 1}) {
            Bytes body = {0x02, 0x00, 6, 0, 'h', 'e', 'l', 'l', 'o', 0};
            // Low byte of the little-endian length field; the high byte stays 0.
            body[2] = static_cast<uint8_t>(6 + delta);
            EXPECT_EQ(dispatch(c.mainCmd, c.subCmd, body), delta == 0) << c.mainCmd << " delta " << delta;
            EXPECT_EQ(takeLog(), delta == 0 ? c.route : "") << c.mainCmd << " delta " << delta;
        }
        // A length field of zero leaves no room for the terminator.
        EXPECT_FALSE(dispatch(c.mainCmd, c.subCmd, Bytes{0, 0, 0, 0}));
        EXPECT_EQ(takeLog(), "");
    }
}

TEST_F(RoomTest, OnlineCountsMustBeWholeEntries) {
    // Zero counts as whole, so an empty list is accepted and still posted. 12 is a multiple of 4
    // but holds one and a half entries.
    for (size_t size : {0u, 8u, 12u, 16u, 7u}) {
        const bool whole = size % 8 == 0;
        EXPECT_EQ(dispatch(11, 100, Bytes(size, 1)), whole) << size;
        EXPECT_EQ(takeLog(), whole ? "post:EVENT_SERVER_ONLINECOUNT" : "") << size;
    }
}

TEST_F(RoomTest, UnknownMessagesAreIgnored) {
    // Mostly direct neighbours of known pairs and gaps between them, such as 100/106. 106/216 is
    // the pair the client itself sends to create a room, and it has no route when received.
    const std::pair<uint16_t, uint16_t> unknown[] = {{0, 1},     {1, 102},  {2, 104},   {3, 101},
                                                     {5, 100},   {100, 99}, {100, 106}, {100, 135},
                                                     {101, 102}, {106, 216}};
    for (const auto& [m, s] : unknown) {
        EXPECT_FALSE(dispatch(m, s, Bytes(40, 1))) << m << "/" << s;
        EXPECT_EQ(takeLog(), "") << m << "/" << s;
    }
}

}  // namespace
}  // namespace roomtest
