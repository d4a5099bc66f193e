// Chat and voice at the table as the server relays them: only known languages, phrases, emoji and
// clean texts go on, voice only from the file store, and a player who talks too fast is held back
// and told so.

#include <gtest/gtest.h>

#include "room/wire/ChatRules.h"
#include "server/room/ChatLimiter.h"
#include "server/room/Texts.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A chat request body as a client could write it, byte for byte.
Bytes chatBody(std::uint8_t language, std::uint8_t code, const std::string& text) {
    // The body starts as all zeros, so a text shorter than its field is terminated without further
    // work. Byte 0 is the language, byte 1 the code, and the text starts at byte 2.
    Bytes b(wire::ChatRequest::kSize, 0);
    b[0] = language;
    b[1] = code;
    // A text of 255 bytes fills the field and leaves no terminator, which the row
    // textFillingTheWholeField needs. Anything longer is cut.
    for (size_t i = 0; i < text.size() && i < 255; ++i) b[2 + i] = static_cast<std::uint8_t>(text[i]);
    return b;
}

Bytes voiceBody(const std::string& address) {
    // An address shorter than the body ends in zeros. One that fills it goes out without a
    // terminator, and a longer one is cut.
    Bytes b(wire::VoiceChatRequest::kSize, 0);
    for (size_t i = 0; i < address.size() && i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(address[i]);
    return b;
}

// Sends the bytes as they are instead of encoding a record, so a test can put values on the wire
// that a proper client would not write.
void sendChat(TestClient& c, const Bytes& body) {
    c.send(wire::MDM_GF_GAME, wire::SUB_C_CHAT, body);
}

// Every chair gets the chat, from `chair`.
std::vector<wire::UserChat> expectChatAtAll(Table& t, int chair) {
    // Takes one chat from each client, the sender included, and returns them in chair order, so
    // element 3 is what chair 3 received. Call it once for each relayed chat, or the leftovers
    // will upset a later expectNothing.
    std::vector<wire::UserChat> got;
    for (int c = 0; c < 4; ++c) {
        got.push_back(t[c].expectRecord<wire::UserChat>(wire::MDM_GF_GAME, wire::SUB_S_USER_CHAT));
        EXPECT_EQ(got.back().chairId, chair) << "at chair " << c;
    }
    return got;
}

// Only meaningful once earlier packets have been read, since anything still queued counts as sent.
void expectNothing(Table& t) {
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(t[c].next(80)) << "chair " << c << " was sent something";
}

struct BadChat {
    const char* name;
    Bytes body;
};

void PrintTo(const BadChat& c, std::ostream* os) {
    *os << c.name;
}

class ServerChatRefused : public RoomFixture, public ::testing::WithParamInterface<BadChat> {};

// Refusal means silence for all four chairs, the sender too, and no drop. The valid phrase
// afterwards shows that the bad chat did not mute him.
TEST_P(ServerChatRefused, NotRelayedAndTheTableGoesOn) {
    Table t = seatFour();
    sendChat(t[1], GetParam().body);
    expectNothing(t);
    EXPECT_FALSE(t[1].closedByServer());
    // The sender may go on talking.
    sendChat(t[1], chatBody(wire::VOICE_MANDARIN, 204, ""));
    EXPECT_EQ(expectChatAtAll(t, 1)[0].phraseId, 204);
}

// Plain ASCII letters are valid on their own, so only the length can cause a refusal.
std::string longText(size_t bytes) {
    return std::string(bytes, 'a');
}

// The codes lie just outside the accepted ranges, whose ends 1, 78, 201 and 209 are tested below.
// The byte strings each break one UTF-8 rule: C0 AF spells 2F in two bytes, ED A0 80 gives the
// surrogate D800, and F4 90 80 80 gives 110000, one past the last code point. The control
// characters are valid UTF-8 and must be refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerChatRefused,
    ::testing::Values(
        BadChat{"languageTwo", chatBody(2, 203, "")}, BadChat{"languageFF", chatBody(0xFF, 0, "你好")},
        BadChat{"emoji79", chatBody(1, 79, "")}, BadChat{"emoji80", chatBody(1, 80, "")},
        BadChat{"code150", chatBody(1, 150, "")}, BadChat{"code200", chatBody(1, 200, "")},
        BadChat{"code210", chatBody(1, 210, "")}, BadChat{"code255", chatBody(1, 255, "")},
        BadChat{"emptyText", chatBody(1, 0, "")},
        BadChat{"textFillingTheWholeField", chatBody(1, 0, longText(255))},
        BadChat{"loneContinuationByte", chatBody(1, 0, "ab\x80")},
        BadChat{"halfACharacterAtTheEnd", chatBody(1, 0, "你\xE5\xA5")},
        BadChat{"overlongSlash", chatBody(1, 0, "a\xC0\xAF")},
        BadChat{"encodedSurrogate", chatBody(1, 0, "\xED\xA0\x80")},
        BadChat{"pastTheLastCodePoint", chatBody(1, 0, "\xF4\x90\x80\x80")},
        BadChat{"gbkBytes", chatBody(1, 0, "\xC4\xE3\xBA\xC3")}, BadChat{"newline", chatBody(1, 0, "a\nb")},
        BadChat{"escape", chatBody(1, 0, "\x1b[2J")}, BadChat{"c1Control", chatBody(1, 0, "a\xC2\x85")}),
    [](const ::testing::TestParamInfo<BadChat>& i) { return std::string(i.param.name); });

