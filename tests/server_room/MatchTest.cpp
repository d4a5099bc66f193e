// Whole hands and matches over the wire: the bao ci phase and its payer, drawn hands, the
// counters and records of a four-hand match, and the dissolve vote.

#include <gtest/gtest.h>

#include "server/room/GbkText.h"
#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using gt::act;
using gt::play;
using gt::tile;
using Scores = std::array<std::int32_t, 4>;

// 136 - 52 - 1 - 1 = 82 tiles are left to draw when the hand starts. The bao ci thresholds are
// checked by counting draws down from here.
constexpr int kWallAfterDeal = 136 - 4 * 13 - 1 - 1;  // the banker's fourteenth and the ci tile are out

// Builds a discard from a tile code instead of tile text, for tiles known only once they have been
// drawn.
gt::Act playOf(game::Chair chair, std::uint8_t t) {
    return gt::Act{true, chair, t, 0, false};
}

// One banker's hand that can declare the listed gangs at once. The threshold is 9 less the number
// of gangs.
struct BaoCase {
    const char* bankerHand;
    const char* fourteenth;
    std::vector<const char*> gangs;
    int threshold;
};

// gtest finds this by argument-dependent lookup and uses it for the parameter in failure messages,
// where it would otherwise print raw bytes.
void PrintTo(const BaoCase& c, std::ostream* os) {
    *os << c.threshold << " tiles";
}

class ServerRoomBaoCi : public RoomFixture, public ::testing::WithParamInterface<BaoCase> {};

// Announced right after the draw that leaves 9 tiles, 8 after one gang, 7 after two; the hand
// then runs out and, drawn, scores nothing, not even its gangs.
TEST_P(ServerRoomBaoCi, AnnouncedAtItsThresholdAndADrawnHandScoresNothing) {
    const BaoCase& k = GetParam();
    // Starts from a script whose hand ends drawn and replaces only what the case needs: the
    // banker's tiles, his fourteenth and the ci tile.
    gt::Script s = gt::drawnScript(0);
    s.hands[0] = k.bankerHand;
    s.fourteenth = k.fourteenth;
    s.ci = "9s";
    // The deal has to be queued before seatFour(), because the hand starts as soon as the fourth
    // player is ready.
    deals_.push(gt::buildDeal(s));
    Table t = seatFour();

    int draws = 0;
    // The tile the banker will throw away. It begins as his fourteenth, and each gang replaces it
    // with the tile drawn to make up for the four laid down.
    std::uint8_t last = t.start[0].cardData[13];
    for (const char* g : k.gangs) {
        step(t, act(0, wire::WIK_GANG, g));
        last = t[0].expectRecord<wire::SendCard>(wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD).cardData;
        // Replacement tiles come out of the same wall, so they count as draws.
        ++draws;
    }
    sendAct(t, playOf(0, last));
    std::array<int, 4> announcements{};
    // Plays on until chair 0 sees the announcement. Draws are counted only from chair 0's
    // messages, since counting the same draw at several chairs would inflate the number.
    const auto bao = playOn(t, [&](const Seen& seen) {
        const bool isBao = seen.packet.is(wire::MDM_GF_GAME, wire::SUB_S_BAO_CI_START);
        if (isBao) ++announcements[seen.chair];
        if (seen.chair != 0) return false;
        if (seen.packet.is(wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD)) ++draws;
        return isBao;
    });
    ASSERT_TRUE(bao);
    // Without gangs 73 draws leave 82 - 73 = 9. With one gang it takes 74 for 8, and with two 75
    // for 7, the replacement draws included.
    EXPECT_EQ(kWallAfterDeal - draws, k.threshold);

    std::optional<wire::GameEnd> end;
    // The first pass stopped as soon as chair 0 had the announcement, so other chairs may still
    // have theirs unread. Counting goes on here until the hand ends, which also catches a second
    // announcement.
    playOn(t, [&](const Seen& seen) {
        if (seen.packet.is(wire::MDM_GF_GAME, wire::SUB_S_BAO_CI_START)) ++announcements[seen.chair];
        if (seen.chair == 0 && seen.packet.is(wire::MDM_GF_GAME, wire::SUB_S_GAME_END))
            end = decodeAs<wire::GameEnd>(seen.packet);
        return false;
    });
    EXPECT_EQ(announcements, (std::array<int, 4>{1, 1, 1, 1})) << "every chair, once";
    ASSERT_TRUE(end);
    EXPECT_EQ(end->provideUser, wire::INVALID_CHAIR);
    EXPECT_EQ(end->seatValue, wire::INVALID_CHAIR);
    // All four score lists must be zero, which matters most in the cases where the banker did lay
    // down gangs.
    for (const auto* scores : {&end->gameScore, &end->mingGangScore, &end->anGangScore, &end->ciHuScore})
        EXPECT_EQ(*scores, Scores{});
    EXPECT_EQ(end->chiHuKind, (std::array<std::uint32_t, 4>{}));
}

