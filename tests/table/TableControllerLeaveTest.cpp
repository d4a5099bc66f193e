// Ways out of the table: the back key and the back action, the silence watchdog, drops and connect
// failures, leaving through the settings list and a hand that ended while away.

#include <algorithm>

#include "tests/table/TableControllerFixture.h"

namespace table_test {
namespace {

using TableControllerLeave = TableControllerTest;

// The keyboard listener arrives a second after the table is built.
void waitForBackKey(eng::FrameDriver& clock) {
    // Goes a little past the second so that the listener is in place; a key pressed earlier would
    // go unheard. It moves the test's shared clock, so other timers run on too.
    clock.advance(1.1);
}

// With the match over, the back key needs no question: it sends the stand-up request and marks the
// view as leaving in the same call. The scene itself changes on the next frame.
TEST_F(TableControllerLeave, AfterTheLastHandTheBackKeyStandsUpAndReturnsToTheLobbyWithoutAnAlert) {
    build();
    // Two hands played out of two, which is what makes the match count as over once the hand ends.
    giveTableInfo(kOwnUserId, 2, 2);
    startGame();
    endGame(1);
    ASSERT_TRUE(table_->isMatchOver());
    waitForBackKey(clock());
    pressBack();
    EXPECT_TRUE(logged(requestLog, "sendStandupPacket"));
    EXPECT_TRUE(tableView_->isLeaving());
    EXPECT_FALSE(alert()->isShowing());
    // The server's answer to standing up asks for the lobby again before the pop took place.
    table_->ReplaceToLobby();
    clock().step();
    EXPECT_EQ(running(), lobby_);
    // A single scene left shows that the two requests for the lobby led to one pop.
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    // The table's instance pointer must be cleared when the scene goes, so that later callers do
    // not reach a table that is gone.
    EXPECT_EQ(BQT_NetwrokProcessCenter::GetInstance(), nullptr);
}

// The match is over here too, so the key would stand the player up if the flag did not use up the
// press first.
TEST_F(TableControllerLeave, ABackKeyWhileADialogIsOpenOnlyClosesTheFlag) {
    build();
    giveTableInfo(kOwnUserId, 2, 2);
    endGame(1);
    waitForBackKey(clock());
    // Only the flag is set and no dialog is built, so the key handler has to go by the flag alone.
    BQT_AppData::getInstance()->dialogOpen = true;
    pressBack();
    EXPECT_FALSE(BQT_AppData::getInstance()->dialogOpen);
    EXPECT_FALSE(logged(requestLog, "sendStandupPacket"));
}

// Without a table record the owner and the hand count are not used, and the zeros given for them
// mean nothing.
struct BackCase {
    const char* name;
    bool tableRecord;
    uint32_t owner;
    uint16_t handsPlayed;
    const char* text;  // null: no alert
};
void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class TableControllerBackAction : public TableControllerLeave,
                                  public ::testing::WithParamInterface<BackCase> {};

// The reason is chosen in steps: without a record there is no alert, then hands already played
// outweigh ownership, and only before the first hand does it matter who owns the room. No case may
// send the stand-up request.
TEST_P(TableControllerBackAction, TellsWhyTheTableCannotBeLeft) {
    build();
    if (GetParam().tableRecord) giveTableInfo(GetParam().owner, GetParam().handsPlayed, 8);
    table_->backGame();
    if (!GetParam().text) {
        EXPECT_FALSE(alert()->isShowing());
    } else {
        ASSERT_TRUE(alert()->isShowing());
        EXPECT_EQ(alert()->getText(), GetParam().text);
        EXPECT_FALSE(alert()->isTwoButton());
    }
    EXPECT_FALSE(logged(requestLog, "sendStandupPacket"));
}

// "Started" uses the local user as owner on purpose: with 3 hands played the in-game text must win
// over the owner's text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableControllerBackAction,
    ::testing::Values(BackCase{"NoRecord", false, 0, 0, nullptr},
                      BackCase{"Started", true, kOwnUserId, 3, BQT_NetwrokProcessCenter::kTextNoLeaveInGame},
                      BackCase{"Owner", true, kOwnUserId, 0,
                               BQT_NetwrokProcessCenter::kTextOwnerDissolveFirst},
                      BackCase{"Guest", true, 42, 0, BQT_NetwrokProcessCenter::kTextUseSettings}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableControllerLeave, ThirtySecondsOfSilenceDuringAHandReconnectAfterOneMoreSecond) {
    build();
    startGame();
    // Starts just below the limit instead of running half a minute of frames. 29.5 plus 0.4 is
    // 29.9 and nothing happens; another 0.2 makes 30.1 and the connection is dropped.
    g_fSocketTimer = 29.5f;
    clock().advance(0.4);
    EXPECT_FALSE(logged(requestLog, "disConnection"));
    clock().advance(0.2);
    EXPECT_TRUE(logged(requestLog, "disConnection"));
    EXPECT_TRUE(table_->isReconnectPending());
    // The counter has to restart with the drop, or the limit would be met again on the following
    // frames.
    EXPECT_LT(g_fSocketTimer.load(), 1.0f);
    EXPECT_FALSE(logged(requestLog, "socketReconnet"));
    // The drop and the reconnect are two steps with a second between them, and the pending flag
    // covers just that gap.
    clock().advance(1.05);
    EXPECT_TRUE(logged(requestLog, "socketReconnet"));
    EXPECT_FALSE(table_->isReconnectPending());
}

// The watchdog acts only on a live connection. 31 seconds is past the limit and a hand is running,
// so the missing connection alone keeps it quiet.
TEST_F(TableControllerLeave, SilenceWithoutAConnectionDoesNothing) {
    build();
    startGame();
    requests_->connected = false;
    clock().advance(31.0);
    EXPECT_FALSE(logged(requestLog, "disConnection"));
    EXPECT_FALSE(alert()->isShowing());
}

// Without a running hand there is nothing to resume, so the same limit leads to an alert that
// closes the game, not to a reconnect.
TEST_F(TableControllerLeave, SilenceOutsideAHandInAPrivateRoomShowsTheDisconnectionOnce) {
    build();
    giveTableInfo(kOwnUserId, 0, 8);
    clock().advance(30.1);
    ASSERT_TRUE(alert()->isShowing());
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextServerGone);
    EXPECT_EQ(alert()->getAction(), "closeGame");
    EXPECT_FALSE(BQT_AppData::getInstance()->serverDroppedNotice);
    EXPECT_FALSE(logged(requestLog, "disConnection"));
    // The notice is spent: the next back action is the ordinary one.
    table_->backGame();
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextOwnerDissolveFirst);
}