using ServerChat = RoomFixture;

TEST_F(ServerChat, EveryKnownCodeAndACleanTextGoOn) {
    Table t = seatFour();
    // The first and last code of each accepted range.
    for (std::uint8_t code : {std::uint8_t(1), std::uint8_t(78), std::uint8_t(201), std::uint8_t(209)}) {
        sendChat(t[2], chatBody(wire::VOICE_DIALECT, code, ""));
        EXPECT_EQ(expectChatAtAll(t, 2)[3].phraseId, code);
        // A second on the manual clock gives one message back, so the limiter never interferes
        // here.
        clock_.advance(std::chrono::seconds(1));
    }
    // The longest text the field holds, in three-byte characters, and one in four-byte ones.
    std::string longest;
    while (longest.size() + 3 <= wire::CHAT_TEXT_MAX_BYTES) longest += "中";
    // The loop above stops at the largest multiple of three that fits in CHAT_TEXT_MAX_BYTES. The
    // second text is 13 bytes, three characters of three bytes and one of four.
    for (const std::string& text : {longest, std::string("打得好\xF0\x9F\x91\x8D")}) {
        sendChat(t[0], chatBody(wire::VOICE_MANDARIN, 0, text));
        for (const auto& chat : expectChatAtAll(t, 0)) EXPECT_EQ(wire::getText(chat.text), text);
        clock_.advance(std::chrono::seconds(1));
    }
}

TEST_F(ServerChat, APhraseIsRelayedWithoutTheBytesSentBesideIt) {
    Table t = seatFour();
    // A code other than 0 selects a phrase, so the text beside it must reach the others as zeros.
    sendChat(t[3], chatBody(wire::VOICE_MANDARIN, 12, "not shown"));
    for (const auto& chat : expectChatAtAll(t, 3)) {
        EXPECT_EQ(chat.phraseId, 12);
        for (std::uint8_t b : chat.text) ASSERT_EQ(b, 0);
    }
    // Bytes after a text's terminator do not travel either.
    Bytes body = chatBody(wire::VOICE_MANDARIN, 0, "ok");
    // The text starts at offset 2: "ok" takes text bytes 0 and 1, the terminator is byte 2, and
    // the X lands in byte 3, where the check below looks for it.
    body[2 + 3] = 'X';
    sendChat(t[3], body);
    for (const auto& chat : expectChatAtAll(t, 3)) {
        EXPECT_EQ(wire::getText(chat.text), "ok");
        EXPECT_EQ(chat.text[3], 0);
    }
}

