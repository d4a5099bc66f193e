// Records built from their wire bytes: every field arrives with its value, texts converted from GBK,
// and the receiver holds the only reference.

#include "tests/room/RoomFixture.h"

namespace roomtest {
namespace {

namespace w = room::wire;

// Keeps the posted records (retained, as a listener that keeps one must) and copies of the other data.
class Records : public RoomTest {
  protected:
    // The user data is an untyped pointer, so the event name has to tell what it is. The two named
    // branches copy data that is not handled as an eng::Ref; everything else is cast to one. An
    // event that posts another kind of data needs its own branch here, or the cast is undefined
    // behaviour.
    void onPost(const std::string& name, eng::EventCustom* e) override {
        if (name == "EVENT_LOGON_ERROR") {
            logonError = *static_cast<BQT_LogonErrorInfo*>(e->getUserData());
        } else if (name == "EVENT_SERVER_ONLINECOUNT" || name == "EVENT_WECHAT_UPDATE_ROOM_INFO") {
            counts = *static_cast<BQT_OnlineCountList*>(e->getUserData());
        } else if (e->getUserData()) {
            // Each new record replaces the one before, so a test has to look at a record before it
            // dispatches the next message that posts one.
            kept = eng::RefPtr<eng::Ref>(static_cast<eng::Ref*>(e->getUserData()));
        }
    }
    template <class R>
    R* keptAs() const {
        // Null when nothing has been kept or the last record is of another type, so the tests
        // check the pointer before they read through it.
        return dynamic_cast<R*>(kept.get());
    }

    eng::RefPtr<eng::Ref> kept;
    BQT_LogonErrorInfo logonError;
    BQT_OnlineCountList counts;
};

// The fields get values that differ from each other, so a record that reads a neighbouring field
// or swaps two of them fails on a getter.
TEST_F(Records, GameStart) {
    w::GameStart g;
    g.startCard = 0x25;
    g.bankerUser = 3;
    g.dice1 = 4;
    g.dice2 = 5;
    // Wider than the record keeps: 0x1250 arrives as 0x50.
    g.actionMask = 0x1250;
    for (uint8_t i = 0; i < 14; ++i) g.cardData[i] = static_cast<uint8_t>(0x01 + i);
    g.ciCard = 0x17;
    g.extraFlags = 0x3000;
    g.needGangCi = 0x21;
    ASSERT_TRUE(dispatchRecord(100, 100, g));
    auto* r = table.last<BQT_GameStartInfo>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getStartCard(), 0x25);
    EXPECT_EQ(r->getBankerUser(), 3);
    EXPECT_EQ(r->getSiceFirst(), 4);
    EXPECT_EQ(r->getSiceSecond(), 5);
    EXPECT_EQ(r->getActionMask(), 0x50) << "only the low byte of the mask is kept";
    EXPECT_EQ(r->getCardData(), g.cardData);
    EXPECT_EQ(r->getCiCard(), 0x17);
    EXPECT_EQ(r->getExtraFlags(), 0x3000u);
    EXPECT_EQ(r->getNeedGangCi(), 0x21);
}

TEST_F(Records, DiscardDrawAndClaimResult) {
    // The wire record lists the user first, then the card; the last value is not looked at.
    ASSERT_TRUE(dispatchRecord(100, 101, w::OutCard{2, 0x19, 0}));
    auto* out = table.last<BQT_GameOutCard>();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getOutCardUser(), 2);
    EXPECT_EQ(out->getOutCardData(), 0x19);

