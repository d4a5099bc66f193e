// Request bodies, byte by byte, and their round trips.

#include <gtest/gtest.h>

#include <string>

#include "room/wire/RoomMessages.h"
#include "tests/room_wire/WireTestUtil.h"

using namespace room::wire;
using namespace rwtest;

TEST(RoomWireRequests, LogonWithDigestIsFortyBytesAtTheSpecOffsets) {
    const std::string digest = "0123456789abcdef0123456789abcdef";  // 32 lowercase hex characters
    // Only the user id and the password are passed in, so the bytes 22, 2 and 0 expected at the
    // end come from defaults.
    const LogonRequest r = makeLogon(0x0A0B0C0D, digest);
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(u32at(b, 0), 0x0A0B0C0Du);
    EXPECT_EQ(b[0], 0x0D);  // little-endian
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 36), digest);
    // The password field runs from byte 4 to byte 36, one byte more than the 32 digest characters.
    EXPECT_EQ(b[36], 0);  // terminator of the 33-byte field
    EXPECT_EQ(b[37], 22);
    EXPECT_EQ(b[38], 2);
    EXPECT_EQ(b[39], 0);

    LogonRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);
    EXPECT_EQ(getText(back.password), digest);
}

TEST(RoomWireRequests, LogonPasswordIsCutToThirtyTwoBytesAndTerminated) {
    // 50 characters are too many for the 33-byte field: 32 are kept and the last byte stays zero.
    const LogonRequest r = makeLogon(1, std::string(50, 'p'));
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 36), std::string(32, 'p'));
    EXPECT_EQ(b[36], 0);
    // The byte after the field is unchanged, so the long password did not spill over.
    EXPECT_EQ(b[37], 22);
}

TEST(RoomWireRequests, LogonShortPasswordIsZeroFilled) {
    const Bytes b = encode(makeLogon(7, "room"));
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "room");
    // From the end of the four characters to the end of the field: 33 - 4 = 29 zero bytes.
    EXPECT_TRUE(zerosAt(b, 8, 29));
}

TEST(RoomWireRequests, LogonRoundTripKeepsEveryByte) {
    LogonRequest r;
    r.userId = 0xFFFFFFFE;
    // The field is set directly, without makeLogon, so nothing cuts or terminates it. The codec
    // must copy all 33 bytes as they are.
    r.password = pattern<33>(0x80);  // raw GBK-like bytes, no terminator at all
    r.byte37 = 23;
    r.logonType = 9;
    r.reserved39 = 0xEE;
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), LogonRequest::kSize);
    EXPECT_TRUE(bytesAt(b, 4, r.password));
    EXPECT_EQ(b[37], 23);
    EXPECT_EQ(b[38], 9);
    EXPECT_EQ(b[39], 0xEE);
    LogonRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);
}

TEST(RoomWireRequests, GetRoom) {
    const GetRoomRequest r{0xA1B2C3D4, 654321};
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(u32at(b, 0), 0xA1B2C3D4u);
    EXPECT_EQ(u32at(b, 4), 654321u);
    GetRoomRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);

    const Bytes creating = encode(GetRoomRequest{5, 0});
    // A room number of 0 is still sent as four zero bytes; the body does not get shorter.
    EXPECT_EQ(u32at(creating, 4), 0u);
}

TEST(RoomWireRequests, SitDownWithoutPasswordIsSixBytesWithLengthByteOne) {
    const SitDownRequest r{0x0102, 3, ""};
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(u16at(b, 0), 0x0102);
    EXPECT_EQ(u16at(b, 2), 3);
    // The length byte counts the terminator, so an empty password has length 1 and the body is 5 +
    // 1 bytes.
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5], 0);
    SitDownRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);
}

TEST(RoomWireRequests, SitDownWithPassword) {
    const SitDownRequest r{0xFFFF, 0xFFFF, "abc"};
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 5u + 4u);
    EXPECT_EQ(u16at(b, 0), 0xFFFF);
    EXPECT_EQ(u16at(b, 2), 0xFFFF);
    // Three characters and the terminator. The body ends right there and is not filled up to the
    // maximum.
    EXPECT_EQ(b[4], 4);
    EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 8), "abc");
    EXPECT_EQ(b[8], 0);
    SitDownRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);
}

TEST(RoomWireRequests, SitDownPasswordIsCutToThirtyThreeBytesWithTerminator) {
    // The request holds all 40 characters; it is the encoder that cuts them to 32 and adds the
    // terminator.
    const SitDownRequest r{1, 2, std::string(40, 'z')};
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), SitDownRequest::kMaxSize);  // 5 + 33
    EXPECT_EQ(b[4], 33);
    EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 37), std::string(32, 'z'));
    EXPECT_EQ(b[37], 0);
    SitDownRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    // Only the password is compared, because the decoded record holds the cut text and no longer
    // equals r.
    EXPECT_EQ(back.password, std::string(32, 'z'));
}