// Five at once, then one a second; the first refused message tells the sender, the rest of that
// run is dropped quietly, and going over again after a relayed message tells him again.
TEST_F(ServerChat, ChatPerPlayerIsLimitedAndTheSenderIsToldOnce) {
    Table t = seatFour();
    // The clock is not moved during this loop, so the five messages use up the whole allowance.
    for (int i = 0; i < 5; ++i) {
        sendChat(t[1], chatBody(wire::VOICE_MANDARIN, std::uint8_t(1 + i), ""));
        expectChatAtAll(t, 1);
    }
    sendChat(t[1], chatBody(wire::VOICE_MANDARIN, 6, ""));
    const auto told = t[1].expectRecord<wire::SystemMessage>(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE);
    EXPECT_EQ(told.type, wire::SMT_ALERT);
    EXPECT_TRUE(gbkHas(told.text, text::kChatTooFast));
    for (int i = 0; i < 10; ++i) sendChat(t[1], chatBody(wire::VOICE_MANDARIN, 7, ""));
    // Voice draws on the same allowance as chat, so changing to it does not get round the limit.
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody("http://127.0.0.1:7680/voice/1.wav"));
    expectNothing(t);
    EXPECT_FALSE(t[1].closedByServer()) << "talking too fast is no reason to drop a player";

    // Others are not held back by him.
    sendChat(t[2], chatBody(wire::VOICE_MANDARIN, 201, ""));
    expectChatAtAll(t, 2);

    // One second gives back exactly one message: code 8 passes and code 9 is refused. Because 8
    // was relayed, the refusal of 9 starts a new run and is told again.
    clock_.advance(std::chrono::milliseconds(1000));
    sendChat(t[1], chatBody(wire::VOICE_MANDARIN, 8, ""));
    EXPECT_EQ(expectChatAtAll(t, 1)[0].phraseId, 8);
    sendChat(t[1], chatBody(wire::VOICE_MANDARIN, 9, ""));
    EXPECT_TRUE(gbkHas(t[1].expectRecord<wire::SystemMessage>(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE).text,
                       text::kChatTooFast));
    expectNothing(t);
}

// The limit follows the player, not his connection.
TEST_F(ServerChat, AReconnectDoesNotRefillTheLimit) {
    Table t = seatFour();
    for (int i = 0; i < 5; ++i) {
        sendChat(t[3], chatBody(wire::VOICE_MANDARIN, 1, ""));
        expectChatAtAll(t, 3);
    }
    // Closing the client and settling lets the server notice the loss before the same player logs
    // on again.
    t.c[3].reset();
    settle(t);
    t.c[3] = std::make_unique<TestClient>(server_->port());
    t[3].sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                    wire::makeLogon(kFirstUser + 3, passwordOf(kFirstUser + 3)));
    // He must be back in chair 3. Otherwise the test would not be about the same seated player.
    EXPECT_EQ(t[3].expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME).chairId, 3);
    t[3].sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
    // Clears what his return sent to the table, so the silence checked at the end concerns the
    // chat alone.
    settle(t);
    sendChat(t[3], chatBody(wire::VOICE_MANDARIN, 1, ""));
    // The clock has not moved since his five chats, so the first one after the reconnect is
    // already over the limit. He is told and the other chairs hear nothing.
    EXPECT_TRUE(t[3].waitFor(wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE).has_value());
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(t[c].next(80)) << "chair " << c;
}

struct VoiceCase {
    const char* address;
    bool relayed;
};

