// Bots in the empty chairs of a room on the manual clock: when they come, a whole match they play
// among themselves with its stored records, and a person playing a hand against three of them.

#include <gtest/gtest.h>

#include <numeric>

#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

class ServerRoomBots : public RoomFixture {
  protected:
    void restartWithBots(std::set<std::uint32_t> playFor = {}) {
        server_->stop();
        bots_.enabled = true;
        bots_.fillAfter = std::chrono::seconds(3);
        bots_.think = std::chrono::milliseconds(500);
        bots_.playFor = std::move(playFor);
        server_ = startServer(1);
        ASSERT_TRUE(server_);
    }

    // Half a second of game time, the server's timers, then whatever the client has been sent.
    std::vector<Packet> beat(TestClient& c) {
        clock_.advance(std::chrono::milliseconds(500));
        server_->tick();
        return c.drain(5);
    }
};

int countOf(const std::vector<Packet>& ps, std::uint16_t m, std::uint16_t s) {
    return static_cast<int>(std::count_if(ps.begin(), ps.end(), [&](const Packet& p) { return p.is(m, s); }));
}

// Checks what the store holds of a finished match: its rounds, numbered in order, each zero-sum
// with a winner who is a chair (or none for a draw) and a replay, adding up to the totals.
void expectLegalRecords(store::Store& db, std::uint32_t user, int hands, const char* reason) {
    auto history = db.matchHistory(user, 5);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    const store::MatchRecord& m = history->front();
    EXPECT_EQ(m.endReason, reason);
    EXPECT_EQ(m.handsPlayed, hands);
    auto rounds = db.roundsOfMatch(m.matchId);
    ASSERT_TRUE(rounds);
    ASSERT_EQ(static_cast<int>(rounds->size()), hands);
    std::array<std::int64_t, 4> sums{};
    for (std::size_t i = 0; i < rounds->size(); ++i) {
        const store::RoundRecord& r = (*rounds)[i];
        SCOPED_TRACE(testing::Message() << "round " << r.roundNo);
        EXPECT_EQ(r.roundNo, static_cast<int>(i) + 1);
        EXPECT_TRUE(r.winner < 4 || r.winner == 0xFFFF);
        EXPECT_FALSE(r.handText.empty());
        EXPECT_FALSE(r.playRecord.empty());
        std::int64_t zero = 0;
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(r.players[c].userId, m.players[c].userId);
            EXPECT_EQ(r.players[c].score, r.players[c].mingGang + r.players[c].anGang + r.players[c].ciScore);
            zero += r.players[c].score;
            sums[c] += r.players[c].score;
        }
        EXPECT_EQ(zero, 0);
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(sums[c], static_cast<std::int32_t>(m.players[c].counters[1])) << c;
}

// Without the option nobody comes; with it the empty chairs get bots once the room has waited,
// and a friend who joins in time keeps his chair.
TEST_F(ServerRoomBots, EmptyChairsAreFilledAfterTheDelayOnly) {
    {
        auto owner = logon(kFirstUser);
        createRoom(*owner, kFirstUser);
        std::vector<Packet> seen;
        for (int i = 0; i < 20; ++i) {
            auto ps = beat(*owner);
            seen.insert(seen.end(), ps.begin(), ps.end());
        }
        EXPECT_EQ(countOf(seen, wire::MDM_GR_USER, wire::SUB_GR_USER_COME), 0);
        owner->sendRecord(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE, wire::DissolveTableRequest{});
        EXPECT_TRUE(owner->waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE));
    }
    restartWithBots();
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    EXPECT_EQ(countOf(beat(*owner), wire::MDM_GR_USER, wire::SUB_GR_USER_COME), 0);
    auto guest = logon(kFirstUser + 1);
    EXPECT_EQ(joinRoom(*guest, kFirstUser + 1, number), 1);
    owner->drain(20);
    guest->drain(20);
    std::vector<wire::PrivateUserHead> came;
    for (int i = 0; i < 8 && came.size() < 2; ++i) {
        for (const Packet& p : beat(*owner)) {
            if (p.is(wire::MDM_GR_USER, wire::SUB_GR_USER_COME)) came.push_back(decodeAs<wire::PrivateUserHead>(p));
        }
        // Not before the room has waited its three seconds.
        if (i < 4) {
            EXPECT_TRUE(came.empty()) << "after " << (i + 2) * 500 << " ms";
        }
    }
    ASSERT_EQ(came.size(), 2u);
    EXPECT_EQ(came[0].chairId, 2);
    EXPECT_EQ(came[1].chairId, 3);
    for (const auto& h : came) {
        EXPECT_TRUE(isBotUser(h.userId));
        EXPECT_EQ(h.userStatus, 2);
    }
    EXPECT_EQ(countOf(guest->drain(20), wire::MDM_GR_USER, wire::SUB_GR_USER_COME), 2);
}

