// The hand at the table: claim results, the end of a hand, the wall counter, the deal, draws and the
// restore of a running hand.

#include <algorithm>

#include "engine/layout/Armature.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "tests/table/TableControllerFixture.h"

namespace table_test {
namespace {

using TableControllerFlow = TableControllerTest;

// Yields log.size() when the entry is absent, so a missing entry compares as later than one that
// is present. Callers that compare two positions must first assert that both entries were logged,
// or the order check could pass or fail for the wrong reason.
size_t indexOf(const std::vector<std::string>& log, const std::string& entry) {
    return size_t(std::find(log.begin(), log.end(), entry) - log.begin());
}

// The flag states whether the claim reaches the tile layer in the same call, ahead of a discard
// that still waits in the queue. It is true just for the claimer who sits at the local chair.
struct ClaimCase {
    uint16_t claimer;
    bool appliedBeforeQueuedDiscard;
};
void PrintTo(const ClaimCase& c, std::ostream* os) {
    *os << "claimer " << c.claimer;
}

class TableControllerClaim : public TableControllerFlow, public ::testing::WithParamInterface<ClaimCase> {};

// Chair 1 discards, then the claim result arrives before a frame has run. The local player's claim
// must show without waiting, while another player's claim joins the queue behind the discard, so
// that the tile is seen to land before it is taken.
TEST_P(TableControllerClaim, LocalClaimAtOnceOthersBehindQueuedTileWork) {
    build(/*ownChair=*/2);
    startGame();
    // Drops what the start logged, so that front() below is the first entry made by the discard or
    // the claim. It also means that the queued discard may not log anything before the frame step.
    tileLog.clear();
    room::wire::OutCard out;
    out.outCardUser = 1;
    out.outCardData = 0x13;
    route(&BQT_NetwrokProcessCenter::outCardEvent, BQT_GameOutCard::createWithNoAutoRelease(out));
    // A discard takes the pointer away and leaves the wall counter.
    EXPECT_TRUE(table_->desk().direction->isVisible());
    EXPECT_FALSE(table_->desk().directionTo->isVisible());
    room::wire::OperateResult res;
    res.operateUser = GetParam().claimer;
    res.provideUser = 1;
    res.operateCode = 0x08;
    // The same tile as the discard. The log prints it in decimal, so 0x13 appears as 19 in the
    // played list entry.
    res.operateCard = 0x13;
    route(&BQT_NetwrokProcessCenter::operateResultEvent, BQT_GameOperateResult::createWithNoAutoRelease(res));

    const std::string result = "gameOperateResult " + std::to_string(GetParam().claimer);
    // The claimed tile leaves the played list at once in both cases.
    EXPECT_EQ(tileLog.front(), "updateOutCardList 19");
    // Read before the clock moves: at this point an entry can only come from work done inside
    // route() itself.
    EXPECT_EQ(logged(tileLog, result), GetParam().appliedBeforeQueuedDiscard);
    // One frame is enough to run the discard, and also the claim queued behind it for claimers 0
    // and 3.
    clock().step();
    ASSERT_TRUE(logged(tileLog, "gameOutCard 1"));
    ASSERT_TRUE(logged(tileLog, result));
    // For claimer 2 the result was logged before the frame, so its index is the lower one. For 0
    // and 3 both entries come from the queue in order of arrival, and the discard is first.
    EXPECT_EQ(indexOf(tileLog, result) < indexOf(tileLog, "gameOutCard 1"),
              GetParam().appliedBeforeQueuedDiscard);
    // The pointer follows the claimer.
    EXPECT_TRUE(table_->desk().direction->isVisible());
    EXPECT_TRUE(table_->desk().directionTo->isVisible());
}

// Chair 2 is the own chair passed to build(), 0 and 3 are the other possible claimers, and chair 1
// is left out because it made the discard.
INSTANTIATE_TEST_SUITE_P(Claimers, TableControllerClaim,
                         ::testing::Values(ClaimCase{2, true}, ClaimCase{0, false}, ClaimCase{3, false}));

// A hand ended with INVALID_CHAIR as provider is the drawn one. The sound, the animation and the
// end state must be there as soon as endGame() returns, while the result screen waits for its
// timer.
TEST_F(TableControllerFlow, DrawnHandPlaysItsAnimationAndSoundAndShowsTheResultAfterOneAndAHalfSeconds) {
    build(/*ownChair=*/1);
    int shown = 0;
    BQT_GameEndInfo* shownRecord = nullptr;
    // The presenter writes into locals of this body through references, so it may only be called
    // while the body is running.
    BQT_TableHooks::setRoundResultPresenter([&](BQT_NetwrokProcessCenter*, BQT_GameEndInfo* end) {
        ++shown;
        shownRecord = end;
    });
    startGame();
    clock().advance(2.0);
    // Cleared after the two seconds, so that the sounds of the start are not in the count taken
    // after the end.
    eng::AudioEngine::getInstance()->clearCalls();
    endGame(room::wire::INVALID_CHAIR);

    eng::Armature* anima = table_->desk().operateAnima;
    EXPECT_TRUE(anima->isVisible());
    EXPECT_EQ(anima->getAnimation()->getCurrentMovementID(), "hu_huangzhuang");
    EXPECT_EQ(anima->getPosition(), table_->desk().animaAt(1)->getPosition());
    EXPECT_EQ(effects("GAME_LOST0"), 1u);
    EXPECT_FALSE(table_->isInPlay());
    EXPECT_TRUE(table_->isHandEnded());
    EXPECT_TRUE(logged(tileLog, "showUserCardAfterGameEnd"));

    // The two advances bracket the delay of 1.5 seconds: nothing at 1.4, exactly one call at 1.6.
    clock().advance(1.4);
    EXPECT_EQ(shown, 0);
    clock().advance(0.2);
    EXPECT_EQ(shown, 1);
    // Compares pointers: the presenter is handed the very record that the table holds, not a copy
    // of it.
    EXPECT_EQ(shownRecord, table_->getGameEndInfo());
}

// With a real chair as provider the same end path must leave out the drawn-hand movement and its
// sound, but still bring up the result once.
TEST_F(TableControllerFlow, WonHandShowsTheResultLaterWithoutTheDrawnHandSound) {
    build(/*ownChair=*/0);
    int shown = 0;
    BQT_TableHooks::setRoundResultPresenter([&](BQT_NetwrokProcessCenter*, BQT_GameEndInfo*) { ++shown; });
    startGame();
    eng::AudioEngine::getInstance()->clearCalls();
    endGame(/*provider=*/3);
    EXPECT_EQ(effects("GAME_LOST0"), 0u);
    EXPECT_NE(table_->desk().operateAnima->getAnimation()->getCurrentMovementID(), "hu_huangzhuang");
    clock().advance(1.6);
    EXPECT_EQ(shown, 1);
}

TEST_F(TableControllerFlow, ResultIsNotShownOnceTheNextHandHasStarted) {
    build();
    int shown = 0;
    BQT_TableHooks::setRoundResultPresenter([&](BQT_NetwrokProcessCenter*, BQT_GameEndInfo*) { ++shown; });
    startGame();
    endGame(2);
    clock().advance(0.5);
    // The new start comes 0.5 seconds into the wait. The clock then runs to 2.0 seconds after the
    // end, well past the 1.5 second delay, so a result timer left running would have raised the
    // count.
    startGame();
    clock().advance(1.5);
    EXPECT_EQ(shown, 0);
}

struct WallCase {
    uint16_t honourRule;
    int expected;
};
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << "honour rule " << c.honourRule;
}

class TableControllerWall : public TableControllerFlow, public ::testing::WithParamInterface<WallCase> {};

// The rule has to reach the table before the start, because the counter is set from it when the
// hand begins. Number and label are compared separately, as the label is a text of its own.
TEST_P(TableControllerWall, CounterStartsFromTheRoomsTileCount) {
    build();
    room::wire::TableUserInfo w = tableInfo(kOwnUserId, 1, 8);
    w.rule.honourRule = GetParam().honourRule;
    table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(w)));
    startGame();
    EXPECT_EQ(table_->getTilesLeft(), GetParam().expected);
    EXPECT_EQ(table_->desk().leastCard->getString(), std::to_string(GetParam().expected));
}

