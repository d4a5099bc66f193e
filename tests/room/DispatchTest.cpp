// The dispatcher's own algorithms: scenes by the latest configuration, room logon success, logon
// refusals, game end info in place, and the text and list rules.

#include "tests/room/RoomFixture.h"

namespace roomtest {
namespace {

namespace w = room::wire;

// A scene body carries no kind of its own: the status from the last configuration selects the
// layout. Status 0 goes with 12 bytes and status 102 with 456, so after both configurations the
// 12-byte body is refused and the 456-byte one is read.
TEST_F(RoomTest, TheLatestSceneConfigurationDecidesHowTheSceneIsRead) {
    sceneStatus(0);
    sceneStatus(102);
    // Discards what the two configurations logged, so that the check below sees the scene alone.
    takeLog();
    EXPECT_FALSE(dispatch(101, 101, Bytes(12, 0))) << "an idle scene body under the playing status";
    EXPECT_TRUE(dispatch(101, 101, Bytes(456, 0)));
    EXPECT_EQ(takeLog(), "gamePlayUnderUserOffLine:EVENT_GAME_PLAY");
    EXPECT_EQ(response->getGameStatus(), 102);
}

TEST_F(RoomTest, APlayingSceneOneByteShortDoesNotRestoreTheTable) {
    sceneStatus(102);
    EXPECT_FALSE(dispatch(101, 101, Bytes(455, 0)));
    EXPECT_EQ(takeLog(), "");
}

TEST_F(RoomTest, SceneConfigurationKeepsStatusAndWatchers) {
    // The first byte is the game status, and a non-zero second byte allows watchers.
    ASSERT_TRUE(dispatch(101, 100, Bytes{103, 5}));
    EXPECT_EQ(response->getGameStatus(), 103);
    EXPECT_TRUE(response->getAllowLookon());
    ASSERT_TRUE(dispatch(101, 100, Bytes{0, 0}));
    EXPECT_FALSE(response->getAllowLookon());
    // Three bytes is one too many. The status must stay at the 0 set by the message before and not
    // become 102.
    EXPECT_FALSE(dispatch(101, 100, Bytes{102, 1, 0}));
    EXPECT_EQ(response->getGameStatus(), 0) << "a rejected configuration changes nothing";
}

// The message counts as handled although no scene is delivered: an unknown status is not a
// dispatch failure.
TEST_F(RoomTest, AnUnknownGameStatusDeliversNoScene) {
    sceneStatus(101);
    takeLog();
    EXPECT_TRUE(dispatch(101, 101, Bytes(12, 0)));
    EXPECT_EQ(takeLog(), "");
}

TEST_F(RoomTest, ASceneMessageVoidsAPendingDeepLinkRoom) {
    MWCallBack::getInstance()->SetCallBack("123456");
    // Confirms that a room number is pending first, since a 0 at the end would otherwise prove
    // nothing.
    ASSERT_EQ(MWCallBack::getInstance()->getRoomNumber(), 123456);
    sceneStatus(0);
    dispatch(101, 101, Bytes(12, 0));
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 0);
}

TEST_F(RoomTest, RoomConfigurationIsKept) {
    w::RoomConfig c;
    // Four different bytes with the top bit set would expose a wrong byte order, a lost half or a
    // sign extension.
    c.value8 = 0xA1B2C3D4;
    c.value12 = 0x0102;
    ASSERT_TRUE(dispatchRecord(3, 100, c));
    EXPECT_EQ(response->getRoomConfigValue(), 0xA1B2C3D4u);
    EXPECT_EQ(response->getRoomConfigKind(), 0x0102);
}

// For this game kind the body is not read, so its length does not matter, even when it is empty.
// The end event still goes out, with no record attached.
TEST_F(RoomTest, AHandEndOfAnotherGameKindCarriesNoRecordAtAnyLength) {
    BQT_AppData::getInstance()->gameKind = 0;
    for (size_t size : {0u, 7u, 164u, 165u}) {
        EXPECT_TRUE(dispatch(100, 105, Bytes(size, 1))) << size;
        EXPECT_EQ(takeLog(), "gameEndEvent:EVENT_GAME_END:none") << size;
    }
}

// Dropping a table route still returns true, because the message itself was well formed. The
// length is checked before the table is looked for, so a wrong size fails with or without one.
// Chat is posted as an event and does not depend on a table.
TEST_F(RoomTest, WithoutATableTheTableRoutesAreDroppedButPostsStillGoOut) {
    BQT_TableMessageRoutes::setCurrent(nullptr);
    EXPECT_TRUE(dispatch(100, 100, Bytes(40, 0)));
    EXPECT_TRUE(dispatch(100, 110, Bytes(4, 1)));
    EXPECT_TRUE(dispatch(100, 113, Bytes(284, 0)));
    EXPECT_TRUE(dispatch(100, 116, {}));
    EXPECT_EQ(takeLog(), "");
    EXPECT_FALSE(dispatch(100, 101, Bytes(5, 0))) << "the length rule still holds";
    EXPECT_TRUE(dispatch(100, 109, Bytes(260, 0)));
    EXPECT_EQ(takeLog(), "post:EVENT_USER_CHAT");
}

// The alert itself keeps a one-button message open on that call (tested with the alert).
TEST_F(RoomTest, TheGameBegunNoticeClosesAPendingQuestionOnly) {
    ASSERT_TRUE(dispatch(100, 116, {}));
    EXPECT_EQ(dialogs.questionsClosed, 1);
    EXPECT_EQ(dialogs.alertsClosed, 0);
    EXPECT_EQ(takeLog(), "setGameBegun(1)");
}

// --- Game end info ---

w::GameEndInfo endInfo() {
    w::GameEndInfo g;
    g.roomNumber = 777888;
    g.handsPlayed = 4;
    for (size_t s = 0; s < 4; ++s) {
        g.userId[s] = static_cast<uint32_t>(1000 + s);
        g.gameId[s] = static_cast<uint32_t>(90000 + s);
        // Each counter gets a value of its own, as the column stays below ten: seat 2, column 3
        // holds 23. Mixed up seats or columns therefore show in the comparison.
        for (size_t c = 0; c < 7; ++c) g.counters[s][c] = static_cast<uint32_t>(10 * s + c);
    }
    w::setText(g.nickname[0], gbk("张三"));
    w::setText(g.nickname[1], "Bob");
    // Sixteen characters fill all 32 bytes, without a terminator; as UTF-8 they take 48.
    const std::string full = gbk("一二三四五六七八九十甲乙丙丁戊己");
    // Copied directly because the name fills the field completely: sixteen GBK characters of two
    // bytes each leave no room for a terminator. Seat 2 keeps the default name.
    std::copy(full.begin(), full.end(), g.nickname[3].begin());
    return g;
}

// Message 111 creates the record and message 113 must write into that same object, so that holders
// of the pointer see the new numbers. Comparing the addresses tells an update from a replacement.
TEST_F(RoomTest, GameEndInfoUpdatesTheKeptTableRecordInPlace) {
    w::TableUserInfo info;
    info.roomNumber = 1;
    info.ownerUserId = 1000;
    info.rule = w::RoomRule{8, 1, 1, 2, 5, 3};
    ASSERT_TRUE(dispatchRecord(100, 111, info));
    WeChatBQT_GameTableUserInfo* kept = table.tableRecord.get();
    ASSERT_NE(kept, nullptr);

    const w::GameEndInfo g = endInfo();
    ASSERT_TRUE(dispatchRecord(100, 113, g));
    EXPECT_EQ(table.tableRecord.get(), kept) << "no new record";
    EXPECT_EQ(kept->getRoomNumber(), 777888u);
    EXPECT_EQ(kept->getHandsPlayed(), 4);
    for (size_t s = 0; s < 4; ++s) EXPECT_EQ(kept->getCounters(s), g.counters[s]) << s;
    EXPECT_EQ(kept->getOwnerUserId(), 1000u) << "fields the info does not carry stay";
    EXPECT_EQ(kept->getHandsPerMatch(), 8);
}

TEST_F(RoomTest, GameEndInfoNamesThePlayersOfSeatsWithARecord) {
    // Seat 2 has no player record, so its identity is skipped although the message carries a user
    // id for it.
    table.seated[2] = false;
    ASSERT_TRUE(dispatchRecord(100, 113, endInfo()));
    EXPECT_EQ(takeLog(), "setPlayerIdentity(0) setPlayerIdentity(1) setPlayerIdentity(3)");
    EXPECT_EQ(table.identities[0].userId, 1000u);
    EXPECT_EQ(table.identities[0].gameId, 90000u);
    EXPECT_EQ(table.identities[0].nickname, "张三");
    EXPECT_EQ(table.identities[1].nickname, "Bob");
    EXPECT_EQ(table.identities[3].userId, 1003u);
    // Cut to 32 bytes without splitting a character: ten characters of three bytes.
    EXPECT_EQ(table.identities[3].nickname, "一二三四五六七八九十");
}

// --- Room logon success ---

struct LogonSuccessCase {
    int entryMode;
    uint16_t serverId;
    uint32_t roomId;
    // Becomes 2, joining, when a creating user turns out to have a room already; otherwise it
    // equals the mode before.
    int entryModeAfter;
    // Either the room from the message or the 111111 that the test stores beforehand.
    uint32_t joinIdAfter;
    // True when the message names a server other than the current one, 7.
    bool newRoom;
};

// GoogleTest finds this overload by argument lookup and prints the case readably in its output
// instead of as raw bytes.
void PrintTo(const LogonSuccessCase& c, std::ostream* os) {
    *os << "entry " << c.entryMode << ", server " << c.serverId << ", room " << c.roomId;
}

class RoomLogonSuccess : public RoomTest, public ::testing::WithParamInterface<LogonSuccessCase> {};

TEST_P(RoomLogonSuccess, SetsTheEntryAndChoosesTheServer) {
    const LogonSuccessCase& c = GetParam();
    BQT_AppData* app = BQT_AppData::getInstance();
    app->entryMode = c.entryMode;
    app->currentServerId = 7;
    // A recognisable earlier value: if it is still there afterwards, the message left the room to
    // join alone.
    WeChatBQT_GameControl::getInstance()->setJoinGameTableId(111111);
    ASSERT_TRUE(dispatchRecord(1, 105, w::RoomLogonSuccess{c.serverId, 0, c.roomId}));
    EXPECT_EQ(app->reconnect, 1);
    EXPECT_EQ(app->entryMode, c.entryModeAfter);
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getJoinGameTableId(), c.joinIdAfter);
    // The current server is taken from the message in both situations, whether or not a move event
    // follows.
    EXPECT_EQ(app->currentServerId, c.serverId);
    EXPECT_EQ(takeLog(), c.newRoom ? "post:EVENT_WECHAT_CONNECT_NEW_ROOM" : "");
}

