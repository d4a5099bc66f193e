// Around the hands: leaving and dissolving before the first hand, chat and voice relay, and the
// keep-alive probes with the silence limit.

#include <gtest/gtest.h>

#include "server/room/GbkText.h"
#include "tests/server_game/Scenarios.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using ServerRoomLife = RoomFixture;

struct Waiting {
    std::unique_ptr<TestClient> owner;
    std::unique_ptr<TestClient> guest1;
    std::unique_ptr<TestClient> guest2;
    std::uint32_t number = 0;
};

// An owner and two guests at a room whose first hand has not begun.
class ServerRoomLifeWaiting : public RoomFixture {
  protected:
    // The order of joining fixes the chairs, owner 0, guest1 1 and guest2 2, and the leave test
    // below relies on it.
    Waiting seatThree() {
        Waiting w;
        w.owner = logon(kFirstUser);
        w.number = createRoom(*w.owner, kFirstUser);
        w.guest1 = logon(kFirstUser + 1);
        joinRoom(*w.guest1, kFirstUser + 1, w.number);
        w.guest2 = logon(kFirstUser + 2);
        joinRoom(*w.guest2, kFirstUser + 2, w.number);
        // The first two can hold packets about those who joined after them. They are read off here
        // because the tests check the very next packet; guest2 came last.
        w.owner->drain(30);
        w.guest1->drain(30);
        return w;
    }
};

TEST_F(ServerRoomLifeWaiting, TheOwnerDissolvesForAllAndGetsHisCardBack) {
    Waiting w = seatThree();
    // Creating the room took one card, 5 - 1 = 4, so the refund further down shows as a return to
    // 5.
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
    w.owner->send(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE);
    for (TestClient* c : {w.owner.get(), w.guest1.get(), w.guest2.get()}) {
        const auto m = c->expectRecord<wire::SystemMessage>(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
        EXPECT_EQ(m.type, 0x1002);
        EXPECT_TRUE(gbkHas(m.text, "房间已经解散")) << gbkToUtf8(m.text);
    }
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
    EXPECT_TRUE(openStore()->openRoomOfUser(kFirstUser + 1).isNotFound());
    // The room is gone: its number finds nothing, and the owner may open another.
    auto late = logon(kFirstUser + 3);
    late->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME,
                     wire::JoinGameRequest{w.number});
    late->expect(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED);
    auto again = logon(kFirstUser);
    EXPECT_NE(createRoom(*again, kFirstUser), 0u);
}

TEST_F(ServerRoomLifeWaiting, AGuestLeavesAndHisChairIsFreeAgain) {
    Waiting w = seatThree();
    w.guest1->send(wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME);
    const auto told = w.guest1->expectRecord<wire::SystemMessage>(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
    EXPECT_EQ(told.type, wire::SMT_CLOSE_ROOM);
    for (TestClient* c : {w.owner.get(), w.guest2.get()}) {
        const auto st = c->expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
        EXPECT_EQ(st.userId, kFirstUser + 1);
        EXPECT_EQ(st.userStatus, 1);
    }
    // The check below reads the store through a connection of its own, which sees only what the
    // server has committed, so the sync has to come first.
    server_->sync();
    EXPECT_TRUE(openStore()->openRoomOfUser(kFirstUser + 1).isNotFound());
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
    auto next = logon(kFirstUser + 3);
    // Chairs 1 and 3 are free at this point; the newcomer gets 1, the one just given up.
    EXPECT_EQ(joinRoom(*next, kFirstUser + 3, w.number), 1);
}

TEST_F(ServerRoomLifeWaiting, LeaveAndDissolveAreRefusedToTheWrongPlayer) {
    Waiting w = seatThree();
    w.owner->send(wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME);       // the owner must dissolve
    w.guest1->send(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE);  // a guest cannot dissolve
    // A refusal is silent: no client gets an answer or a notice while it is watched for 100 ms. A
    // packet left over from seatThree would count as a reaction, so the inboxes have to be empty
    // by now.
    for (TestClient* c : {w.owner.get(), w.guest1.get(), w.guest2.get()}) EXPECT_FALSE(c->next(100));
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
    server_->sync();
    EXPECT_TRUE(openStore()->openRoomOfUser(kFirstUser + 1));
}

TEST_F(ServerRoomLife, NoLeavingOrDissolvingOnceTheMatchRuns) {
    Table t = seatFour();
    // Chair 0 is the owner and chair 1 a guest, so each sends the command that works for him
    // before the first hand in the tests above. Here the running match is what makes it void.
    t[0].send(wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE);
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME);
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(t[c].next(100)) << "chair " << c;
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
}