// The two expected counts differ by 28 tiles, and the honour rule is the only input that changes
// between the cases.
INSTANTIATE_TEST_SUITE_P(Rules, TableControllerWall, ::testing::Values(WallCase{1, 135}, WallCase{0, 107}));

TEST_F(TableControllerFlow, WallCounterIsShownOnlyFromZeroTo136) {
    build();
    // An absolute step replaces the count with n, a relative one takes n away from it. The count
    // may leave the range 0 to 136; only the label is hidden then.
    struct Step {
        int n;
        bool absolute;
        int left;
        bool shown;
    };
    // The steps share one counter, so their order matters: 137 is set and hidden, minus 1 gives
    // 136 and shows, minus 136 gives 0 and still shows, minus 1 gives -1 and hides, and setting 5
    // shows it again.
    const Step steps[] = {{137, true, 137, false},
                          {1, false, 136, true},
                          {136, false, 0, true},
                          {1, false, -1, false},
                          {5, true, 5, true}};
    for (const Step& s : steps) {
        table_->displayLeastCard(s.n, s.absolute);
        EXPECT_EQ(table_->getTilesLeft(), s.left);
        EXPECT_EQ(table_->desk().leastCard->isVisible(), s.shown) << s.left;
    }
}

// The state and the deal change inside the start itself, whereas the dice wait for the clock.
TEST_F(TableControllerFlow, GameStartHoldsMessagesDealsAndRollsTheDiceASecondLater) {
    seat(0, kOwnUserId, "me");
    seat(1, 6002, "right");
    build(/*ownChair=*/0);
    // Set beforehand so that the check below proves that the start clears it.
    table_->setGameBegun(true);
    startGame(/*banker=*/1);
    EXPECT_TRUE(BQT_AppData::getInstance()->getMessageHold());
    EXPECT_TRUE(table_->isInPlay());
    EXPECT_FALSE(table_->isGameBegun());
    EXPECT_TRUE(table_->isCiFaceDown());
    EXPECT_TRUE(logged(tileLog, "gameStartByInfo"));
    EXPECT_EQ(table_->desk().operateAnima->getAnimation()->getCurrentMovementID(), "GameStart");
    // The banker mark sits at the banker's seat only.
    EXPECT_TRUE(table_->desk().seat(2)->zhuang->isVisible());
    EXPECT_FALSE(table_->desk().seat(1)->zhuang->isVisible());
    // Records are made for seated players only: chair 1 was filled before the table was built,
    // chair 2 stayed empty.
    EXPECT_TRUE(table_->hasPlayerRecord(1));
    EXPECT_FALSE(table_->hasPlayerRecord(2));

    // The dice are still hidden at 0.9 seconds, out at 1.1, and gone again by 3.1.
    clock().advance(0.9);
    EXPECT_FALSE(table_->desk().siceNode->isVisible());
    clock().advance(0.2);
    EXPECT_TRUE(table_->desk().siceNode->isVisible());
    EXPECT_EQ(table_->desk().sice1->getAnimation()->getCurrentMovementID(), "BQT_DiceA3");
    EXPECT_EQ(table_->desk().sice2->getAnimation()->getCurrentMovementID(), "BQT_DiceB5");
    clock().advance(2.0);
    EXPECT_FALSE(table_->desk().siceNode->isVisible());
}