// Each gang in the list is dealt complete, so it can be declared before the first discard. The
// generated names are wall9, wall8 and wall7, because gtest allows no spaces or punctuation in
// them.
INSTANTIATE_TEST_SUITE_P(Gangs, ServerRoomBaoCi,
                         ::testing::Values(BaoCase{"147m258p369s1234z", "5z", {}, 9},
                                           BaoCase{"5555z123456789m", "1p", {"5z"}, 8},
                                           BaoCase{"5555z6666z12345m", "1p", {"5z", "6z"}, 7}),
                         [](const auto& info) { return "wall" + std::to_string(info.param.threshold); });

// A plain TEST_F on the parameterized fixture: it runs once, and GetParam() must not be called in
// it.
TEST_F(ServerRoomBaoCi, ThePlayerWhoseTileGivesThePiCiPaysAlone) {
    deals_.push(gt::buildDeal(gt::baoPiCiScript(0)));
    Table t = seatFour();
    sendAct(t, play(0, "5z"));
    bool announced = false;
    // Stops at the offer to chair 2 that includes a win. The mask can hold several actions, so
    // only the WIK_HU bit is tested, and the packet is decoded only after its type has been
    // checked.
    const auto offer = playOn(t, [&](const Seen& seen) {
        if (seen.chair == 2 && seen.packet.is(wire::MDM_GF_GAME, wire::SUB_S_BAO_CI_START)) announced = true;
        return seen.chair == 2 && seen.packet.is(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY) &&
               (decodeAs<wire::OperateNotify>(seen.packet).actionMask & wire::WIK_HU) != 0;
    });
    ASSERT_TRUE(offer);
    EXPECT_TRUE(announced);
    const auto o = decodeAs<wire::OperateNotify>(offer->packet);
    EXPECT_EQ(o.actionCard, tile("5p"));
    EXPECT_EQ(o.extraFlags, wire::EXTRA_PI_CI);

    sendAct(t, act(2, wire::WIK_HU, "5p", true));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto endPacket = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END);
        ASSERT_TRUE(endPacket);
        const auto end = decodeAs<wire::GameEnd>(*endPacket);
        EXPECT_EQ(end.chiHuKind[2], wire::CHK_PI_CI);
        // The three shares are 7 each. Normally the other three chairs would split the 21, but
        // during bao ci the whole sum falls on the chair that gave the tile.
        EXPECT_EQ(end.ciHuScore, (Scores{0, -21, 21, 0}));  // chair 1 played the 5p: three shares alone
        EXPECT_EQ(end.gameScore, (Scores{0, -21, 21, 0}));
        t[c].expect(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        const auto info = t[c].expectRecord<wire::GameEndInfo>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
        EXPECT_EQ(info.counters[1][6], 1u);  // bao ci paid by chair 1
        EXPECT_EQ(info.counters[2][4], 1u);  // a pi ci for chair 2
    }
}

using ServerRoomMatch = RoomFixture;