// The drops follow each other with no frame and no successful reconnect between them.
struct DropCase {
    const char* name;
    bool inHand;
    int drops;
    const char* lastRequest;  // null: none
};
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class TableControllerDrop : public TableControllerLeave, public ::testing::WithParamInterface<DropCase> {};

// The first drop in a hand uses up the one automatic reconnect and a second turns into a time-out.
// Outside a hand the table is left and the alert tells why.
TEST_P(TableControllerDrop, DuringAHandReconnectsOnceThenTimesOut) {
    build();
    if (GetParam().inHand) startGame();
    for (int i = 0; i < GetParam().drops; ++i) table_->serverDroped(nullptr);
    if (GetParam().lastRequest) {
        ASSERT_FALSE(requestLog.empty());
        // Only the last request is compared: after two drops the log also holds the reconnect from
        // the first.
        EXPECT_EQ(requestLog.back(), GetParam().lastRequest);
        EXPECT_FALSE(tableView_->isLeaving());
    }
    // Leaving and the alert may come a moment after the drop, so they are checked once 0.2 seconds
    // have passed.
    clock().advance(0.2);
    if (!GetParam().inHand) {
        EXPECT_TRUE(tableView_->isLeaving());
        ASSERT_TRUE(alert()->isShowing());
        EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextDropped);
        EXPECT_EQ(alert()->getAction(), "closeGame");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TableControllerDrop,
                         ::testing::Values(DropCase{"FirstInHand", true, 1, "socketReconnet"},
                                           DropCase{"SecondInHand", true, 2, "socketReconnetTimeOut"},
                                           DropCase{"OutsideAHand", false, 1, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The success call gives the automatic attempt back. Without it the second drop would end in the
// time-out, as in the "SecondInHand" case.
TEST_F(TableControllerLeave, AReconnectThatCameBackAllowsAnotherAutomaticOne) {
    build();
    startGame();
    table_->serverDroped(nullptr);
    table_->serverReConnectSuccese();
    table_->serverDroped(nullptr);
    EXPECT_EQ(std::count(requestLog.begin(), requestLog.end(), "socketReconnet"), 2);
}

// The failure only schedules the alert: nothing shows inside the call, and it is up 0.15 seconds
// later.
TEST_F(TableControllerLeave, ConnectFailureAlertsAMomentLater) {
    build();
    table_->SocketConnectError(nullptr);
    EXPECT_FALSE(alert()->isShowing());
    clock().advance(0.15);
    ASSERT_TRUE(alert()->isShowing());
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextConnectFailed);
}

// When the question is null, the event and the request are not read, so they are null as well.
struct LeaveCase {
    const char* name;
    uint32_t owner;
    uint16_t handsPlayed;
    const char* question;  // null: a dissolve vote is asked for
    const char* event;
    const char* request;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class TableControllerLeaveEntry : public TableControllerLeave,
                                  public ::testing::WithParamInterface<LeaveCase> {};

// Once hands have been played, leaving needs a vote and the request goes out at once. Before that
// the player is asked first, and the request follows from the confirm button through the event
// named in the alert.
TEST_P(TableControllerLeaveEntry, AsksOrRequestsByTheStateOfTheMatch) {
    build();
    giveTableInfo(GetParam().owner, GetParam().handsPlayed, 8);
    table_->WeChatGameLeaveGame();
    if (!GetParam().question) {
        EXPECT_TRUE(logged(requestLog, "WeChatReqDismissGame"));
        EXPECT_FALSE(alert()->isShowing());
        // Leaves early because the checks below would read the null strings of this case.
        return;
    }
    ASSERT_TRUE(alert()->isTwoButton());
    EXPECT_EQ(alert()->getText(), GetParam().question);
    EXPECT_EQ(alert()->getEventName(), GetParam().event);
    alert()->pressConfirm();
    EXPECT_TRUE(logged(requestLog, GetParam().request));
}

// The owner's confirmation dissolves the table for the whole room, a guest's only takes him out of
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableControllerLeaveEntry,
    ::testing::Values(LeaveCase{"Started", 42, 2, nullptr, nullptr, nullptr},
                      LeaveCase{"OwnerBeforeFirstHand", kOwnUserId, 0,
                                BQT_NetwrokProcessCenter::kTextOwnerDissolve,
                                BQT_NetwrokProcessCenter::kEventDissolve, "WeChatDissolveTable"},
                      LeaveCase{"GuestBeforeFirstHand", 42, 0, BQT_NetwrokProcessCenter::kTextLeaveRoom,
                                BQT_NetwrokProcessCenter::kEventQuitNotStarted, "WeChatUserLeaveGame"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableControllerLeave, AHandThatEndedWhileAwayIsReportedOnceWhenSeatedAgain) {
    build();
    startGame();
    // Being set back to merely seated while a hand is running means that the hand ended without
    // this client, so the table closes it here and says so.
    table_->userStatusResetToSit();
    ASSERT_TRUE(alert()->isTwoButton());
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextHandOver);
    EXPECT_TRUE(table_->isHandEnded());
    EXPECT_FALSE(table_->isInPlay());
    // Takes the first alert away, so that the check after the second call can tell silence from an
    // alert still on screen.
    alert()->removeChildLayer();
    table_->userStatusResetToSit();
    EXPECT_FALSE(alert()->isShowing());
    // Back from the background with no table on the server: always told, with one button.
    table_->OnEnterForegroundGameEnd();
    ASSERT_TRUE(alert()->isShowing());
    EXPECT_FALSE(alert()->isTwoButton());
    EXPECT_EQ(alert()->getAction(), "closeGame");
}

}  // namespace
}  // namespace table_test
