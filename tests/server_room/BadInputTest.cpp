// Whatever a client sends is checked: broken bodies and streams drop the connection, refused
// requests change nothing, and the rest of the table plays on untouched.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/codec/PacketFormat.h"
#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using gt::play;
using gt::tile;

using Bytes = std::vector<std::uint8_t>;

// Only the win rows pass fromWin: winNotOffered sends 1 and badFromWinFlag sends 7. The other
// operations leave it 0.
wire::OperateCardRequest operate(std::uint16_t code, const char* t, std::uint16_t fromWin = 0) {
    return wire::OperateCardRequest{code, tile(t), 0, fromWin};
}

// One row of the table. send is handed the client sitting at chair, and the test then checks the
// table from all four chairs.
struct BadCase {
    const char* name;
    int chair;  // who sends it; chair 0 is the banker, whose turn it is
    std::function<void(TestClient&)> send;
    // True expects a closed connection and a status record at the other chairs. False expects
    // silence at every chair and a connection that stays open.
    bool dropped;
};

// gtest finds this by argument-dependent lookup and prints the case name in failures instead of
// the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerRoomBadInput : public RoomFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ServerRoomBadInput, RefusedWithoutHarmToTheTable) {
    const BadCase& k = GetParam();
    // The deal has to be queued before the table is seated, since the closing checks rely on this
    // script: chair 0 holds 7z and chair 2 can peng it.
    deals_.push(gt::buildDeal(gt::pengScript()));
    Table t = seatFour();
    k.send(t[k.chair]);
    if (k.dropped) {
        EXPECT_TRUE(t[k.chair].waitClosed()) << "the connection should be dropped";
        // Emptying the slot marks the chair as gone. The loops further down test t.c[c] before
        // they touch a client.
        t.c[k.chair].reset();
        // Each remaining player must hear of the drop through a status record with value 6. The
        // drain then clears whatever else came with it, so the checks of the next move start from
        // an empty queue.
        for (int c = 0; c < 4; ++c) {
            if (c == k.chair) continue;
            const auto st = t[c].expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
            EXPECT_EQ(st.userStatus, 6);
            t[c].drain(30);
        }
    } else {
        // The sender is included, so even an error reply to him would fail the row.
        for (int c = 0; c < 4; ++c) EXPECT_FALSE(t[c].next(100)) << "chair " << c << " was sent something";
        EXPECT_FALSE(t[k.chair].closedByServer());
    }
    // The hand is as it was: the banker plays, chair 2 is offered his peng.
    step(t, play(0, "7z"));
    // Seeing the 7z arrive at every chair still connected proves that the bad input neither ended
    // the hand nor moved the turn.
    for (int c = 1; c < 4; ++c) {
        if (!t.c[c]) continue;
        const auto out = t[c].expectRecord<wire::OutCard>(wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD);
        EXPECT_EQ(out.outCardData, tile("7z"));
    }
    // Rows that expect a drop all use chair 1, so chair 2 is still there to get his offer. A new
    // dropping row for chair 2 would skip this check.
    if (t.c[2]) {
        EXPECT_EQ(
            t[2].expectRecord<wire::OperateNotify>(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY).actionMask,
            wire::WIK_PENG);
    }
}