    w::SendCard s;
    s.cardData = 0x33;
    s.actionMask = 0x50;
    s.currentUser = 1;
    s.extraFlags = 0x4000;
    s.needGangCi = 0x07;
    ASSERT_TRUE(dispatchRecord(100, 102, s));
    auto* draw = table.last<BQT_GameSendCard>();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->getValue(), 0x33);
    EXPECT_EQ(draw->getMask(), 0x50);
    EXPECT_EQ(draw->getCurrentUser(), 1);
    EXPECT_EQ(draw->getExtraFlags(), 0x4000u);
    EXPECT_EQ(draw->getNeedGangCi(), 0x07);

    w::OperateResult o;
    o.operateUser = 1;
    o.provideUser = 3;
    o.operateCode = 16;
    o.operateCard = 0x29;
    ASSERT_TRUE(dispatchRecord(100, 104, o));
    auto* result = table.last<BQT_GameOperateResult>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getUser(), 1);
    EXPECT_EQ(result->getProvider(), 3);
    EXPECT_EQ(result->getOperateCode(), 16);
    EXPECT_EQ(result->getOperateCard(), 0x29);
    // One entry for each of the three dispatches above, each record arriving with a single
    // reference.
    EXPECT_EQ(table.countsOnArrival, (std::vector<unsigned>{1, 1, 1}));
    // Counted again after dispatch has returned: had the sending side kept its reference as well,
    // the count would be 2.
    for (const auto& r : table.records) EXPECT_EQ(r->getReferenceCount(), 1u) << "only the table's own reference is left";
}

TEST_F(Records, ClaimPromptStartsWithItsClientFieldsCleared) {
    w::OperateNotify n;
    // Junk in the unused fields, here and in unused12, shows up if the record reads from a wrong
    // offset or lets these bytes into its client fields.
    n.unused0 = 0xBEEF;
    n.actionMask = 0x18;
    n.actionCard = 0x08;
    n.extraFlags = 0x1000;
    n.unused12 = 0xFFFF;
    n.needGangCi = 0x12;
    ASSERT_TRUE(dispatchRecord(100, 103, n));
    auto* r = table.last<BQT_GameOperateNotify>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getMask(), 0x18);
    EXPECT_EQ(r->getOperateNotifyCard(), 0x08);
    EXPECT_EQ(r->getExtraFlags(), 0x1000u);
    EXPECT_EQ(r->getNeedGangCi(), 0x12);
    // These four have no value in the message above. The client fills them in later, so a record
    // fresh from the wire must start with false, zero and four empty candidates.
    EXPECT_FALSE(r->getSelfProvide());
    EXPECT_FALSE(r->getMutableGang());
    EXPECT_EQ(r->getGangCount(), 0);
    EXPECT_EQ(r->getGangCards(), (std::array<uint8_t, 4>{}));

    // The table builds the same record locally and fills it in.
    eng::RefPtr<BQT_GameOperateNotify> local =
        eng::RefPtr<BQT_GameOperateNotify>::adopt(BQT_GameOperateNotify::createWithNoAutoRelease());
    // Without wire bytes the record starts from zero, so the table can set just the fields it
    // needs.
    EXPECT_EQ(local->getMask(), 0);
    EXPECT_EQ(local->getOperateNotifyCard(), 0);
    local->setOperateNotifyCard(0x15);
    local->setGangCount(1);
    local->setGangCard(0, 0x15);
    local->setGangCard(4, 0x99);  // outside the four candidates: ignored
    EXPECT_EQ(local->getOperateNotifyCard(), 0x15);
    // Slot 0 holds the card that was set, and the write to index 4 left the other three at zero.
    EXPECT_EQ(local->getGangCards(), (std::array<uint8_t, 4>{0x15, 0, 0, 0}));
}