// Pi ci, an ci, self-draw and a drawn hand: banker, counters, the room-ended flag and the store.
TEST_F(ServerRoomMatch, CountersAndRecordsOfAFourHandMatch) {
    // One deal per hand, in playing order. Chair 2 wins the first three hands, so the scripts
    // after the first are built for banker 2; a script for another banker would not fit the hand
    // that is dealt.
    deals_.push(gt::buildDeal(gt::piCiScript(0, 2)));
    deals_.push(gt::buildDeal(gt::anCiScript(2)));
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(2)));
    deals_.push(gt::buildDeal(gt::drawnScript(2)));
    Table t = seatFour();

    // Reads the close of a hand at each chair: result, room record, counters. Only the last hand
    // may set the room-ended flag. A failed ASSERT leaves just this lambda, not the whole test.
    auto expectHandEnd = [&](int handsPlayed, bool last) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "hand " << handsPlayed << " chair " << c);
            ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END));
            const auto info =
                t[c].expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
            EXPECT_EQ(info.handsPlayed, handsPlayed);
            EXPECT_EQ(info.roomEnded, last ? 1 : 0);
            t[c].expect(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
        }
    };
    step(t, play(0, "6z"));
    sendAct(t, act(2, wire::WIK_HU, "6z", true));
    expectHandEnd(1, false);
    // Starts the next hand and refreshes t.start, which is why the banker can be read from it
    // right after.
    readyAll(t);
    EXPECT_EQ(t.start[0].bankerUser, 2);  // the winner deals next
    // The second hand is won by a gang and not by WIK_HU: declaring the four 5z ends it as an an
    // ci.
    sendAct(t, act(2, wire::WIK_GANG, "5z", true));
    expectHandEnd(2, false);
    readyAll(t);
    sendAct(t, act(2, wire::WIK_HU, "5z", true));
    expectHandEnd(3, false);
    readyAll(t);
    sendAct(t, play(2, "5z"));
    std::optional<wire::GameEndInfo> totals;
    // The callback does not stop the play, so the drawn hand runs to its end. The result itself is
    // consumed on the way, and the next unread message at each chair is the room record.
    playOn(t, [&](const Seen&) { return false; });
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto info =
            t[c].expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        EXPECT_EQ(info.handsPlayed, 4);
        EXPECT_EQ(info.roomEnded, 1);
        totals = t[c].expectRecord<wire::GameEndInfo>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
        EXPECT_EQ(totals->handsPlayed, 4);
        EXPECT_EQ(totals->userId[c], kFirstUser + c);
    }
    ASSERT_TRUE(totals);
    //                                   unused total mingCi anCi piCi selfDraw baoCi
    const std::array<std::uint32_t, 7> winner{0, 90, 0, 1, 1, 1, 0};
    // The wire counters are unsigned, so a loss travels as its two's complement: -30 is sent as
    // 4294967266. The three losers' -30 balance the winner's 90.
    const std::array<std::uint32_t, 7> loser{0, static_cast<std::uint32_t>(-30), 0, 0, 0, 0, 0};
    EXPECT_EQ(totals->counters, (wire::MatchCounters{loser, loser, winner, loser}));

    // Nothing more is played in a finished room.
    t[0].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_SINGLE_BUREAU_READY, wire::SingleBureauReadyRequest{});
    EXPECT_FALSE(t[0].next(100));

    server_->sync();
    auto db = openStore();
    EXPECT_TRUE(db->openRoomOfUser(kFirstUser).isNotFound());
    // Looked up through the winner, although the match was created by chair 0: the match is listed
    // for its players, not just for the room's owner.
    const auto matches = db->matchesOfUser(kFirstUser + 2, 10).value();
    ASSERT_EQ(matches.size(), 1u);
    const auto match = db->findMatch(matches[0]);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->handsPlayed, 4);
    EXPECT_EQ(match->endReason, "all hands played");
    EXPECT_EQ(match->roomNumber, t.number);
    EXPECT_EQ(match->players[2].counters[1], 90);  // pi ci 21, an ci 12 + 42, self-draw 15
    // The store keeps the total signed, so the loss reads as -30 here without the cast needed on
    // the wire.
    EXPECT_EQ(match->players[0].counters[1], -30);
    EXPECT_EQ(match->players[2].nickname, nicknameOf(kFirstUser + 2));
    const auto rounds = db->roundsOfMatch(matches[0]).value();
    ASSERT_EQ(rounds.size(), 4u);
    const std::uint32_t kinds[] = {wire::CHK_PI_CI, wire::CHK_AN_CI, wire::CHK_ZI_MO, 0};
    // The play text closes with the winner's chair, a letter for the kind of ending and the tile:
    // 36 goes with the 6z, 35 with the 5z. A drawn hand has neither chair nor tile and ends in
    // N00.
    const char* endings[] = {"2,T36,", "2,R35,", "2,H35,", "N00,"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rounds[r].roundNo, r + 1);
        EXPECT_EQ(rounds[r].winKind, kinds[r]);
        // 0xFFFF stands for no winner in the drawn fourth hand.
        EXPECT_EQ(rounds[r].winner, r == 3 ? 0xFFFF : 2);
        EXPECT_EQ(rounds[r].banker, r == 0 ? 0 : 2);
        EXPECT_EQ(rounds[r].handText.size(), 4u * 41u);
        EXPECT_TRUE(rounds[r].playRecord.ends_with(endings[r])) << rounds[r].playRecord;
        EXPECT_EQ(rounds[r].players[1].userId, kFirstUser + 1);
    }
    // The an ci hand pays twice, 12 for the gang and 42 for the ci, and the score is their sum,
    // 54.
    EXPECT_EQ(rounds[1].players[2].anGang, 12);
    EXPECT_EQ(rounds[1].players[2].ciScore, 42);
    EXPECT_EQ(rounds[1].players[2].score, 54);
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);  // a played room is not refunded
}