// The same draw is sent twice. Before the hand it leaves no trace even after a frame; during the
// hand it waits for the next frame instead of running inside route().
TEST_F(TableControllerFlow, DrawsAreQueuedAndIgnoredOutsideAHand) {
    build();
    room::wire::SendCard w;
    w.currentUser = 3;
    route(&BQT_NetwrokProcessCenter::sendCardEvent, BQT_GameSendCard::createWithNoAutoRelease(w));
    clock().step();
    EXPECT_FALSE(logged(tileLog, "gameSendCard 3"));

    startGame();
    route(&BQT_NetwrokProcessCenter::sendCardEvent, BQT_GameSendCard::createWithNoAutoRelease(w));
    EXPECT_FALSE(logged(tileLog, "gameSendCard 3"));
    clock().step();
    EXPECT_TRUE(logged(tileLog, "gameSendCard 3"));
}

// The log prints decimals: mask 0x18 is 24 and card 0x27 is 39. The single candidate has to come
// from the notice's own card, since the notice sets no other tile.
TEST_F(TableControllerFlow, ClaimPromptForAGangNamesTheDiscardAsItsOnlyCandidate) {
    build();
    startGame();
    room::wire::OperateNotify w;
    w.actionMask = 0x18;
    w.actionCard = 0x27;
    route(&BQT_NetwrokProcessCenter::operateNofifyEvent, BQT_GameOperateNotify::createWithNoAutoRelease(w));
    // An empty mask offers no action, so this second notice must not add a prompt; the count of
    // one below depends on that.
    w.actionMask = 0;
    route(&BQT_NetwrokProcessCenter::operateNofifyEvent, BQT_GameOperateNotify::createWithNoAutoRelease(w));
    clock().step();
    // rfind with position 0 tests for a prefix, so prompts are counted whatever mask or card they
    // carry.
    EXPECT_EQ(std::count_if(tileLog.begin(), tileLog.end(),
                            [](const std::string& e) { return e.rfind("gameOperateNotify", 0) == 0; }),
              1);
    EXPECT_TRUE(logged(tileLog, "gameOperateNotify mask=24 gangs=1 card=39"));
}