TEST_F(Records, HandEnd) {
    w::GameEnd e;
    e.provideUser = 2;
    e.provideCard = 0x17;
    e.chiHuKind = {0, 0x1000, 0, 0};
    e.chiHuRight = {1, 2, 3, 4};
    // The score arrays hold negative values on purpose: a getter that lost the sign would turn -9
    // into a large positive number.
    e.gameScore = {-9, 27, -9, -9};
    e.mingGangScore = {-2, 6, -2, -2};
    e.anGangScore = {4, -4, 4, -4};
    e.ciHuScore = {-3, 9, -3, -3};
    e.cardCount = {13, 14, 13, 10};
    // The seat goes into the high four bits and the position plus one into the low four, so no two
    // cells are equal and swapped indexes show. Seat 2, position 3 gives 2 * 16 + 3 + 1 = 0x24.
    for (size_t s = 0; s < 4; ++s)
        for (size_t i = 0; i < 14; ++i) e.cardData[s][i] = static_cast<uint8_t>(s * 16 + i + 1);
    e.seatValue = 1;
    // If ciCard were taken from this byte, the getter would return 0x77 instead of 0x17.
    e.unused162 = 0x77;
    e.ciCard = 0x17;
    ASSERT_TRUE(dispatchRecord(100, 105, e));
    auto* r = table.last<BQT_GameEndInfo>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getProvideUser(), 2);
    EXPECT_EQ(r->getProvideCard(), 0x17);
    EXPECT_EQ(r->dwChiHuKindFun(), e.chiHuKind);
    EXPECT_EQ(r->chiHuRight(), e.chiHuRight);
    EXPECT_EQ(r->lGameScoreFun(), e.gameScore);
    EXPECT_EQ(r->lMingGangScoreFun(), e.mingGangScore);
    EXPECT_EQ(r->lAnGangScoreFun(), e.anGangScore);
    EXPECT_EQ(r->lCiHuScoreFun(), e.ciHuScore);
    EXPECT_EQ(r->cbCardCountFun(), e.cardCount);
    EXPECT_EQ(r->cardData(), e.cardData);
    EXPECT_EQ(r->getSeatValue(), 1);
    EXPECT_EQ(r->getCiCard(), 0x17);
}

TEST_F(Records, PrivateRoomState) {
    w::TableUserInfo t;
    t.roomNumber = 654321;
    t.ownerUserId = 1001;
    t.countdown = 300;
    t.handsPlayed = 3;
    t.roomEnded = 1;
    // In wire order: hands per match 8, ci rule 1, honour rule 0, gang base 2, ci base 5,
    // self-draw multiplier 3. The getters below check them in the same order.
    t.rule = w::RoomRule{8, 1, 0, 2, 5, 3};
    // Each counter tells its seat and column: seat 2 holds 200 to 206.
    for (size_t s = 0; s < 4; ++s)
        for (size_t c = 0; c < 7; ++c) t.counters[s][c] = static_cast<uint32_t>(s * 100 + c);
    ASSERT_TRUE(dispatchRecord(100, 111, t));
    auto* r = table.last<WeChatBQT_GameTableUserInfo>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getRoomNumber(), 654321u);
    EXPECT_EQ(r->getOwnerUserId(), 1001u);
    EXPECT_EQ(r->getCountdown(), 300u);
    EXPECT_EQ(r->getHandsPlayed(), 3);
    EXPECT_TRUE(r->getRoomEnded());
    EXPECT_EQ(r->getHandsPerMatch(), 8);
    EXPECT_EQ(r->getCiRule(), 1);
    EXPECT_EQ(r->getHonourRule(), 0);
    EXPECT_EQ(r->getGangBase(), 2);
    EXPECT_EQ(r->getCiBase(), 5);
    EXPECT_EQ(r->getSelfDrawMultiplier(), 3);
    EXPECT_EQ(r->getCounters(2), t.counters[2]);
    // The total score is column 1 of a seat's seven counters, so seat 3 gives 3 * 100 + 1 = 301.
    EXPECT_EQ(r->getTotalScore(3), 301u);

    w::DismissGameInfo d;
    // Seats 0 and 3 are read back below, the two ends of the array, and their values differ.
    d.voteState = {1, 2, 3, 5};
    d.secondsLeft = 60;
    d.kind = 1;
    ASSERT_TRUE(dispatchRecord(100, 115, d));
    auto* vote = table.last<WeChatBQT_DismissGameInfo>();
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(vote->getVoteState(0), 1);
    EXPECT_EQ(vote->getVoteState(3), 5);
    EXPECT_EQ(vote->getSecondsLeft(), 60u);
    EXPECT_EQ(vote->getKind(), 1);

    // Unlike the user messages 2/100 to 2/102, which go to the delegate, this one ends up at the
    // table. The nines fill the tail of the record and must not leak into the id or the card
    // count.
    ASSERT_TRUE(dispatchRecord(2, 118, w::UserProps{777, 12, 0, {9, 9, 9, 9}}));
    auto* props = table.last<WeChatBQT_GameUserProps>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->getUserId(), 777u);
    EXPECT_EQ(props->getRoomCardCount(), 12);
}