// Two decisions are crossed here. Mode 1 with a non-zero room changes to joining that room, and a
// server other than 7 posts the move. The case of mode 1, server 9 and room 654321 does both.
INSTANTIATE_TEST_SUITE_P(Room, RoomLogonSuccess,
                         ::testing::Values(
                             // creating, no room yet, same server: the logon goes out here
                             LogonSuccessCase{1, 7, 0, 1, 111111, false},
                             // creating, but the user still belongs to a room: join it
                             LogonSuccessCase{1, 7, 654321, 2, 654321, false},
                             // joining keeps the room asked for
                             LogonSuccessCase{2, 7, 654321, 2, 111111, false},
                             // another server: move there
                             LogonSuccessCase{1, 9, 654321, 2, 654321, true},
                             LogonSuccessCase{2, 9, 0, 2, 111111, true}));

// --- Logon errors ---

TEST_F(RoomTest, ALogonErrorWithoutTextPostsNothing) {
    // Three bytes cannot hold the 32-bit code, so the body is refused. Four bytes are a complete
    // error without text, which is accepted but raises no event.
    EXPECT_FALSE(dispatch(1, 101, Bytes{1, 0, 0}));
    EXPECT_TRUE(dispatch(1, 101, Bytes{1, 0, 0, 0}));
    EXPECT_EQ(takeLog(), "");
}