TEST(RoomWireRequests, SitDownDecoderChecksItsLengthByte) {
    // Starts with recognisable values, so that a failed decode which writes to its output can be
    // noticed.
    SitDownRequest out{9, 9, "keep"};
    // length byte 0: there is not even a terminator
    EXPECT_FALSE(decodeExact(Bytes{1, 0, 2, 0, 0}, out));
    EXPECT_FALSE(decodeExact(Bytes{1, 0, 2, 0, 0, 0}, out));
    // length byte 34: longer than the 33-byte field
    Bytes big(5 + 34, 'x');
    // The buffer has exactly 5 + 34 bytes, so only the limit of 33 can make the decoder refuse it.
    big[4] = 34;
    EXPECT_FALSE(decodeExact(big, out));
    // body one byte short of / longer than 5 + L
    EXPECT_FALSE(decodeExact(Bytes{1, 0, 2, 0, 3, 'a', 0}, out));
    EXPECT_FALSE(decodeExact(Bytes{1, 0, 2, 0, 3, 'a', 'b', 0, 0}, out));
    EXPECT_EQ(out, (SitDownRequest{9, 9, "keep"}));  // untouched by failures
    // a missing terminator: the last byte is taken as zero
    ASSERT_TRUE(decodeExact(Bytes{1, 0, 2, 0, 3, 'a', 'b', 'c'}, out));
    EXPECT_EQ(out, (SitDownRequest{1, 2, "ab"}));
}

TEST(RoomWireRequests, StandUpAndTheOtherEmptyBodies) {
    EXPECT_TRUE(encode(StandUpRequest{}).empty());
    EXPECT_TRUE(encode(DissolveTableRequest{}).empty());
    EXPECT_TRUE(encode(LeaveGameRequest{}).empty());
    EXPECT_TRUE(encode(DismissRequest{}).empty());
    EXPECT_TRUE(encode(SingleBureauReadyRequest{}).empty());
    EXPECT_TRUE(encode(UserReadyRequest{}).empty());
    StandUpRequest s;
    // A null pointer is accepted together with length 0, since there is nothing to read.
    EXPECT_TRUE(decode(nullptr, 0, s));
    const uint8_t junk[3] = {1, 2, 3};
    UserReadyRequest u;
    // Trailing bytes after an empty body are ignored, as they are for the fixed-size records.
    EXPECT_TRUE(decode(junk, sizeof junk, u));
}

TEST(RoomWireRequests, OutCard) {
    const Bytes b = encode(OutCardRequest{0x25});
    ASSERT_EQ(b, (Bytes{0x25}));
    OutCardRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back.card, 0x25);
}

TEST(RoomWireRequests, CardOperate) {
    // The code takes two bytes, the card and the next field one each, and the last value two
    // again.
    const OperateCardRequest win{WIK_HU, 0x15, 0, 1};
    EXPECT_EQ(encode(win), (Bytes{0x40, 0x00, 0x15, 0x00, 0x01, 0x00}));
    const OperateCardRequest gangCi{WIK_GANG, 0x27, 0, 1};
    EXPECT_EQ(encode(gangCi), (Bytes{0x10, 0x00, 0x27, 0x00, 0x01, 0x00}));
    // A pass still carries a card; only the code and the last field are zero.
    const OperateCardRequest pass{WIK_NULL, 0x03, 0, 0};
    EXPECT_EQ(encode(pass), (Bytes{0x00, 0x00, 0x03, 0x00, 0x00, 0x00}));

    // Values outside the normal codes must pass through, because the codec does not check their
    // meaning.
    const OperateCardRequest odd{0xABCD, 0x31, 0x77, 0xFFFF};
    const Bytes b = encode(odd);
    ASSERT_EQ(b.size(), 6u);
    OperateCardRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, odd);
}

TEST(RoomWireRequests, VoiceChatAddressIsCutToNinetyNineBytes) {
    // 21 + 120 = 141 characters, well over the 99 that fit beside the terminator.
    const std::string url = "http://voice.example/" + std::string(120, 'v');
    const VoiceChatRequest r = makeVoiceChat(url);
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 99), url.substr(0, 99));
    EXPECT_EQ(b[99], 0);

    const Bytes small = encode(makeVoiceChat("http://a/b.amr"));
    ASSERT_EQ(small.size(), 100u);
    EXPECT_EQ(std::string(small.begin(), small.begin() + 14), "http://a/b.amr");
    // The 14 characters leave 86 zero bytes, so the body stays at 100 whatever the length of the
    // address.
    EXPECT_TRUE(zerosAt(small, 14, 86));

    VoiceChatRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    // The address was already cut when r was built, so the whole record compares equal.
    EXPECT_EQ(back, r);
}