TEST_F(Records, ReadyAndOfflineFlagsGoSeatBySeat) {
    // Byte i belongs to seat i, and any nonzero byte counts as ready: the 2 for seat 2 is reported
    // as 1.
    ASSERT_TRUE(dispatch(100, 110, Bytes{1, 0, 2, 0}));
    EXPECT_EQ(takeLog(),
              "displayUserReady(0,1) displayUserReady(1,0) displayUserReady(2,1) displayUserReady(3,0)");
    // The offline call takes the flag first and the seat second, the reverse of the ready call.
    // Byte 3 is 1, so seat 3 is reported as (1,3).
    ASSERT_TRUE(dispatch(100, 134, Bytes{0, 1, 0, 1}));
    EXPECT_EQ(
        takeLog(),
        "displayUserOffline(0,0) displayUserOffline(1,1) displayUserOffline(0,2) displayUserOffline(1,3)");
}

TEST_F(Records, Scenes) {
    w::StatusPlay p;
    p.baseValue = 5;
    p.bankerUser = 1;
    p.currentUser = 2;
    p.actionCard = 0x13;
    p.actionMask = 0x18;
    p.leftCardCount = 61;
    p.outCardUser = 3;
    p.outCardData = 0x22;
    // Seat 2 has 55 discards, and the next line fills the last of them, at index 54, to show that
    // the long array arrives to its end.
    p.discardCount = {3, 0, 55, 1};
    p.discardCard[2][54] = 0x37;
    p.cardCount = {13, 10, 7, 13};
    // The fourteenth slot, although the count for seat 0 is 13: the whole hand array is passed on,
    // not just the counted cards.
    p.cardData[0][13] = 0x29;
    p.sendCardData = 0x29;
    p.weaveCount = {0, 1, 2, 0};
    // The second weave of seat 2, in line with its weave count of 2.
    p.weaveItems[2][1] = w::WeaveItem{16, 0x05, 0, 2, 0};
    p.ciCard = 0x31;
    p.extraFlags = 0x2000;
    p.needGangCi = 0x05;
    // Must come before the scene itself. All three scenes travel as 101/101, and the status set
    // last decides which record the body is read as: 102 the running hand, 103 the pause between
    // hands, 0 the idle table.
    sceneStatus(102);
    ASSERT_TRUE(dispatchRecord(101, 101, p));
    auto* play = table.last<BQT_GameStatusPlay>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getBaseValue(), 5u);
    EXPECT_EQ(play->getBankerUser(), 1);
    EXPECT_EQ(play->getCurrentUser(), 2);
    EXPECT_EQ(play->getActionCard(), 0x13);
    EXPECT_EQ(play->getActionMask(), 0x18);
    EXPECT_EQ(play->getLeftCardCount(), 61);
    EXPECT_EQ(play->getOutCardUser(), 3);
    EXPECT_EQ(play->cbOutCardData(), 0x22);
    EXPECT_EQ(play->cbDiscardCountFun(), p.discardCount);
    EXPECT_EQ(play->cbDiscardCardFun()[2][54], 0x37);
    EXPECT_EQ(play->getCardCount(), p.cardCount);
    EXPECT_EQ(play->cbCardDataFun()[0][13], 0x29);
    EXPECT_EQ(play->getSendCardData(), 0x29);
    EXPECT_EQ(play->cbWeaveCountFun(), p.weaveCount);
    EXPECT_EQ(play->WeaveItemArrayFun()[2][1], p.weaveItems[2][1]);
    EXPECT_EQ(play->getCiCard(), 0x31);
    EXPECT_EQ(play->getExtraFlags(), 0x2000u);
    EXPECT_EQ(play->getNeedGangCi(), 0x05);

    w::StatusEnd e;
    e.baseValue = 7;
    e.ciCard = 0x12;
    e.discardCount = {1, 2, 3, 4};
    // The last of the four discards counted for seat 3.
    e.discardCard[3][3] = 0x09;
    e.weaveCount = {1, 0, 0, 0};
    e.weaveItems[0][0] = w::WeaveItem{8, 0x31, 1, 3, 0};
    e.leftCardCount = 12;
    // Switches the same message pair to the next layout; with the status still at 102, a body of
    // this size would be refused.
    sceneStatus(103);
    ASSERT_TRUE(dispatchRecord(101, 101, e));
    auto* between = table.last<WeChatBQT_GameStatusEnd>();
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->getBaseValue(), 7u);
    EXPECT_EQ(between->getCiCard(), 0x12);
    EXPECT_EQ(between->cbDiscardCountFun(), e.discardCount);
    EXPECT_EQ(between->cbDiscardCardFun()[3][3], 0x09);
    EXPECT_EQ(between->cbWeaveCountFun(), e.weaveCount);
    EXPECT_EQ(between->WeaveItemArrayFun()[0][0], e.weaveItems[0][0]);
    EXPECT_EQ(between->getLeftCardCount(), 12);

    sceneStatus(0);
    // The other numbers fill the rest of the record; the base value is the one field read back.
    ASSERT_TRUE(dispatchRecord(101, 101, w::StatusFree{123456, 1, 2, 3, {}}));
    auto* idle = table.last<BQT_GameStatusFree>();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->getBaseValue(), 123456u);
}