// The table state is rebuilt inside the call, but the prompt is put off, because the player to
// move (2) is not the local chair (1).
TEST_F(TableControllerFlow, RestoreOfARunningHandRebuildsTheTableAndItsPendingPrompt) {
    seat(1, kOwnUserId, "me");
    build(/*ownChair=*/1);
    // Raised first so that the restore can be seen to lower it.
    BQT_AppData::getInstance()->connectionLost = true;
    room::wire::StatusPlay w;
    w.bankerUser = 3;
    w.currentUser = 2;
    w.actionMask = 0x10;
    w.actionCard = 0x22;
    // The counter ends one below the record's figure, 60 becoming 59, so the number on the desk is
    // not a plain copy of this field.
    w.leftCardCount = 60;
    w.ciCard = 0x31;
    route(&BQT_NetwrokProcessCenter::gamePlayUnderUserOffLine,
          BQT_GameStatusPlay::createWithNoAutoRelease(w));

    EXPECT_TRUE(table_->isInPlay());
    EXPECT_TRUE(table_->isMatchStarted());
    EXPECT_TRUE(logged(tileLog, "recoverySceneUnderUserOffLine"));
    EXPECT_FALSE(table_->isCiFaceDown());
    EXPECT_EQ(table_->getCiTile(), 0x31);
    EXPECT_TRUE(table_->desk().flowerPic->isVisible());
    EXPECT_EQ(table_->getTilesLeft(), 59);
    EXPECT_TRUE(table_->desk().directionTo->isVisible());
    // Own chair 1 and banker 3 give (3 - 1 + 4) % 4 + 1 = 3, which here happens to equal the chair
    // number.
    EXPECT_TRUE(table_->desk().seat(3)->zhuang->isVisible());
    EXPECT_FALSE(BQT_AppData::getInstance()->connectionLost);
    // Someone else is to move: the claim prompt comes back a moment later.
    EXPECT_FALSE(logged(tileLog, "gameOperateNotify mask=16 gangs=1 card=34"));
    clock().advance(0.05);
    EXPECT_TRUE(logged(tileLog, "gameOperateNotify mask=16 gangs=1 card=34"));
}

// When the local chair itself is to move, the pending action goes through a gang check with the
// saved mask and card. It runs inside the restore, so no clock step is needed.
TEST_F(TableControllerFlow, RestoreWhileTheLocalPlayerIsToMoveRetestsHisGang) {
    build(/*ownChair=*/1);
    room::wire::StatusPlay w;
    w.currentUser = 1;
    w.actionMask = 0x10;
    w.actionCard = 0x05;
    w.leftCardCount = 40;
    route(&BQT_NetwrokProcessCenter::gamePlayUnderUserOffLine,
          BQT_GameStatusPlay::createWithNoAutoRelease(w));
    EXPECT_TRUE(logged(tileLog, "gamePlayOffLineTestGangCard mask=16 card=5"));
}

// A restore can run while chairs are still empty. The record must then be filled in when the
// player is seated, and the separate list of names has to follow as well.
TEST_F(TableControllerFlow, PlayersSeatedAfterARestoreStillGetTheirRecords) {
    seat(0, 1001, "Me");
    build(/*ownChair=*/0);
    room::wire::StatusPlay w;
    w.currentUser = 2;
    w.leftCardCount = 40;
    route(&BQT_NetwrokProcessCenter::gamePlayUnderUserOffLine,
          BQT_GameStatusPlay::createWithNoAutoRelease(w));
    EXPECT_FALSE(table_->getPlayerRecord(2).present);
    // The others' records come after the scene.
    seat(2, 1003, "Opposite");
    EXPECT_TRUE(table_->getPlayerRecord(2).present);
    EXPECT_EQ(table_->getPlayerRecord(2).nickname, "Opposite");
    EXPECT_EQ(table_->getPlayerNames()[2], "Opposite");
}

}  // namespace
}  // namespace table_test
