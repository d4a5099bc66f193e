// Scripted hands over the wire: what every chair is sent for claims, gangs, ci wins and their
// scores, with the walls of the game engine's own tests.

#include <gtest/gtest.h>

#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using gt::act;
using gt::play;
using gt::tile;
using Scores = std::array<std::int32_t, 4>;

using ServerRoomHand = RoomFixture;

// Only ciRule differs from the default rule, 1 for hard ci and 0 for soft, so a difference between
// the two runs of a test can come from nothing else in the rule.
wire::RoomRule ruleWith(bool hardCi) {
    wire::RoomRule r = defaultRule();
    r.ciRule = hardCi ? 1 : 0;
    return r;
}

// After a play: every chair is told; a chair with an offer gets it right behind.
TEST_F(ServerRoomHand, PengThenPlayAndTheDrawShowsNoTileToTheOthers) {
    // The deal has to be queued before the four sit down, because the hand starts as they are
    // seated and its start packets are already in t.start when seatFour returns.
    deals_.push(gt::buildDeal(gt::pengScript()));
    Table t = seatFour();
    // Index 13 is the fourteenth tile, which only the banker holds at the start; the other chairs
    // must see 0 there.
    EXPECT_EQ(t.start[0].cardData[13], tile("7z"));
    for (int c = 1; c < 4; ++c) EXPECT_EQ(t.start[c].cardData[13], 0);

    sendAct(t, play(0, "7z"));
    for (const Packet& p : expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD)) {
        EXPECT_EQ(decodeAs<wire::OutCard>(p), (wire::OutCard{0, tile("7z"), 0}));
    }
    // Only chair 2 is read for an offer here. An offer sent to another chair by mistake would turn
    // up as an unexpected packet in that chair's next read.
    const auto offer = t[2].expectRecord<wire::OperateNotify>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY);
    EXPECT_EQ(offer.actionMask, wire::WIK_PENG);
    EXPECT_EQ(offer.actionCard, tile("7z"));

    // In the result below, 2 is the chair that claims and 0 the chair whose tile it takes. No draw
    // follows a peng, so chair 2 plays straight from its hand.
    sendAct(t, act(2, wire::WIK_PENG, "7z"));
    for (const Packet& p : expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT)) {
        EXPECT_EQ(decodeAs<wire::OperateResult>(p),
                  (wire::OperateResult{2, 0, wire::WIK_PENG, tile("7z"), 0}));
    }
    sendAct(t, play(2, "5z"));
    expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD);
    const auto draws = expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto d = decodeAs<wire::SendCard>(draws[c]);
        EXPECT_EQ(d.currentUser, 3);  // chair 1 was skipped by the claim
        // The drawn tile is secret: chair 3 reads 1m, while the other three get the same packet
        // with 0 in its place.
        EXPECT_EQ(d.cardData, c == 3 ? tile("1m") : 0);
        EXPECT_EQ(d.actionMask, 0);
    }
    // Nothing may trail the draw. Chair 3 has a mask of 0 and must now play, so an extra packet to
    // any chair would be a stray offer or a leak.
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(t[c].next(50)) << "chair " << c;
}

// One way to make a gang: the acts that lead up to it, the gang itself, the result every chair
// must see, and the score each chair gets for it. The scores are indexed by chair and add up to
// zero. A case fills either exposed or concealed and leaves the other empty, which means four
// zeros.
struct GangCase {
    const char* name;
    gt::Script script;
    std::vector<gt::Act> prelude;
    gt::Act gang;
    wire::OperateResult result;
    Scores exposed;
    Scores concealed;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of GangCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const GangCase& c, std::ostream* os) {
    *os << c.name;
}

// RoomFixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ServerRoomGangs : public RoomFixture, public ::testing::WithParamInterface<GangCase> {};