TEST_F(Records, UserHeadWithAChineseNickname) {
    w::PrivateUserHead h;
    h.faceId = 3;
    h.userId = 4242;
    h.gameId = 880011;
    // The wire carries GBK, two bytes for each of these characters, and the record must hand out
    // UTF-8, three bytes for each.
    w::setText(h.account, gbk("张三丰"));
    h.gender = 2;
    h.address = {10, 0, 0, 7};
    h.tableId = 12;
    h.chairId = 1;
    h.userStatus = 2;
    h.score.gold = 5000;
    h.score.winCount = 7;
    ASSERT_TRUE(dispatchRecord(2, 100, h));
    ASSERT_EQ(delegate.users.size(), 1u);
    const GlobalUserData& u = *delegate.users[0];
    EXPECT_EQ(u.getUserId(), 4242u);
    EXPECT_EQ(u.getGameId(), 880011u);
    EXPECT_EQ(u.getAccount(), "张三丰");
    EXPECT_EQ(u.getGender(), 2);
    EXPECT_EQ(u.getAddressText(), "10.0.0.7");
    EXPECT_EQ(u.getChairId(), 1);
    EXPECT_EQ(u.getScore().gold, 5000);
    // The delegate's list holds the one reference that is left after dispatch.
    EXPECT_EQ(u.getReferenceCount(), 1u);
}

TEST_F(Records, UserScoreCarriesOnlyTheIdAndTheScore) {
    w::UserScore s;
    // An id read from the start of the body would come out as 4294967295 instead of 4242.
    s.unused0 = 0xFFFFFFFF;
    s.userId = 4242;
    s.score.gold = -15;
    s.score.experience = 99;
    ASSERT_TRUE(dispatchRecord(2, 102, s));
    ASSERT_EQ(delegate.users.size(), 1u);
    const GlobalUserData& u = *delegate.users[0];
    EXPECT_EQ(u.getUserId(), 4242u);
    EXPECT_EQ(u.getScore(), s.score);
    // Seat numbers start at 0, so a chair left at zero would point at a real seat.
    EXPECT_EQ(u.getChairId(), w::INVALID_CHAIR) << "it names no seat";
}