TEST_F(ServerRoomLife, ChatGoesToAllFourAndVoiceToTheOtherThree) {
    Table t = seatFour();
    const auto phrase = wire::makePhraseChat(wire::VOICE_MANDARIN, 203);
    t[1].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_CHAT, phrase);
    // The sender gets a copy too. makePhraseChat is given no chair, so the chair 1 in the copies
    // is filled in on the server's side.
    for (int c = 0; c < 4; ++c) {
        const auto chat = t[c].expectRecord<wire::UserChat>(wire::MDM_GF_GAME, wire::SUB_S_USER_CHAT);
        EXPECT_EQ(chat.chairId, 1);
        EXPECT_EQ(chat.voiceLanguage, wire::VOICE_MANDARIN);
        EXPECT_EQ(chat.phraseId, 203);
    }
    t[3].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_CHAT,
                    wire::makeTextChat(wire::VOICE_DIALECT, "你好，快点出牌"));
    for (int c = 0; c < 4; ++c) {
        const auto chat = t[c].expectRecord<wire::UserChat>(wire::MDM_GF_GAME, wire::SUB_S_USER_CHAT);
        EXPECT_EQ(chat.chairId, 3);
        EXPECT_EQ(chat.phraseId, 0);
        EXPECT_EQ(wire::getText(chat.text), "你好，快点出牌");
    }
    t[2].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT,
                    wire::makeVoiceChat("http://127.0.0.1:7680/voice/42.amr"));
    for (int c : {0, 1, 3}) {
        const auto voice = t[c].expectRecord<wire::VoiceChat>(wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT);
        EXPECT_EQ(voice.chairId, 2);
        EXPECT_EQ(wire::getText(voice.text), "http://127.0.0.1:7680/voice/42.amr");
    }
    // Checked after the other three have their copies, so the relay is known to have happened
    // before chair 2 is found without one.
    EXPECT_FALSE(t[2].next(100));
}

// With a file store named, voice addresses elsewhere are not relayed.
TEST_F(ServerRoomLife, VoiceOnlyFromTheFileStoreWhenOneIsNamed) {
    // voicePrefix_ counts only for servers started after it is set, so the one from SetUp is
    // replaced before the table is seated.
    server_->stop();
    voicePrefix_ = "http://127.0.0.1:7680/voice/";
    server_ = startServer(1);
    Table t = seatFour();
    t[2].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT,
                    wire::makeVoiceChat("http://elsewhere.example/v.amr"));
    for (int c : {0, 1, 3}) EXPECT_FALSE(t[c].next(100)) << "chair " << c;
    // The same player can still send an address under the prefix. As expectRecord takes the next
    // packet, a late relay of the refused address would fail here.
    t[2].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT,
                    wire::makeVoiceChat("http://127.0.0.1:7680/voice/7.amr"));
    for (int c : {0, 1, 3}) {
        EXPECT_EQ(
            wire::getText(t[c].expectRecord<wire::VoiceChat>(wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT).text),
            "http://127.0.0.1:7680/voice/7.amr");
    }
}

// Probes at least every 10 s; a connection that answers stays, one silent for 45 s is dropped.
TEST_F(ServerRoomLife, KeepAliveProbesAndTheSilenceLimit) {
    auto talker = logon(kFirstUser);
    auto mute = logon(kFirstUser + 1);
    mute->answerProbes(false);
    for (int i = 0; i < 10; ++i) {
        // The order matters: the clock moves 5 s, tick runs the timers at the new time, then pump
        // reads the probes and sends the talker's answers. Without the pumps he would fall silent
        // as well.
        clock_.advance(std::chrono::seconds(5));
        server_->tick();
        talker->pump();
        mute->pump();
        // Integer division gives the least number of probes due: 0 after 5 s, 1 after 10 s and 15
        // s, 5 after 50 s.
        EXPECT_GE(talker->probesSeen(), (i + 1) / 2) << "after " << (i + 1) * 5 << " s";
        // True up to i = 7, which is 40 s. From 45 s on the drop may come, and it is checked after
        // the loop.
        if ((i + 1) * 5 < 45) {
            EXPECT_FALSE(mute->closedByServer()) << "dropped after " << (i + 1) * 5 << " s";
        }
    }
    // closedByServer reports only an end already read from the socket, so this reads on until the
    // close arrives.
    EXPECT_TRUE(mute->waitClosed());
    EXPECT_FALSE(talker->closedByServer());
    EXPECT_FALSE(talker->next(50));
}

}  // namespace
}  // namespace server::room::test

namespace server::room::test {
namespace {

using ServerRoomRegistry = RoomFixture;

TEST_F(ServerRoomRegistry, AServerIsListedWithItsUsersWhileItRuns) {
    auto listed = [this] {
        server_->sync();
        return openStore()->servers(106, 0).value();
    };
    auto servers = listed();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].serverId, 1);
    EXPECT_EQ(servers[0].kindId, 106);
    EXPECT_EQ(servers[0].host, "127.0.0.1");
    EXPECT_EQ(servers[0].port, server_->port());
    EXPECT_EQ(servers[0].onlineCount, 0u);
    EXPECT_FALSE(servers[0].name.empty());

    auto a = logon(kFirstUser);
    auto b = logon(kFirstUser + 1);
    server_->reportOnline();
    EXPECT_EQ(listed()[0].onlineCount, 2u);

    server_->stop();
    // Read directly instead of through listed, which would call sync on a server that has stopped.
    EXPECT_TRUE(openStore()->servers(106, 0)->empty());
}

}  // namespace
}  // namespace server::room::test