TEST_F(RoomTest, ALogonErrorTextEndsInsideTheBody) {
    std::string seen;
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "EVENT_LOGON_ERROR",
        [&](eng::EventCustom* e) { seen = static_cast<BQT_LogonErrorInfo*>(e->getUserData())->text; });
    // No terminator: the last byte of the body is taken as one.
    ASSERT_TRUE(dispatch(1, 101, Bytes{5, 0, 0, 0, 'a', 'b', 'c', 'd'}));
    // The d is given up as the place of the terminator, leaving three of the four characters.
    EXPECT_EQ(seen, "abc");
    Bytes longer = {5, 0, 0, 0};
    longer.resize(4 + 300, 'x');
    ASSERT_TRUE(dispatch(1, 101, longer));
    EXPECT_EQ(seen, std::string(128, 'x')) << "at most 128 bytes are converted";
}

struct RefusalCase {
    int32_t code;
    const char* action;
    // For a relogon this is the code itself, so the code doubles as the server id. It stays 0 when
    // the action closes the game.
    uint16_t relogonServer;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << "code " << c.code;
}

class LogonRefusal : public RoomTest, public ::testing::WithParamInterface<RefusalCase> {};

// The text travels as GBK and is shown as UTF-8. The code selects what the alert's button does.
TEST_P(LogonRefusal, ShowsTheServersTextWithTheAction) {
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(dispatchRecord(1, 101, w::LogonError{c.code, gbk("请重新登录")}));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(dialogs.alerts[0].text, "请重新登录");
    EXPECT_EQ(dialogs.alerts[0].action, c.action);
    EXPECT_EQ(BQT_AppData::getInstance()->relogonServerId, c.relogonServer);
}

