// Connection management on the virtual clock against a loopback peer: replacement, the connect
// time-out, the first requests of a private room and the move to another room server.

#include "tests/room/LoopbackFixture.h"

namespace roomtest {
namespace {

namespace w = room::wire;
// One frame of a 60 per second clock, used to step from half a frame before a deadline to half a
// frame after it.
constexpr double kFrame = 1.0 / 60;

// Lays the value out low byte first, as the message bodies here expect: 4242 is 0x1092 and becomes
// 92 10 00 00.
Bytes le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

TEST_F(LoopbackTest, SetRoomIPWhileConnectedClosesQuietlyAndReconnectsAFifthOfASecondLater) {
    BQT_AppData::getInstance()->entryMode = 1;
    connectTo(listener);
    auto first = listener.accept();
    ASSERT_TRUE(first);
    // The peer learns the client's key from the first packet, so the key can be read for the later
    // comparison once that packet has arrived.
    ASSERT_TRUE(waitPackets(*first, 1));
    const uint32_t firstKey = first->codec.clientKey();

    request->setRoomIP("127.0.0.1", listener.port());
    ASSERT_TRUE(waitClosed(*first)) << "the old connection is closed at once";
    // 0.19 s and then 0.02 s more bracket the 0.2 s delay: nothing is built at 0.19, and the
    // second connection exists at 0.21.
    clock().advance(0.19);
    EXPECT_EQ(built, 1) << "no new connection before 0.2 s";
    clock().advance(0.02);
    EXPECT_EQ(built, 2);

    auto second = listener.accept();
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitPackets(*second, 1));
    EXPECT_EQ(second->got.got[0].mainCmd, w::MDM_GR_LOGON);
    EXPECT_NE(second->codec.clientKey(), firstKey) << "fresh keys";
    EXPECT_EQ(drops(), 0u) << "a quiet close raises no drop event";
    EXPECT_EQ(countOf("EVENT_SERVER_DidConnection"), 2u);
}

// The time-out has two stages. By 10.0 s the clock has stopped, but the alert comes 0.1 s later.
// The last two advances land half a frame on either side of 10.1 s, at about 10.092 and 10.108.
TEST_F(LoopbackTest, AConnectionThatNeverComesUpShowsTheTimeOutAlertTenPointOneSecondsLater) {
    holdConnects = true;
    connectTo(listener);
    clock().advance(10.0);
    EXPECT_FALSE(request->isTimeOutClockRunning());
    EXPECT_FALSE(alertShowing());
    clock().advance(0.1 - kFrame / 2);
    EXPECT_FALSE(alertShowing());
    clock().advance(kFrame);
    ASSERT_TRUE(alertShowing());
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].text, "连接服务器超时，请在稳定的网络环境下进行游戏");
    EXPECT_EQ(dialogs.alerts[0].action, "closeGame");
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_NE(request->getConnection(), nullptr) << "the connection is left alone";
}

TEST_F(LoopbackTest, AConnectionThatComesUpAtNinePointNineSecondsStopsTheClock) {
    holdConnects = true;
    connectTo(listener);
    clock().advance(9.9);
    gate_->open();
    ASSERT_TRUE(waitFrozen([&] { return countOf("EVENT_SERVER_DidConnection") == 1; }));
    EXPECT_FALSE(request->isTimeOutClockRunning());
    // This takes the clock to 10.9 s, past the 10.1 s at which the alert would have come had the
    // time-out still been pending.
    clock().advance(1.0);
    EXPECT_FALSE(alertShowing());
}

TEST_F(LoopbackTest, AFailedConnectStopsTheClockWithoutTheTimeOutAlert) {
    request->setRoomIP("127.0.0.1", nettest::closedPort());
    ASSERT_TRUE(runUntil([&] { return countOf("EVENT_Disconnection") == 1; }));
    EXPECT_FALSE(request->isTimeOutClockRunning());
    // Eleven seconds is beyond the 10.1 s deadline, so a clock left running by the failed connect
    // would show its alert here.
    clock().advance(11.0);
    EXPECT_FALSE(alertShowing());
}