TEST_F(Records, PostedTextsAreUtf8) {
    w::SitFailed f;
    w::setText(f.text, gbk("桌子已满"));
    ASSERT_TRUE(dispatchRecord(2, 103, f));
    ASSERT_NE(keptAs<BQT_GameSitFailed>(), nullptr);
    EXPECT_EQ(keptAs<BQT_GameSitFailed>()->getText(), "桌子已满");

    ASSERT_TRUE(dispatchRecord(10, 100, w::SystemMessage{0x1002, gbk("房间已经解散")}));
    auto* m = keptAs<BQT_GameMessage>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getType(), 0x1002);
    EXPECT_EQ(m->getText(), "房间已经解散");
    // The length is that of the wire text with its terminator, not of the converted one: six
    // characters make 12 bytes in GBK, so 13, while the UTF-8 text has 18.
    EXPECT_EQ(m->getLength(), gbk("房间已经解散").size() + 1);

    ASSERT_TRUE(dispatchRecord(1, 101, w::LogonError{55, gbk("密码错误")}));
    // Logon errors are copied into their own member by onPost, so the system message before this
    // is still the kept record.
    EXPECT_EQ(logonError.errorCode, 55);
    EXPECT_EQ(logonError.text, "密码错误");

    w::UserChat c;
    c.chairId = 2;
    c.voiceLanguage = 1;
    c.phraseId = 0;
    w::setText(c.text, "你好 hi");  // free text travels as typed
    ASSERT_TRUE(dispatchRecord(100, 109, c));
    auto* chat = keptAs<BQT_GameUserChat>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getChairId(), 2);
    EXPECT_EQ(chat->getVoiceLanguage(), 1);
    EXPECT_EQ(chat->getPhraseId(), 0);
    // The same UTF-8 bytes come out as went in; this field must not pass through the GBK
    // conversion that the other texts here need.
    EXPECT_EQ(chat->getText(), "你好 hi");
}

TEST_F(Records, LogonInfoTableStatusAndOnlineCounts) {
    ASSERT_TRUE(dispatchRecord(1, 104, w::LogonInfo{9, 0, 1, {}}));
    ASSERT_NE(keptAs<BQT_GameLogonInfo>(), nullptr);
    EXPECT_EQ(keptAs<BQT_GameLogonInfo>()->getServerId(), 9);

    // 300 does not fit in one byte, so the table id is shown to be read from both of its bytes.
    ASSERT_TRUE(dispatchRecord(4, 101, w::TableStatus{300, 1, 2}));
    auto* t = keptAs<Sundry::TableStatusInfo>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getTableId(), 300);
    EXPECT_EQ(t->getLock(), 1);
    EXPECT_EQ(t->getStatus(), 2);

    // Each entry is kind, server and count in 8 bytes. 70000 needs more than 16 bits: a count cut
    // to two bytes would read 4464.
    ASSERT_TRUE(dispatchRecord(11, 101, w::OnlineCountList{{{106, 7, 120}, {106, 8, 70000}}}));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]->getKindId(), 106);
    EXPECT_EQ(counts[0]->getServerId(), 7);
    EXPECT_EQ(counts[0]->getOnlineCount(), 120u);
    EXPECT_EQ(counts[1]->getServerId(), 8);
    EXPECT_EQ(counts[1]->getOnlineCount(), 70000u);
}

TEST_F(Records, VoiceChatAddress) {
    w::VoiceChat v;
    v.chairId = 3;
    w::setText(v.text, "http://voice.example/abc.amr");
    ASSERT_TRUE(dispatchRecord(100, 133, v));
    // The log names just the chair, so the address is checked on its own in the next line.
    EXPECT_EQ(takeLog(), "onUserVoiceChat(3)");
    EXPECT_EQ(table.voiceAddress, "http://voice.example/abc.amr");
}

TEST_F(Records, UserStatusIsForwardedFieldByField) {
    // No record is built for this message. The values reach the delegate as plain arguments in
    // wire order, with the filler at the end left out.
    ASSERT_TRUE(dispatchRecord(2, 101, w::UserStatus{4242, 17, 3, 5, {}}));
    EXPECT_EQ(takeLog(), "delegate.updateUserStatusByID(4242,17,3,5)");
}

}  // namespace
}  // namespace roomtest