// 100 and 101 lie on either side of the limit: codes above 100 ask for a relogon and the others
// close the game. The -5 makes sure that the code is compared as a signed number, since read as
// unsigned it would be far above 100.
INSTANTIATE_TEST_SUITE_P(Room, LogonRefusal,
                         ::testing::Values(RefusalCase{0, "closeGame", 0}, RefusalCase{100, "closeGame", 0},
                                           RefusalCase{-5, "closeGame", 0},
                                           RefusalCase{101, "GAME_RELOGON", 101},
                                           RefusalCase{2030, "GAME_RELOGON", 2030}));

TEST_F(RoomTest, ALogonRefusalWithoutADelegateShowsNothing) {
    request->setRoomClientRequestDelegate(nullptr);
    // Code 101 would normally store a relogon server, so the 0 below shows that this step is
    // skipped along with the alert.
    ASSERT_TRUE(dispatchRecord(1, 101, w::LogonError{101, "x"}));
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(BQT_AppData::getInstance()->relogonServerId, 0);
}

// --- Lists and texts ---

TEST_F(RoomTest, TableStatusListsReadOnlyThePairsInTheBody) {
    struct Case {
        Bytes body;
        size_t tables;
    };
    // A body is a 16-bit count followed by pairs of lock and status. The number of tables is the
    // smaller of the count and the pairs present: six bytes with count 5 give (6 - 2) / 2 = 2.
    // Bodies too short for the count itself give an empty list and are still accepted.
    const Case cases[] = {
        {{0, 0}, 0},
        {{0}, 0},
        {{}, 0},
        {{5, 0, 1, 2, 0, 3}, 2},  // count 5, two pairs present
        {{1, 0, 1, 2, 9, 9}, 1},  // count 1, a second pair is not read
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dispatch(4, 100, c.body));
        EXPECT_EQ(takeLog(), "delegate.getTableListInfo");
        ASSERT_EQ(delegate.tables.size(), c.tables) << c.body.size();
    }
    // Sent again because the last case of the loop left a list of one table.
    dispatch(4, 100, Bytes{5, 0, 1, 2, 0, 3});
    ASSERT_EQ(delegate.tables.size(), 2u);
    // The pairs carry no id; a table's id is its position in the list.
    EXPECT_EQ(delegate.tables[1]->getTableId(), 1);
    EXPECT_EQ(delegate.tables[0]->getLock(), 1);
    EXPECT_EQ(delegate.tables[0]->getStatus(), 2);
    EXPECT_EQ(delegate.tables[1]->getStatus(), 3);
}

TEST_F(RoomTest, ShortTextBodiesEndAtTheBody) {
    eng::RefPtr<BQT_GameSitFailed> failed;
    // Holding a reference keeps the record alive after the dispatch has returned, which is when
    // its text is checked.
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "EVENT_SIT_FAILED", [&](eng::EventCustom* e) { failed = eng::makeRef(BQT_recordOf<BQT_GameSitFailed>(e)); });
    ASSERT_TRUE(dispatch(2, 103, Bytes{'a', 'b', 'c'}));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->getText(), "abc");

    // A voice address that fills its field without a terminator stops at the field's end.
    Bytes voice = {1, 0};
    // Two bytes come before the 100-byte address field. The exclamation mark lies just behind the
    // field and would appear in the address if reading ran on to the end of the body.
    voice.resize(2 + 100, 'v');
    voice.push_back('!');
    ASSERT_TRUE(dispatch(100, 133, voice));
    EXPECT_EQ(table.voiceAddress, std::string(100, 'v'));
}

TEST_F(RoomTest, ALongSystemMessageIsConvertedUpToTheConvertersLimit) {
    eng::RefPtr<BQT_GameMessage> message;
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "EVENT_ROOM_SYSTEM_MESSAGE",
        [&](eng::EventCustom* e) { message = eng::makeRef(BQT_recordOf<BQT_GameMessage>(e)); });
    ASSERT_TRUE(dispatchRecord(10, 100, w::SystemMessage{0x0001, std::string(3000, 'm')}));
    ASSERT_TRUE(message);
    // The length is the one sent, 3000 characters and the terminator, and is not reduced to match
    // the text, which is cut to 1023 characters.
    EXPECT_EQ(message->getLength(), 3001);
    EXPECT_EQ(message->getText(), std::string(1023, 'm'));
}

TEST_F(RoomTest, APostedRecordLivesOnOnlyInTheListenerThatRetainedIt) {
    eng::RefPtr<Sundry::TableStatusInfo> kept;
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "EVENT_TABLE_STATUS", [&](eng::EventCustom* e) { kept = eng::makeRef(BQT_recordOf<Sundry::TableStatusInfo>(e)); });
    ASSERT_TRUE(dispatchRecord(4, 101, w::TableStatus{3, 1, 0}));
    ASSERT_TRUE(kept);
    // A count of 1 means that the dispatcher has let go of its own reference. A listener that does
    // not retain the record must not use it after the callback.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getTableId(), 3);
}

}  // namespace
}  // namespace roomtest