// Appends whole copies of unit back to back, so 8 bytes taken 3 times give a 24-byte stream. A
// count of zero gives an empty one.
Bytes repeated(const Bytes& unit, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

std::vector<BadCase> badCases() {
    // The returned lambda captures by value because it runs long after raw has returned, when
    // references to m, s and body would dangle.
    auto raw = [](std::uint16_t m, std::uint16_t s, Bytes body) {
        return [=](TestClient& c) { c.send(m, s, body); };
    };
    using namespace wire;
    // Each row should be wrong in one way only. The rows about a tile not held use chair 0, whose
    // turn it is, so that the refusal cannot come from playing out of turn.
    return {
        // Broken bodies and streams: the connection goes.
        {"playWithTwoBytes", 1, raw(MDM_GF_GAME, SUB_C_OUT_CARD, {0x37, 0x00}), true},
        {"operateWithFiveBytes", 1, raw(MDM_GF_GAME, SUB_C_OPERATE_CARD, {8, 0, 0x37, 0, 0}), true},
        {"readyWithABody", 1, raw(MDM_GF_GAME, SUB_C_SINGLE_BUREAU_READY, {1}), true},
        {"chatCutShort", 1, raw(MDM_GF_GAME, SUB_C_CHAT, Bytes(100, 0x41)), true},
        {"secondLogon", 1,
         [](TestClient& c) {
             // These are chair 1's own valid id and password, so what is wrong is the repetition
             // and not the credentials.
             c.sendRecord(MDM_GR_LOGON, SUB_GR_LOGON_USERID,
                          makeLogon(kFirstUser + 1, passwordOf(kFirstUser + 1)));
         },
         true},
        {"framesOfAnotherKind", 1,
         [](TestClient& c) {
             // Bytes 2 and 3 hold the size, low byte first, and read 8 here. The size is therefore
             // not below the header, unlike in the next row.
             c.sendRaw(repeated({0x00, 0x00, 0x08, 0x00, 1, 2, 3, 4}, 3));
         },
         true},
        {"sizeFieldBelowTheHeader", 1,
         [](TestClient& c) {
             // The size bytes 02 00 read 2, less than the 8 bytes a header takes, so no valid
             // frame can start here.
             c.sendRaw({0x66, 0x00, 0x02, 0x00, 9, 9, 9, 9});
         },
         true},
        {"garbageAfterGoodPackets", 1,
         [](TestClient& c) {
             Bytes junk(4096);
             // A fixed formula rather than random bytes, so every run sends the same stream: 7,
             // 138, then 13 (269 mod 256), and so on. Bytes 2 and 3 are overwritten below.
             for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 131 + 7);
             junk[2] = 0x04;  // a size field below 8 somewhere early
             junk[3] = 0x00;
             c.sendRaw(junk);
         },
         true},
        {"flood", 1,
         [](TestClient& c) {
             // The packets carry no body and the manual clock stands still meanwhile. It is their
             // number that must bring the drop.
             for (int i = 0; i < 1000; ++i) c.send(MDM_KN_COMMAND, SUB_KN_DETECT_SOCKET);
         },
         true},
        {"tooManyRefusals", 1,
         [](TestClient& c) {
             // The same request is sent once in playOutOfTurn and leaves the connection open.
             // Forty of them must close it, so refusals are counted.
             for (int i = 0; i < 40; ++i)
                 c.sendRecord(MDM_GF_GAME, SUB_C_OUT_CARD, OutCardRequest{tile("2m")});
         },
         true},
        // Refused requests: nothing changes, nothing is sent, the connection stays.
        {"playOutOfTurn", 1,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OUT_CARD, OutCardRequest{tile("2m")}); }, false},
        {"playATileNotHeld", 0,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OUT_CARD, OutCardRequest{tile("5m")}); }, false},
        {"playNoTileAtAll", 0,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OUT_CARD, OutCardRequest{0xFF}); }, false},
        {"pengNotOffered", 1,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, operate(WIK_PENG, "7z")); },
         false},
        {"winNotOffered", 0,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, operate(WIK_HU, "7z", 1)); },
         false},
        {"unknownOperation", 0,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, operate(WIK_CI, "7z")); }, false},
        {"badFromWinFlag", 0,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_OPERATE_CARD, operate(WIK_HU, "7z", 7)); },
         false},
        {"sitDownInAnotherChair", 1,
         [](TestClient& c) {
             // The sender already sits at chair 1, so the request must neither move him nor be
             // answered.
             c.sendRecord(MDM_GR_USER, SUB_GR_USER_SIT_REQ, SitDownRequest{0, 0, ""});
         },
         false},
        {"voteWithoutAVote", 2,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_DISMISS_CONFIRM, DismissConfirmRequest{1}); },
         false},
        {"voteWithABadValue", 2,
         [](TestClient& c) { c.sendRecord(MDM_GF_GAME, SUB_C_DISMISS_CONFIRM, DismissConfirmRequest{9}); },
         false},
        {"joinAnotherRoom", 3,
         [](TestClient& c) {
             // Chair 3 is already in a room. Any answer, even one saying that the number is
             // unknown, would fail the row.
             c.sendRecord(MDM_GR_WECHAT_ROOM, SUB_GR_WECHAT_JOIN_GAME, JoinGameRequest{123456});
         },
         false},
        {"unknownCommand", 1, raw(MDM_GF_GAME, 99, {}), false},
    };
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, ServerRoomBadInput, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using ServerRoomBadLogon = RoomFixture;

// Before the logon only get-room and the logon are heard; anything else, and a second get-room,
// drop the connection.
TEST_F(ServerRoomBadLogon, OnlyGetRoomAndLogonComeFirst) {
    // Four ways to open a connection wrongly: a game move, creating a room, a get-room for user 0,
    // and a second get-room after a good one.
    const std::function<void(TestClient&)> cases[] = {
        [](TestClient& c) {
            c.sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::OutCardRequest{0x11});
        },
        [](TestClient& c) {
            c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                         wire::CreateRoomRequest{defaultRule()});
        },
        [](TestClient& c) {
            c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{0, 0});
        },
        [](TestClient& c) {
            c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM,
                         wire::GetRoomRequest{kFirstUser, 0});
            // Waiting for the success shows that the first get-room was accepted, so the drop that
            // follows can only come from the second.
            c.expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
            c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM,
                         wire::GetRoomRequest{kFirstUser + 1, 0});
        },
    };
    // Each case gets a fresh connection, as the one before it has been closed.
    for (const auto& send : cases) {
        TestClient c(server_->port());
        send(c);
        EXPECT_TRUE(c.waitClosed());
    }
    // The create-room request carried a valid rule, so these two checks show that it was dropped
    // before it made a room or cost any cards.
    EXPECT_EQ(server_->roomCount(), 0u);
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
}

// A logon that never comes: the connection is dropped at the logon limit even while it answers
// the probes.
// Ten seconds, far sooner than the silence limit: a connection that does not log on holds a
// slot someone else needs.
TEST_F(ServerRoomBadLogon, ALogonMustComeInTime) {
    TestClient c(server_->port());
    // One client stops after get-room and the other never sends a byte. Both must fall under the
    // same limit.
    c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{kFirstUser, 0});
    c.expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
    TestClient silent(server_->port());
    // Waits up to 300 times 10 ms of real time. If the manual clock moved before the server had
    // taken the silent client, his limit would start late and he would outlive the last check.
    for (int i = 0; i < 300 && server_->sessionCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until the loop has taken it
    ASSERT_EQ(server_->sessionCount(), 2u);
    // Nine seconds and then one more bracket the limit of ten: both connections are still open at
    // 9 and closed at 10.
    passTime(*server_, clock_, {&c, &silent}, std::chrono::seconds(9));
    EXPECT_FALSE(c.closedByServer());
    EXPECT_FALSE(silent.closedByServer());
    passTime(*server_, clock_, {&c, &silent}, std::chrono::seconds(1));
    EXPECT_TRUE(c.waitClosed());
    EXPECT_TRUE(silent.waitClosed());
}

}  // namespace
}  // namespace server::room::test
