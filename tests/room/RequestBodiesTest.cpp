// Every request body byte by byte, as the loopback peer receives it.

#include <functional>

#include "tests/room/LoopbackFixture.h"

namespace roomtest {
namespace {

// Sends each request over a real loopback connection and compares the command pair and the whole
// body that the peer receives. SetUp connects the request to the listener and waits until it
// reports the connection, because a request made earlier would be dropped. Each check then notes
// how many packets the peer has, runs one send and compares the next packet. Expected bodies are
// put together from hex digits, raw text and zero filling; numbers in them are little-endian.
Bytes hex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds no terminator: a test that expects one appends it as hex 00 or as zero filling.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class RequestBodies : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        // Replaces the id set by the base SetUp. Its four bytes all differ, so a wrong byte order
        // shows in 04030201.
        LB_User::getInstance()->setUserID(0x01020304);
        connectTo(listener);
        peer = listener.accept();
        ASSERT_TRUE(peer);
        ASSERT_TRUE(waitFrozen([&] { return countOf("EVENT_SERVER_DidConnection") == 1; }));
        ASSERT_TRUE(peer->got.got.empty()) << "neither creating nor joining: nothing is sent by itself";
    }
    // What the peer receives after `send`.
    nettest::Got sent(const std::function<void()>& send) {
        const size_t before = peer->got.got.size();
        send();
        // If no packet arrives in time, an empty result goes back and the comparison in expectSent
        // fails.
        if (!waitPackets(*peer, before + 1)) return {};
        return peer->got.got[before];
    }
    void expectSent(const std::function<void()>& send, uint16_t m, uint16_t s, const Bytes& body) {
        const nettest::Got got = sent(send);
        EXPECT_EQ(got.mainCmd, m);
        EXPECT_EQ(got.subCmd, s);
        EXPECT_EQ(got.body, body) << m << "/" << s;
    }

    std::unique_ptr<nettest::RawPeer> peer;
};

TEST_F(RequestBodies, LogonWithTheDigestOfTheSignInPassword) {
    LB_Token::getInstance()->setPassword("pw");
    // user id, 32 hex digits and their terminator, 22, logon type 2, reserved
    expectSent([&] { request->SendLogonPacket(); }, 1, 2,
               hex("04030201") + text("8fe4c11451281c094a6578e6ddbf5eed") + hex("00 16 02 00"));
}

TEST_F(RequestBodies, LogonWithTheRoomPassword) {
    LB_User::getInstance()->setPassword("room-pass");
    LB_Token::getInstance()->setPassword("pw");
    // With both passwords set, the room password is the one sent, as typed and not as a digest.
    // Its 9 characters and 24 zeros fill the same 33 bytes as the digest and its terminator.
    expectSent([&] { request->SendLogonPacket(); }, 1, 2,
               hex("04030201") + text("room-pass") + Bytes(24, 0) + hex("16 02 00"));
}

TEST_F(RequestBodies, RoomAndSeatRequests) {
    expectSent([&] { request->WeChatSendGetRoomMessage(123456); }, 1, 4, hex("04030201 40e20100"));
    // The byte before the text is its length with the terminator, so an empty password gives 1 and
    // "abc" gives 4.
    expectSent([&] { request->SendSitDownPacketTable(5, 2, ""); }, 2, 1, hex("0500 0200 01 00"));
    expectSent([&] { request->SendSitDownPacketTable(0xFFFF, 0xFFFF, "abc"); }, 2, 1,
               hex("ffff ffff 04") + text("abc") + hex("00"));
    // 40 characters are cut to 32, and the length becomes 33, or 0x21.
    expectSent([&] { request->SendSitDownPacketTable(1, 0, std::string(40, 'p')); }, 2, 1,
               hex("0100 0000 21") + text(std::string(32, 'p')) + hex("00"));
    expectSent([&] { request->sendStandupPacket(); }, 2, 3, {});
    expectSent([&] { request->SendEnterTableOk(); }, 101, 1, hex("01"));
    expectSent([&] { request->SendUserReady(); }, 101, 2, {});
}

TEST_F(RequestBodies, CreateRoomPutsTheHandsFirst) {
    // ci rule 1, 8 hands, honour tiles 1, gang base 2, ci base 5, self-draw 3
    expectSent([&] { request->WeChatCreateRoom(1, 8, 1, 2, 5, 3); }, 106, 216,
               hex("0800 0100 0100 0200 0500 0300"));
    // 654321 is 0x0009FBF1, sent low byte first.
    expectSent([&] { request->WeChatJoinGame(654321); }, 106, 217, hex("f1fb0900"));
}

TEST_F(RequestBodies, PlayRequests) {
    expectSent([&] { request->OnOutCard(0x25); }, 100, 1, hex("25"));
    // The call takes card, code, flag, but the body starts with the code in two bytes, then the
    // card, a zero byte and the flag in two bytes.
    expectSent([&] { request->OnCardOperate(0x13, 16, true); }, 100, 3, hex("1000 13 00 0100"));
    expectSent([&] { request->OnCardOperate(0x07, 0, false); }, 100, 3, hex("0000 07 00 0000"));
    expectSent([&] { request->WeChatDissolveTable(); }, 100, 15, {});
    expectSent([&] { request->WeChatUserLeaveGame(); }, 100, 16, {});
    expectSent([&] { request->WeChatReqDismissGame(); }, 100, 17, {});
    expectSent([&] { request->WeChatUserDismissComfirm(true); }, 100, 18, hex("01"));
    expectSent([&] { request->WeChatUserDismissComfirm(false); }, 100, 18, hex("00"));
    expectSent([&] { request->WeChatSingleBureauReady(); }, 100, 19, {});
}

TEST_F(RequestBodies, ChatAndVoice) {
    BQT_AppData::getInstance()->setSiteID(1);
    // 205 is 0xCD. A phrase goes with an empty text field, which still travels at its full 255
    // bytes.
    expectSent([&] { request->sendChatMessage(205); }, 100, 12, hex("01 cd") + Bytes(255, 0));
    BQT_AppData::getInstance()->setSiteID(3);  // any other site: the dialect
    // 300 bytes of text keep 254 and the field's terminator.
    expectSent([&] { request->sendChat(std::string(300, 'x')); }, 100, 12,
               hex("00 00") + text(std::string(254, 'x')) + hex("00"));
    // The two characters take 6 bytes as UTF-8, and 249 zeros fill the field to 255.
    expectSent([&] { request->sendChat("你好"); }, 100, 12, hex("00 00") + text("你好") + Bytes(249, 0));
    const std::string address = "http://voice.example/" + std::string(120, 'a');
    // The address has 141 characters; 99 of them and a terminator fill the 100-byte body.
    expectSent([&] { request->OnSendVoiceChat(address); }, 100, 11, text(address.substr(0, 99)) + hex("00"));
}

// Uses the plain loopback fixture, which does not connect by itself.
TEST_F(LoopbackTest, RequestsWithoutAConnectionAreDropped) {
    EXPECT_EQ(request->getConnection(), nullptr);
    EXPECT_FALSE(request->SendData(100, 1, "x", 1));
    request->OnOutCard(0x11);  // nothing to send it on, and nothing happens
    request->SendLogonPacket();
    // Sending without a connection must not open one either.
    EXPECT_EQ(built, 0);
}

}  // namespace
}  // namespace roomtest