TEST_F(ServerChat, VoiceOnlyWithAFileOfTheStore) {
    // The prefix is set while no server runs and is picked up by the new one, so the restart must
    // come before anyone is seated.
    server_->stop();
    voicePrefix_ = "http://127.0.0.1:7680/voice";  // without the final slash: it is supplied
    server_ = startServer(1);
    Table t = seatFour();
    // The refused rows each depart from prefix, plain file name and known ending in one respect.
    // The row voicex.wav shows why the final slash matters: it begins with the configured prefix,
    // but not with the prefix plus slash.
    const VoiceCase cases[] = {
        {"http://127.0.0.1:7680/voice/0123abcd-1.wav", true},
        {"http://127.0.0.1:7680/voice/Ab_9.amr", true},
        {"http://127.0.0.1:7680/voice/../avatar/0/1001-96.jpg", false},
        {"http://127.0.0.1:7680/voice/sub/x.wav", false},
        {"http://127.0.0.1:7680/voice/x.wav?redirect=http://a", false},
        {"http://127.0.0.1:7680/voice/x.mp3", false},
        {"http://127.0.0.1:7680/voice/.wav", false},
        {"http://127.0.0.1:7680/voice/", false},
        {"http://127.0.0.1:7680/voicex.wav", false},
        {"http://127.0.0.1:7681/voice/x.wav", false},
        {"https://127.0.0.1:7680/voice/x.wav", false},
        {"", false},
    };
    for (const VoiceCase& k : cases) {
        SCOPED_TRACE(k.address);
        t[2].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody(k.address));
        if (k.relayed) {
            // Unlike chat, voice is not sent back to the speaker, chair 2. The expectNothing below
            // also covers him.
            for (int c : {0, 1, 3})
                EXPECT_EQ(
                    wire::getText(
                        t[c].expectRecord<wire::VoiceChat>(wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT).text),
                    k.address);
        }
        expectNothing(t);
        // One message a second stays within the limit, so a refusal here is due to the address and
        // not to the rate.
        clock_.advance(std::chrono::seconds(1));
    }
    // A hundred bytes with no terminator, and a space inside.
    t[2].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody(std::string(100, 'h')));
    t[2].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody("http://127.0.0.1:7680/voice/a b.wav"));
    expectNothing(t);
}

TEST_F(ServerChat, WithoutAFileStoreAnyPrintableAddressGoesOn) {
    Table t = seatFour();
    // The fixture's own server is used here without setting a prefix, so an address that is no web
    // address at all is relayed.
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody("local:abc.wav"));
    for (int c : {0, 2, 3})
        EXPECT_EQ(
            wire::getText(t[c].expectRecord<wire::VoiceChat>(wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT).text),
            "local:abc.wav");
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody("bad\x01"));
    // A well-formed UTF-8 character, which a chat text may hold, is still refused in an address:
    // printable means ASCII here.
    t[1].send(wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, voiceBody("\xE4\xBD\xA0"));
    expectNothing(t);
}

TEST(ChatLimiter, ForgetsPlayersWhoseLimitHasRefilled) {
    // One message a second with a burst of five, the same figures the table tests above show.
    ChatLimiter limiter(1, 5);
    game::Millis now{0};
    for (std::uint32_t user = 1; user <= 1000; ++user) {
        EXPECT_EQ(limiter.take(user, now), ChatLimiter::Verdict::Relay);
        // A thousand players 20 ms apart cover 20 seconds. Five seconds' worth is 250 of them, so
        // the bound of 500 leaves room for entries cleared a little late.
        now += game::Millis(20);
    }
    // After twenty seconds of new players, about the last five seconds' worth are still followed.
    EXPECT_LE(limiter.trackedUsers(), 500u);
    // A forgotten player starts with a full limit, as a new one does.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(limiter.take(1, now), ChatLimiter::Verdict::Relay);
    // After five relays in the same instant the sixth is refused with notice and the seventh
    // without. These verdicts are what makes the server tell a sender once for each run.
    EXPECT_EQ(limiter.take(1, now), ChatLimiter::Verdict::RefuseTell);
    EXPECT_EQ(limiter.take(1, now), ChatLimiter::Verdict::Refuse);
}

}  // namespace
}  // namespace server::room::test