enum class VoteEnd { Passes, Fails, TimesOut };

class ServerRoomVote : public RoomFixture, public ::testing::WithParamInterface<VoteEnd> {};

// Asked in the middle of a hand. Passing (by votes or by time) ends the match: the vote's end,
// the room record with the room ended, a hand end for the cut hand, the counters. A refusal ends
// the vote and play goes on.
TEST_P(ServerRoomVote, PassesFailsOrRunsOut) {
    deals_.push(gt::buildDeal(gt::drawnScript(0)));
    Table t = seatFour();
    // The request has no body. Asking already counts as the asker's own consent.
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_REQ_DISMISS);
    for (int c = 0; c < 4; ++c) {
        const auto v = t[c].expectRecord<wire::DismissGameInfo>(wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO);
        EXPECT_EQ(v.kind, wire::DISMISS_KIND_REQUEST);
        // Chair 1 asked and stands at 1, agreed. The 4 marks the chairs that have not voted yet.
        EXPECT_EQ(v.voteState, (std::array<std::uint16_t, 4>{4, 1, 4, 4}));
        EXPECT_EQ(v.secondsLeft, 120u);
    }
    switch (GetParam()) {
        case VoteEnd::Passes:
            // Chair 1 is left out because it has voted by asking, so these three complete the
            // vote.
            for (int c : {0, 2, 3})
                t[c].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_DISMISS_CONFIRM,
                                wire::DismissConfirmRequest{1});
            break;
        case VoteEnd::Fails:
            // One refusal is enough: the vote ends without waiting for chairs 0 and 3.
            t[2].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_DISMISS_CONFIRM, wire::DismissConfirmRequest{0});
            for (int c = 0; c < 4; ++c) {
                const auto v =
                    t[c].expectRecord<wire::DismissGameInfo>(wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO);
                EXPECT_EQ(v.voteState[2], wire::VOTE_REFUSED);
            }
            step(t, play(0, "5z"));  // play goes on
            for (int c = 1; c < 4; ++c) EXPECT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD));
            // The match is still running, so none of the checks below for an ended match apply.
            return;
        case VoteEnd::TimesOut:
            // One second more than the 120 the vote allows. Nobody else has voted, and running out
            // of time counts as passing.
            passTime(*server_, clock_, clientsOf(t), std::chrono::seconds(121));
            break;
    }
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        std::optional<wire::DismissGameInfo> v;
        // Votes cast on the way also bring updates, so the loop reads on to the one that closes
        // the vote. If none comes, waitFor gives up and the checks below fail instead of the loop
        // hanging.
        while (auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO)) {
            v = decodeAs<wire::DismissGameInfo>(*p);
            if (v->kind == wire::DISMISS_KIND_ENDED) break;
        }
        ASSERT_TRUE(v);
        EXPECT_EQ(v->kind, wire::DISMISS_KIND_ENDED);
        // The order differs from a hand played to its end: the room record, already marked ended,
        // comes before the hand's result here.
        const auto info =
            t[c].expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        EXPECT_EQ(info.roomEnded, 1);
        const auto end = t[c].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END);
        EXPECT_EQ(end.provideUser, wire::INVALID_CHAIR);
        EXPECT_EQ(end.gameScore, Scores{});
        // The hand was cut before the first discard, so the banker still holds fourteen tiles and
        // the others thirteen.
        EXPECT_EQ(end.cardCount[c], c == 0 ? 14 : 13);
        t[c].expect(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
    }
    server_->sync();
    auto db = openStore();
    EXPECT_TRUE(db->openRoomOfUser(kFirstUser).isNotFound());
    const auto matches = db->matchesOfUser(kFirstUser, 10).value();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(db->findMatch(matches[0])->endReason, "dissolved by vote");
    const auto rounds = db->roundsOfMatch(matches[0]).value();
    // The cut hand is stored as a round as well. Its play text ends in M00, which tells it from a
    // hand drawn by an empty wall, N00.
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_TRUE(rounds[0].playRecord.ends_with("M00,")) << rounds[0].playRecord;
}

