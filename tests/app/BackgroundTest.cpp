/*
 * Checks what happens to a table when the application goes to the background and returns.
 * LB_KeyManager receives both events, BQT_BackGroundControl asks the installed table about its
 * state and then tells it what to do, and FakeTable records those actions. The tests compare the
 * whole list of calls, so the order counts and so does an action that must not happen. Flags set
 * on leaving decide what the return does.
 */
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/WaitingLayer.h"

namespace {

// A table whose state the test sets; it writes down what it is asked to do.
class FakeTable : public BQT_BackGroundTable {
  public:
    // The defaults describe a running match with its room view open, so each test changes only
    // what differs from that.
    bool controller = true, started = true, over = false, roomView = true;
    std::vector<std::string> calls;

    // The queries leave no entry in calls, which therefore holds actions only.
    bool hasTableController() const override { return controller; }
    bool isMatchStarted() const override { return started; }
    bool isMatchOver() const override { return over; }
    bool hasRoomView() const override { return roomView; }
    void closeRoomConnection() override { calls.push_back("close"); }
    void setConnectionLost(bool lost) override { calls.push_back(lost ? "lost" : "found"); }
    void returnToLobby(int reason) override { calls.push_back("lobby " + std::to_string(reason)); }
    void leaveFinishedMatch() override { calls.push_back("leave"); }
    void reconnectRoom() override { calls.push_back("reconnect"); }
};

using Calls = std::vector<std::string>;

}  // namespace

class BackgroundTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The waiting indicator is looked up among this scene's children, so a scene has to run
        // before any event.
        scene_ = runScene();
        BQT_BackGroundControl::installTable(&table_);
        // 4 is one of the two handled tags, so events are acted on unless a test picks another
        // one.
        LB_KeyManager::getInstance()->SetCurGameTag(4);
    }
    void background() { LB_KeyManager::getInstance()->applicationDidEnterBackground(); }
    void foreground() { LB_KeyManager::getInstance()->applicationWillEnterForeground(); }
    bool waiting() const { return scene_->getChildByName(WaitingLayer::kName) != nullptr; }

    FakeTable table_;
    eng::Scene* scene_ = nullptr;
};

TEST_F(BackgroundTest, OnlyGameTagsOneAndFourAreHandled) {
    const struct {
        int tag;
        bool handled;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, false}};
    for (const auto& c : cases) {
        table_.calls.clear();
        // A new control object clears the flags left by the previous case, so that tag 2 does not
        // inherit them from tag 1. The installed table outlasts this, as the handled tags still
        // reach it.
        BQT_BackGroundControl::destroyInstance();
        LB_KeyManager::getInstance()->SetCurGameTag(c.tag);
        background();
        EXPECT_EQ(!table_.calls.empty(), c.handled) << "tag " << c.tag;
        EXPECT_EQ(BQT_BackGroundControl::getInstance()->isLeftFromTable(), c.handled) << "tag " << c.tag;
    }
}

TEST_F(BackgroundTest, BeforeTheFirstHandThePlayerGoesToTheLobbyAndIsNotReconnected) {
    table_.started = false;
    background();
    EXPECT_EQ(table_.calls, (Calls{"close", "lost", "lobby 11"}));
    BQT_BackGroundControl* c = BQT_BackGroundControl::getInstance();
    EXPECT_TRUE(c->isLeftFromTable());
    EXPECT_TRUE(c->isMatchNotStarted());
    EXPECT_TRUE(c->isDroppedOnLeave());

    table_.calls.clear();
    foreground();
    // The player has already been sent to the lobby, so the return makes no call and only clears
    // the two flags.
    EXPECT_TRUE(table_.calls.empty());
    EXPECT_FALSE(c->isMatchNotStarted());
    EXPECT_FALSE(c->isDroppedOnLeave());
    EXPECT_FALSE(waiting());
}

TEST_F(BackgroundTest, BeforeTheFirstHandWithoutARoomViewOnlyTheLobbyRemains) {
    table_.started = false;
    table_.roomView = false;
    background();
    // Closing the connection and marking it lost depend on a room view; going to the lobby does
    // not.
    EXPECT_EQ(table_.calls, (Calls{"lobby 11"}));
}

TEST_F(BackgroundTest, DuringAMatchTheConnectionClosesAndComesBackWithTheWaitingIndicator) {
    background();
    EXPECT_EQ(table_.calls, (Calls{"close", "lost"}));
    EXPECT_TRUE(BQT_BackGroundControl::getInstance()->isDroppedOnLeave());
    table_.calls.clear();
    foreground();
    // "lost" after "reconnect" means that the table is marked as disconnected again once the new
    // connection has been asked for; the return itself never reports "found".
    EXPECT_EQ(table_.calls, (Calls{"reconnect", "lost"}));
    EXPECT_TRUE(waiting());
    EXPECT_FALSE(BQT_BackGroundControl::getInstance()->isDroppedOnLeave());

    table_.calls.clear();
    foreground();  // a second return has nothing left to reconnect
    // The first return cleared the dropped flag, and that is what keeps the second from
    // reconnecting twice.
    EXPECT_TRUE(table_.calls.empty());
}

TEST_F(BackgroundTest, DuringAMatchWithoutARoomViewNothingIsClosedOrReconnected) {
    table_.roomView = false;
    background();
    EXPECT_TRUE(table_.calls.empty());
    // Leaving from a table and having dropped its connection are separate facts: here the first is
    // set although nothing was closed.
    EXPECT_TRUE(BQT_BackGroundControl::getInstance()->isLeftFromTable());
    foreground();
    EXPECT_TRUE(table_.calls.empty());
    EXPECT_FALSE(waiting());
}

TEST_F(BackgroundTest, AfterTheMatchTheTableIsLeft) {
    // started stays true, so this also shows that a finished match is tested ahead of a running
    // one. Neither flag is set, which leaves nothing to restore on return.
    table_.over = true;
    background();
    EXPECT_EQ(table_.calls, (Calls{"leave"}));
    EXPECT_FALSE(BQT_BackGroundControl::getInstance()->isLeftFromTable());
    EXPECT_FALSE(BQT_BackGroundControl::getInstance()->isDroppedOnLeave());
}

TEST_F(BackgroundTest, AwayFromATableComingBackRemovesTheWaitingIndicator) {
    table_.controller = false;
    // The indicator is added by hand because without a table controller the events never show one;
    // the return must still remove it.
    CommonMethod::addWaitingLayer(1);
    ASSERT_TRUE(waiting());
    background();
    EXPECT_TRUE(table_.calls.empty());
    foreground();
    EXPECT_FALSE(waiting());
}