TEST(RoomWireRequests, ChatPhrase) {
    const ChatRequest r = makePhraseChat(VOICE_MANDARIN, 7);
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 257u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 7);
    // A phrase message still sends its whole text field, all 255 bytes of it zero.
    EXPECT_TRUE(zerosAt(b, 2, 255));
    ChatRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);
}

TEST(RoomWireRequests, ChatTextOfThreeHundredBytesIsCutTo254AndTerminated) {
    const std::string text(300, 'x');
    const ChatRequest r = makeTextChat(VOICE_DIALECT, text);
    const Bytes b = encode(r);
    ASSERT_EQ(b.size(), 257u);
    EXPECT_EQ(b[0], 0);
    // A text message has phrase number 0.
    EXPECT_EQ(b[1], 0);
    // The text starts at byte 2 and its field is 255 bytes long: 254 characters and the terminator
    // at byte 256.
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 256), std::string(254, 'x'));
    EXPECT_EQ(b[256], 0);
    ChatRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(getText(back.text), std::string(254, 'x'));
}

TEST(RoomWireRequests, ChatShortTextIsZeroFilled) {
    const Bytes b = encode(makeTextChat(VOICE_MANDARIN, "\xC4\xE3\xBA\xC3"));  // GBK bytes
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 0xC4);
    EXPECT_EQ(b[5], 0xC3);
    // Four of the 255 text bytes are used, which leaves 251 from byte 6 on.
    EXPECT_TRUE(zerosAt(b, 6, 251));
}

TEST(RoomWireRequests, DismissConfirmAndEnterTableOk) {
    EXPECT_EQ(encode(DismissConfirmRequest{1}), (Bytes{1}));
    EXPECT_EQ(encode(DismissConfirmRequest{0}), (Bytes{0}));
    // No value is passed, so the 1 comes from the field's default.
    EXPECT_EQ(encode(EnterTableOkRequest{}), (Bytes{1}));
    DismissConfirmRequest d;
    ASSERT_TRUE(decodeExact(Bytes{1}, d));
    EXPECT_EQ(d.agree, 1);
    // Starting from 0 instead of the default 1 proves that the value is read from the body.
    EnterTableOkRequest e{0};
    ASSERT_TRUE(decodeExact(Bytes{1}, e));
    EXPECT_EQ(e.value, 1);
}

TEST(RoomWireRequests, CreateRoomPutsHandsFirst) {
    CreateRoomRequest r;
    r.rule.handsPerMatch = 8;
    r.rule.ciRule = 1;
    r.rule.honourRule = 2;
    r.rule.gangBase = 3;
    r.rule.ciBase = 4;
    // Two different bytes show the byte order: 0x0506 must appear as 06 05 at the end of the
    // 12-byte body.
    r.rule.selfDrawMultiplier = 0x0506;
    const Bytes b = encode(r);
    ASSERT_EQ(b, (Bytes{8, 0, 1, 0, 2, 0, 3, 0, 4, 0, 6, 5}));
    CreateRoomRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back, r);
}

TEST(RoomWireRequests, JoinGame) {
    const Bytes b = encode(JoinGameRequest{123456});
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(u32at(b, 0), 123456u);
    JoinGameRequest back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back.roomNumber, 123456u);
}

TEST(RoomWireRequests, EncodeAppendsToAnExistingBuffer) {
    Bytes buf{0xAA};
    // This form of encode adds to the buffer and does not clear it, so several bodies can be put
    // together. The leading 0xAA must survive both calls.
    encode(OutCardRequest{0x11}, buf);
    encode(JoinGameRequest{0x01020304}, buf);
    EXPECT_EQ(buf, (Bytes{0xAA, 0x11, 4, 3, 2, 1}));
}

TEST(RoomWireRequests, DecodeAsGivesAnOptional) {
    const Bytes b = encode(GetRoomRequest{1, 2});
    const auto ok = decodeAs<GetRoomRequest>(b.data(), b.size());
    // Must be an ASSERT, because ok is dereferenced on the next line.
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->roomId, 2u);
    // One byte short of the 8 needed, the result is an empty optional and not a partly filled
    // record.
    EXPECT_FALSE(decodeAs<GetRoomRequest>(b.data(), b.size() - 1).has_value());
}