INSTANTIATE_TEST_SUITE_P(Ends, ServerRoomVote,
                         ::testing::Values(VoteEnd::Passes, VoteEnd::Fails, VoteEnd::TimesOut),
                         [](const auto& info) {
                             // The names become part of the test names, so they must differ from
                             // one another. TimesOut goes through default, which gives the lambda
                             // a return on each path.
                             switch (info.param) {
                                 case VoteEnd::Passes:
                                     return "passes";
                                 case VoteEnd::Fails:
                                     return "fails";
                                 default:
                                     return "timesOut";
                             }
                         });

using ServerRoomRecords = RoomFixture;

// A stop keeps the room for the restart: the players are told it is maintenance (an alert, not
// the room-closed flag), the finished hand is stored with the match still running, and no card
// comes back.
TEST_F(ServerRoomRecords, AStopKeepsTheRoomAndItsFinishedHand) {
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour();
    sendAct(t, act(0, wire::WIK_HU, "5z", true));
    // Waiting for the counters at all four chairs makes sure the hand is completely over before
    // the server is stopped.
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO));
    server_->stop();
    for (int c = 0; c < 4; ++c) {
        const auto msg = t[c].waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
        ASSERT_TRUE(msg);
        const auto m = decodeAs<wire::SystemMessage>(*msg);
        // The type is a set of flags, so each bit is tested by itself. The close-room bit would
        // tell the client that the room is gone.
        EXPECT_EQ(m.type & wire::SMT_CLOSE_ROOM, 0);
        EXPECT_NE(m.type & wire::SMT_ALERT, 0);
        EXPECT_TRUE(gbkHas(m.text, "维护")) << gbkToUtf8(m.text);
        EXPECT_TRUE(t[c].waitClosed());
    }
    auto db = openStore();
    const auto matches = db->matchesOfUser(kFirstUser, 10).value();
    ASSERT_EQ(matches.size(), 1u);
    const auto match = db->findMatch(matches[0]);
    // An empty reason and an end time of 0 mark a match that is still running.
    EXPECT_EQ(match->endReason, "");
    EXPECT_EQ(match->endedAt, 0);
    EXPECT_EQ(match->handsPlayed, 1);
    // The 15 won by self-draw is already in the stored counters, so the score survives the stop.
    EXPECT_EQ(match->players[0].counters[1], 15);
    EXPECT_EQ(db->roundsOfMatch(matches[0])->size(), 1u);
    // The room is still open under its old number, and the card paid for it stays spent.
    EXPECT_EQ(db->openRoomOfUser(kFirstUser)->number, t.number);
    EXPECT_EQ(db->findUser(kFirstUser)->roomCards, kStartCards - 1);
}

}  // namespace
}  // namespace server::room::test