// Four bots (one of them at the owner's own seat, his connection only watching) play the whole
// match on the manual clock; the store ends up with a legal record of it.
TEST_F(ServerRoomBots, FourBotsPlayAWholeMatchWithLegalRecords) {
    restartWithBots({kFirstUser});
    auto owner = logon(kFirstUser);
    createRoom(*owner, kFirstUser);
    int handEnds = 0;
    bool roomEnded = false;
    int beats = 0;
    // A hand takes a few hundred moves at most; 4 hands with their think delays fit well inside.
    for (; beats < 20000 && !(roomEnded && handEnds >= 4); ++beats) {
        for (const Packet& p : beat(*owner)) {
            if (p.is(wire::MDM_GF_GAME, wire::SUB_S_GAME_END)) ++handEnds;
            if (p.is(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO))
                roomEnded = roomEnded || decodeAs<wire::TableUserInfo>(p).roomEnded != 0;
            // The owner's client plays nothing: the bot at his seat does.
        }
    }
    ASSERT_TRUE(roomEnded) << "after " << beats << " beats";
    EXPECT_EQ(handEnds, 4);
    server_->sync();
    auto db = openStore();
    expectLegalRecords(*db, kFirstUser, 4, "all hands played");
    // The bots' rounds are stored under their own ids, never an account's.
    auto history = db->matchHistory(kFirstUser, 1);
    ASSERT_TRUE(history && !history->empty());
    for (int c = 1; c < 4; ++c) EXPECT_TRUE(isBotUser(history->front().players[c].userId)) << c;
}

// A person plays a hand against three bots (he plays what he draws, passes every offer), gets
// ready for the next, asks to dissolve in it and the bots agree.
TEST_F(ServerRoomBots, APersonPlaysAHandAgainstThreeBotsWhoAgreeToDissolve) {
    restartWithBots();
    auto me = logon(kFirstUser);
    createRoom(*me, kFirstUser);
    me->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
    int starts = 0, ends = 0, plays = 0;
    bool asked = false, dissolved = false;
    for (int beats = 0; beats < 5000 && !dissolved; ++beats) {
        for (const Packet& p : beat(*me)) {
            if (p.is(wire::MDM_GF_GAME, wire::SUB_S_GAME_START)) {
                ++starts;
                const auto s = decodeAs<wire::GameStart>(p);
                // The banker plays first: his fourteenth tile.
                if (starts == 1 && s.bankerUser == 0)
                    me->sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::OutCardRequest{s.cardData[13]});
                if (starts == 2 && !asked) {
                    me->sendRecord(wire::MDM_GF_GAME, wire::SUB_C_REQ_DISMISS, wire::DismissRequest{});
                    asked = true;
                }
            } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD)) {
                const auto d = decodeAs<wire::SendCard>(p);
                if (d.currentUser == 0 && d.cardData != 0 && starts == 1) {
                    me->sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::OutCardRequest{d.cardData});
                    ++plays;
                }
            } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY)) {
                const auto o = decodeAs<wire::OperateNotify>(p);
                wire::OperateCardRequest pass;
                pass.card = o.actionCard;
                me->sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, pass);
            } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_GAME_END)) {
                if (++ends == 1)
                    me->sendRecord(wire::MDM_GF_GAME, wire::SUB_C_SINGLE_BUREAU_READY,
                                   wire::SingleBureauReadyRequest{});
            } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO)) {
                dissolved = dissolved || decodeAs<wire::TableUserInfo>(p).roomEnded != 0;
            }
        }
    }
    EXPECT_GE(starts, 2);
    EXPECT_GT(plays, 0);
    ASSERT_TRUE(dissolved);
    server_->sync();
    auto db = openStore();
    // The first hand is stored whole, the second cut by the vote.
    auto history = db->matchHistory(kFirstUser, 1);
    ASSERT_TRUE(history && history->size() == 1u);
    EXPECT_EQ(history->front().endReason, "dissolved by vote");
    auto rounds = db->roundsOfMatch(history->front().matchId);
    ASSERT_TRUE(rounds);
    ASSERT_EQ(rounds->size(), 2u);
    EXPECT_FALSE((*rounds)[0].aborted);
    EXPECT_TRUE((*rounds)[1].aborted);
}

}  // namespace
}  // namespace server::room::test