// The gang's result to all, the replacement from the far end (its tile to the maker only), and
// the gang's score in the hand end once the replacement wins.
TEST_P(ServerRoomGangs, ReplacementFromTheFarEndAndScores) {
    const GangCase& k = GetParam();
    // The deal is kept as well as queued, because the test reads the replacement tile from the
    // back of its wall.
    const game::Deal deal = gt::buildDeal(k.script);
    deals_.push(deal);
    Table t = seatFour();
    for (const gt::Act& a : k.prelude) step(t, a);
    // Clears what the prelude left unread, such as the offer of the gang, so that the next packet
    // each chair reads is the gang's result.
    settle(t);

    const game::Chair maker = k.gang.chair;
    sendAct(t, k.gang);
    for (const Packet& p : expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT))
        EXPECT_EQ(decodeAs<wire::OperateResult>(p), k.result);
    const auto draws = expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD);
    for (int c = 0; c < 4; ++c) {
        const auto d = decodeAs<wire::SendCard>(draws[c]);
        EXPECT_EQ(d.currentUser, maker);
        EXPECT_EQ(d.cardData, c == maker ? deal.wall.back() : 0) << "chair " << c;
        // The scripts are built so that the replacement completes the maker's hand, hence the
        // offer of a win and of nothing else. The others get the draw with neither tile nor offer.
        EXPECT_EQ(d.actionMask, c == maker ? wire::WIK_HU : 0) << "chair " << c;
    }
    const std::uint8_t replacement = deal.wall.back();
    wire::OperateCardRequest win{wire::WIK_HU, replacement, 0, 1};
    t[maker].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, win);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // A self-drawn win takes no one's tile, so the second field is INVALID_CHAIR, unlike the
        // gang's result, which names a chair even when the maker used its own tile.
        EXPECT_EQ(t[c].expectRecord<wire::OperateResult>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT),
                  (wire::OperateResult{maker, wire::INVALID_CHAIR, wire::WIK_HU, replacement, 0}));
        const auto end = t[c].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END);
        EXPECT_EQ(end.provideUser, maker);
        EXPECT_EQ(end.seatValue, maker);
        EXPECT_EQ(end.provideCard, replacement);
        EXPECT_EQ(end.chiHuKind[maker], wire::CHK_ZI_MO);
        // A self-draw costs each of the other three 5, so the winner gets 3 * 5 = 15.
        Scores win{-5, -5, -5, -5};
        win[maker] = 15;
        EXPECT_EQ(end.mingGangScore, k.exposed);
        EXPECT_EQ(end.anGangScore, k.concealed);
        EXPECT_EQ(end.ciHuScore, win);
        // The hand's score is the sum of the three parts. For the exposed gang the maker has 6 + 0
        // + 15 = 21 and each other chair -2 + 0 - 5 = -7, which again adds up to zero.
        for (int s = 0; s < 4; ++s) EXPECT_EQ(end.gameScore[s], k.exposed[s] + k.concealed[s] + win[s]);
        // A full winning hand counts 14 tiles. In the exposed case 13 less the three used for the
        // gang leaves 10, and the replacement makes 11.
        EXPECT_EQ(end.cardCount[maker], 11);  // four melds out of the hand: one gang, the rest concealed
        const auto info =
            t[c].expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
        EXPECT_EQ(info.handsPlayed, 1);
        const auto counters =
            t[c].expectRecord<wire::GameEndInfo>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO);
        // After a single hand the running score must equal that hand's score. The counter is cast
        // to signed first, because scores can be negative.
        EXPECT_EQ(static_cast<std::int32_t>(counters.counters[maker][1]), end.gameScore[maker]);
        EXPECT_EQ(counters.counters[maker][5], 1u);  // one self-draw
    }
}