// Entry mode 1 creates a room, so the first request asks which room the user has, and the logon
// has to wait for the answer. The reconnect flag goes from 0 to 1 with that answer.
TEST_F(LoopbackTest, CreatingAPrivateRoomAsksForTheRoomFirstAndLogsOnAfterTheRoomLogonSuccess) {
    BQT_AppData* app = BQT_AppData::getInstance();
    app->entryMode = 1;
    app->currentServerId = 7;
    connectTo(listener);
    auto peer = listener.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitPackets(*peer, 1));
    const nettest::Got& getRoom = peer->got.got[0];
    EXPECT_EQ(getRoom.mainCmd, 1);
    EXPECT_EQ(getRoom.subCmd, 4);
    Bytes expected = le32(4242);
    const Bytes room0 = le32(0);
    expected.insert(expected.end(), room0.begin(), room0.end());
    EXPECT_EQ(getRoom.body, expected) << "user id, room 0";
    EXPECT_EQ(app->reconnect, 0);

    // The body holds a 16-bit server id, two further bytes and a 32-bit room number. Server 7 is
    // the current one and room 0 means no room yet, so the logon follows on this same connection.
    peer->write(peer->packet(1, 105, Bytes{7, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(waitPackets(*peer, 2));
    const nettest::Got& logon = peer->got.got[1];
    EXPECT_EQ(logon.mainCmd, 1);
    EXPECT_EQ(logon.subCmd, 2);
    // The 40 bytes are four in front, 32 characters at offsets 4 to 35, and four behind.
    ASSERT_EQ(logon.body.size(), 40u);
    EXPECT_EQ(std::string(logon.body.begin() + 4, logon.body.begin() + 36),
              "5ebe2294ecd0e0f08eab7690d2a6ee69");
    EXPECT_EQ(app->reconnect, 1);
    EXPECT_EQ(countOf("EVENT_WECHAT_CONNECT_NEW_ROOM"), 0u);
}

TEST_F(LoopbackTest, ARoomLogonSuccessForAnotherServerMovesThereWithoutALogon) {
    BQT_AppData* app = BQT_AppData::getInstance();
    app->entryMode = 1;
    app->currentServerId = 7;
    connectTo(listener);
    auto peer = listener.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitPackets(*peer, 1));

    // Server 9 differs from the current server 7, and the room is not zero. The client therefore
    // switches to joining room 123456 and posts the move event instead of logging on here.
    Bytes success = {9, 0, 0, 0};
    const Bytes room = le32(123456);
    success.insert(success.end(), room.begin(), room.end());
    peer->write(peer->packet(1, 105, success));
    ASSERT_TRUE(runUntil([&] { return countOf("EVENT_WECHAT_CONNECT_NEW_ROOM") == 1; }));
    EXPECT_EQ(app->currentServerId, 9);
    EXPECT_EQ(app->entryMode, 2);
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getJoinGameTableId(), 123456u);

    // A probe's answer is queued behind anything sent before it: nothing was.
    peer->write(peer->packet(0, 1));
    ASSERT_TRUE(waitPackets(*peer, 2));
    EXPECT_EQ(peer->got.got[1].mainCmd, 0) << "the keep-alive answer comes right after the get-room";
}

TEST_F(LoopbackTest, SocketReconnetOpensANewConnectionOneSecondLaterThatLogsOn) {
    // With the reconnect flag set, the first packet is the logon rather than the request for a
    // room.
    BQT_AppData::getInstance()->reconnect = 1;
    connectTo(listener);
    auto first = listener.accept();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitPackets(*first, 1));
    // Taking the log also empties it, so the same text further down can come only from the second
    // connection.
    EXPECT_EQ(takeLog(), "serverReConnectSuccese");
    const uint32_t firstKey = first->codec.clientKey();

    request->socketReconnet();
    ASSERT_TRUE(waitClosed(*first));
    // 0.99 s and 1.01 s bracket the one second delay before the new connection is built.
    clock().advance(0.99);
    EXPECT_EQ(built, 1);
    clock().advance(0.02);
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(request->isTimeOutClockRunning());

    auto second = listener.accept();
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitPackets(*second, 1));
    EXPECT_EQ(second->got.got[0].subCmd, 2) << "the logon";
    EXPECT_NE(second->codec.clientKey(), firstKey);
    EXPECT_EQ(takeLog(), "serverReConnectSuccese");
    EXPECT_EQ(drops(), 0u);
}

TEST_F(LoopbackTest, ALogonErrorClosesTheConnection) {
    connectTo(listener);
    auto peer = listener.accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitFrozen([&] { return countOf("EVENT_SERVER_DidConnection") == 1; }));
    request->SendUserReady();  // the peer learns the client's key from its first packet
    ASSERT_TRUE(waitPackets(*peer, 1));
    // The body is a 32-bit code followed by GBK text and a zero byte. The alert has to show that
    // text as UTF-8.
    Bytes error = le32(3);
    for (char c : gbk("帐号已冻结")) error.push_back(static_cast<uint8_t>(c));
    error.push_back(0);
    peer->write(peer->packet(1, 101, error));
    // The peer must be polled inside the wait, otherwise it would not notice that the client has
    // closed its end.
    ASSERT_TRUE(runUntil([&] {
        peer->poll();
        return peer->eof;
    }));
    EXPECT_TRUE(alertShowing());
    EXPECT_EQ(dialogs.alerts.back().text, "帐号已冻结");
    EXPECT_EQ(drops(), 0u);
}

}  // namespace
}  // namespace roomtest