// The exposed gang takes chair 0's tile, so its result names 0 as the second chair; the added and
// concealed gangs name the maker itself. Exposed and added gangs cost each other chair 2, making 6
// for the maker, and a concealed one costs 4, making 12.
INSTANTIATE_TEST_SUITE_P(Kinds, ServerRoomGangs,
                         ::testing::Values(GangCase{"exposed",
                                                    gt::exposedGangScript(),
                                                    {play(0, "7z")},
                                                    act(2, wire::WIK_GANG, "7z"),
                                                    {2, 0, wire::WIK_GANG, tile("7z"), 0},
                                                    {-2, -2, 6, -2},
                                                    {}},
                                           GangCase{"added",
                                                    gt::addedGangScript(),
                                                    gt::addedGangPrelude(),
                                                    act(2, wire::WIK_GANG, "7z"),
                                                    {2, 2, wire::WIK_GANG, tile("7z"), 0},
                                                    {-2, -2, 6, -2},
                                                    {}},
                                           GangCase{"concealed",
                                                    gt::concealedGangScript(0, "1p"),
                                                    {},
                                                    act(0, wire::WIK_GANG, "5z"),
                                                    {0, 0, wire::WIK_GANG, tile("5z"), 0},
                                                    {},
                                                    {12, -4, -4, -4}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The banker's dealt tiles win: offered (and won) in soft ci only.
class ServerRoomSelfDraw : public RoomFixture, public ::testing::WithParamInterface<bool> {};

// The win is requested in both modes. In hard ci it was not offered, so the request must be
// ignored and leave the hand as it was.
TEST_P(ServerRoomSelfDraw, OfferedInSoftCiOnly) {
    const bool hard = GetParam();
    deals_.push(gt::buildDeal(gt::selfDrawAtStartScript(0)));
    Table t = seatFour(ruleWith(hard));
    EXPECT_EQ(t.start[0].actionMask & wire::WIK_HU, hard ? 0 : wire::WIK_HU);
    EXPECT_EQ(t.start[0].startCard, tile("5z"));

    t[0].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD,
                    wire::OperateCardRequest{wire::WIK_HU, tile("5z"), 0, 1});
    if (hard) {
        EXPECT_FALSE(t[1].next(150));  // refused: nothing happens
        // The banker can still play the same tile, which shows that the refused request neither
        // ended the hand nor used up the turn.
        step(t, play(0, "5z"));
        return;
    }
    t[1].expectRecord<wire::OperateResult>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT);
    const auto end = t[1].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END);
    EXPECT_EQ(end.chiHuKind[0], wire::CHK_ZI_MO);
    EXPECT_EQ(end.ciHuScore, (Scores{15, -5, -5, -5}));
    // No meld was made, so all 14 tiles are still in the hand.
    EXPECT_EQ(end.cardCount[0], 14);
    EXPECT_EQ(end.cardData[0][13], tile("5z"));  // the winning tile last
}

INSTANTIATE_TEST_SUITE_P(Ci, ServerRoomSelfDraw, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "hard" : "soft"; });

// One ci win: the offer the winner must see (mask, extra, gangCi), the answer it sends, and what
// the hand end must then show. The winning tile is the claimed tile itself for piCi and the ci
// tile for the gang kinds.
struct CiCase {
    const char* name;
    bool hard;
    gt::Script script;
    std::vector<gt::Act> prelude;  // ends with the offer
    game::Chair winner;
    std::uint16_t mask;
    std::uint32_t extra;
    std::uint8_t gangCi;
    gt::Act answer;
    wire::OperateResult result;
    std::uint32_t kind;
    std::uint8_t winningTile;
    Scores exposed;
    Scores concealed;
    Scores winScore;
};

// Names the mode too, since each case runs once in hard and once in soft ci.
void PrintTo(const CiCase& c, std::ostream* os) {
    *os << c.name << (c.hard ? " (hard ci)" : " (soft ci)");
}

class ServerRoomCiWins : public RoomFixture, public ::testing::WithParamInterface<CiCase> {};

// The offer with its ci flags where the client looks for it, the answer the client's ci button
// sends, the operation result and the hand end with the ci tile as the winning tile for gang ci.
TEST_P(ServerRoomCiWins, OfferedWithTheirFlagsAndScored) {
    const CiCase& k = GetParam();
    deals_.push(gt::buildDeal(k.script));
    Table t = seatFour(ruleWith(k.hard));
    // The last act is sent without step, so the offer it leads to is left for settle to collect
    // and for the search below to find. The address comparison works because the loop takes
    // references. With an empty prelude the body does not run, so back() is not called on an empty
    // vector.
    for (const gt::Act& a : k.prelude) {
        if (&a == &k.prelude.back()) {
            sendAct(t, a);
        } else {
            step(t, a);
        }
    }
    const auto seen = settle(t);
    // The latest offer the winner got: at the deal, after a draw, or on another's tile.
    std::uint16_t mask = t.start[k.winner].actionMask;
    std::uint32_t extra = t.start[k.winner].extraFlags;
    std::uint8_t gangCi = t.start[k.winner].needGangCi;
    for (const Packet& p : seen[k.winner]) {
        if (p.is(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY)) {
            const auto o = decodeAs<wire::OperateNotify>(p);
            std::tie(mask, extra, gangCi) = std::tuple(o.actionMask, o.extraFlags, o.needGangCi);
        } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD)) {
            const auto d = decodeAs<wire::SendCard>(p);
            // The winner is also told of the other chairs' draws. Those carry no offer for it, and
            // without this check they would overwrite the one it did get.
            if (d.currentUser == k.winner)
                std::tie(mask, extra, gangCi) = std::tuple(d.actionMask, d.extraFlags, d.needGangCi);
        }
    }
    EXPECT_EQ(mask, k.mask);
    EXPECT_EQ(extra, k.extra);
    EXPECT_EQ(gangCi, k.gangCi);

    sendAct(t, k.answer);
    // A gang ci is a gang and a win in one answer: the result packet shows the gang, and the hand
    // end follows with no draw to wait for and no second request.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t[c].expectRecord<wire::OperateResult>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT),
                  k.result);
        const auto end = t[c].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END);
        EXPECT_EQ(end.provideUser, k.winner);
        EXPECT_EQ(end.chiHuKind[k.winner], k.kind);
        EXPECT_EQ(end.provideCard, k.winningTile);
        EXPECT_EQ(end.ciCard, tile(k.script.ci));
        EXPECT_EQ(end.mingGangScore, k.exposed);
        EXPECT_EQ(end.anGangScore, k.concealed);
        EXPECT_EQ(end.ciHuScore, k.winScore);
    }
}

// Every kind is listed once per mode with the same expected values, so the ci wins must be offered
// and scored alike in soft and hard ci.
std::vector<CiCase> ciCases() {
    const std::uint8_t z6 = tile("6z"), z7 = tile("7z"), z5 = tile("5z"), p1 = tile("1p");
    std::vector<CiCase> out;
    for (bool hard : {false, true}) {
        // The only kind that wins on the claimed tile: the answer is WIK_HU rather than a gang,
        // and gangCi stays 0. Each other chair pays 7, so the winner gets 21.
        out.push_back({"piCi",
                       hard,
                       gt::piCiScript(0, 1),
                       {play(0, "6z")},
                       1,
                       wire::WIK_PENG | wire::WIK_HU,
                       wire::EXTRA_PI_CI,
                       0,
                       act(1, wire::WIK_HU, "6z", true),
                       {1, 0, wire::WIK_HU, z6, 0},
                       wire::CHK_PI_CI,
                       z6,
                       {},
                       {},
                       {-7, 21, -7, -7}});
        // Chair 2 can use the played 7z for a peng, a gang or a win, hence the three bits. The
        // gang's 6 and the win's 21 are reported in separate score arrays.
        out.push_back({"mingCiExposed",
                       hard,
                       gt::exposedMingCiScript(0, 2),
                       {play(0, "7z")},
                       2,
                       wire::WIK_PENG | wire::WIK_GANG | wire::WIK_HU,
                       wire::EXTRA_MING_CI,
                       z7,
                       act(2, wire::WIK_GANG, "7z", true),
                       {2, 0, wire::WIK_GANG, z7, 0},
                       wire::CHK_MING_CI,
                       p1,
                       {-2, -2, 6, -2},
                       {},
                       {-7, -7, 21, -7}});
        // The offer comes with the winner's own draw, so there is no peng in the mask. It carries
        // the same flag as the exposed kind, but the hand end tells them apart by
        // CHK_MING_CI_ADDED.
        out.push_back({"mingCiAdded",
                       hard,
                       gt::addedMingCiScript(),
                       gt::addedGangPrelude(),
                       2,
                       wire::WIK_GANG | wire::WIK_HU,
                       wire::EXTRA_MING_CI,
                       z7,
                       act(2, wire::WIK_GANG, "7z", true),
                       {2, 2, wire::WIK_GANG, z7, 0},
                       wire::CHK_MING_CI_ADDED,
                       p1,
                       {-2, -2, 6, -2},
                       {},
                       {-7, -7, 21, -7}});
        // With no prelude the offer must already be in the start packet. Each other chair pays 14
        // for the win, twice the 7 of the other kinds, so the winner gets 42 on top of the gang's
        // 12.
        out.push_back({"anCi",
                       hard,
                       gt::anCiScript(0),
                       {},
                       0,
                       wire::WIK_GANG | wire::WIK_HU,
                       wire::EXTRA_AN_CI,
                       z5,
                       act(0, wire::WIK_GANG, "5z", true),
                       {0, 0, wire::WIK_GANG, z5, 0},
                       wire::CHK_AN_CI,
                       p1,
                       {},
                       {12, -4, -4, -4},
                       {42, -14, -14, -14}});
    }
    return out;
}

// GoogleTest needs unique names within a suite, and each kind occurs twice, so the mode is
// appended, as in piCiHard and piCiSoft.
INSTANTIATE_TEST_SUITE_P(Kinds, ServerRoomCiWins, ::testing::ValuesIn(ciCases()), [](const auto& info) {
    return std::string(info.param.name) + (info.param.hard ? "Hard" : "Soft");
});

// Win beats peng whoever answers first, and nothing is resolved before every offer is answered.
class ServerRoomClaims : public RoomFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ServerRoomClaims, WinBeatsPengAndTheServerWaitsForEveryAnswer) {
    const bool pengFirst = GetParam();
    deals_.push(gt::buildDeal(gt::winOverPengScript()));
    Table t = seatFour();
    sendAct(t, play(0, "5p"));
    expectAll(t, wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD);
    EXPECT_EQ(
        t[1].expectRecord<wire::OperateNotify>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY).actionMask,
        wire::WIK_PENG);
    const auto winOffer =
        t[2].expectRecord<wire::OperateNotify>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY);
    EXPECT_EQ(winOffer.actionMask, wire::WIK_HU);
    EXPECT_EQ(winOffer.extraFlags, wire::EXTRA_PI_CI);

    const gt::Act peng = act(1, wire::WIK_PENG, "5p");
    const gt::Act win = act(2, wire::WIK_HU, "5p", true);
    // Only one of the two offers is answered here, so all four chairs must stay silent until the
    // other answer is in, even when the first one is the win that will prevail.
    sendAct(t, pengFirst ? peng : win);
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(t[c].next(100)) << "resolved before chair " << (pengFirst ? 2 : 1) << " answered";
    sendAct(t, pengFirst ? win : peng);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(t[c].expectRecord<wire::OperateResult>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT),
                  (wire::OperateResult{2, 0, wire::WIK_HU, tile("5p"), 0}));
        EXPECT_EQ(t[c].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END).provideUser, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Order, ServerRoomClaims, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "pengFirst" : "winFirst"; });

// Counting on from chair 0, chair 1 comes before chair 3, so chair 1 must win although its answer
// arrives second.
TEST_F(ServerRoomHand, EqualClaimsGoToTheFirstChairAfterThePlayer) {
    // The banker (chair 0) plays 5p; chairs 1 and 3 can both win on it. Chair 3 answers first.
    deals_.push(gt::buildDeal(gt::tieScript(0, {1, 3})));
    Table t = seatFour();
    sendAct(t, play(0, "5p"));
    // Answer only once the offers are out: an answer that overtakes the play is out of place.
    for (int c : {3, 1}) ASSERT_TRUE(t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY));
    sendAct(t, act(3, wire::WIK_HU, "5p", true));
    sendAct(t, act(1, wire::WIK_HU, "5p", true));
    for (int c = 0; c < 4; ++c) {
        // Chairs 0 and 2 have not read the played tile yet, so this waits for the result instead
        // of expecting it as the next packet.
        const auto result = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT);
        ASSERT_TRUE(result);
        EXPECT_EQ(decodeAs<wire::OperateResult>(*result).operateUser, 1);
        EXPECT_EQ(t[c].expectRecord<wire::GameEnd>(wire::MDM_GF_GAME, wire::SUB_S_GAME_END).provideUser, 1);
    }
}

}  // namespace
}  // namespace server::room::test
