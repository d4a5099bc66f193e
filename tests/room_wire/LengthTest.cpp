// Length rules of the decoders: every fixed record refuses a body one byte short (and every shorter
// prefix), accepts its own size and more; the variable records check their own length fields.
// Bodies are exact-size allocations, so a read past the end shows up under AddressSanitizer.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "room/wire/RoomMessages.h"
#include "tests/room_wire/WireTestUtil.h"

using namespace room::wire;
using namespace rwtest;

namespace {

// One row of the parameter table. Plain function pointers hide the record type, so records of
// different classes fit into one vector and share the same tests.
struct FixedCase {
    const char* name;
    size_t size;
    bool (*decodeBody)(const uint8_t*, size_t);  // decodes into a fresh record
    bool (*untouchedOnFailure)();                // a failed decode leaves the output alone
};

// GoogleTest finds this by argument-dependent lookup and prints the name and size in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.name << " (" << c.size << " bytes)";
}

// Only the verdict is returned; the decoded value is dropped, so these cases test lengths and not
// contents.
template <class T>
bool decodeInto(const uint8_t* p, size_t n) {
    T v{};
    return decode(p, n, v);
}

// Fills a record from one pattern, then tries a body one byte short with another pattern and
// compares. Starting from a filled record matters: with a zeroed one, a decoder that clears its
// output before failing would go unnoticed. A refused full body or an accepted short one also
// returns false.
template <class T>
bool untouched() {
    T sentinel{};
    Bytes full(T::kSize, 0xA5);
    if (!decode(full.data(), full.size(), sentinel)) return false;  // sentinel now all 0xA5 bytes
    const T before = sentinel;
    const Bytes shorter(T::kSize - 1, 0x11);
    if (decode(shorter.data(), shorter.size(), sentinel)) return false;
    return sentinel == before;
}

// Instantiates both helpers for T. The name ends up in the test name, so it has to be unique and
// free of spaces and punctuation.
template <class T>
FixedCase fixedCase(const char* name) {
    return FixedCase{name, T::kSize, &decodeInto<T>, &untouched<T>};
}

// A fixed record added here gets the four FixedLength tests with no further code. T needs kSize, a
// decode() overload and operator==.
std::vector<FixedCase> fixedCases() {
    return {
        fixedCase<LogonRequest>("LogonRequest"),
        fixedCase<GetRoomRequest>("GetRoomRequest"),
        fixedCase<OutCardRequest>("OutCardRequest"),
        fixedCase<OperateCardRequest>("OperateCardRequest"),
        fixedCase<VoiceChatRequest>("VoiceChatRequest"),
        fixedCase<ChatRequest>("ChatRequest"),
        fixedCase<DismissConfirmRequest>("DismissConfirmRequest"),
        fixedCase<EnterTableOkRequest>("EnterTableOkRequest"),
        fixedCase<CreateRoomRequest>("CreateRoomRequest"),
        fixedCase<JoinGameRequest>("JoinGameRequest"),
        fixedCase<RoomRule>("RoomRule"),
        fixedCase<UserScoreRecord>("UserScoreRecord"),
        fixedCase<WeaveItem>("WeaveItem"),
        fixedCase<LogonInfo>("LogonInfo"),
        fixedCase<RoomLogonSuccess>("RoomLogonSuccess"),
        fixedCase<StandardUserHead>("StandardUserHead"),
        fixedCase<PrivateUserHead>("PrivateUserHead"),
        fixedCase<UserStatus>("UserStatus"),
        fixedCase<UserScore>("UserScore"),
        fixedCase<SitFailed>("SitFailed"),
        fixedCase<UserProps>("UserProps"),
        fixedCase<RoomConfig>("RoomConfig"),
        fixedCase<TableStatus>("TableStatus"),
        fixedCase<OnlineCountEntry>("OnlineCountEntry"),
        fixedCase<GameStart>("GameStart"),
        fixedCase<OutCard>("OutCard"),
        fixedCase<SendCard>("SendCard"),
        fixedCase<OperateNotify>("OperateNotify"),
        fixedCase<OperateResult>("OperateResult"),
        fixedCase<GameEnd>("GameEnd"),
        fixedCase<UserChat>("UserChat"),
        fixedCase<SingleBureauReady>("SingleBureauReady"),
        fixedCase<TableUserInfo>("TableUserInfo"),
        fixedCase<GameEndInfo>("GameEndInfo"),
        fixedCase<DismissGameInfo>("DismissGameInfo"),
        fixedCase<VoiceChat>("VoiceChat"),
        fixedCase<OfflineInfo>("OfflineInfo"),
        fixedCase<SceneConfig>("SceneConfig"),
        fixedCase<StatusFree>("StatusFree"),
        fixedCase<StatusPlay>("StatusPlay"),
        fixedCase<StatusEnd>("StatusEnd"),
    };
}

// The wire sizes of every record, written out independently of the headers.
TEST(RoomWireLength, WireSizesMatchTheSpec) {
    // Literals on purpose: a field added to or dropped from a record changes its kSize, and the
    // comparison then fails here even if encoder and decoder still agree with each other.
    EXPECT_EQ(LogonRequest::kSize, 40u);
    EXPECT_EQ(GetRoomRequest::kSize, 8u);
    EXPECT_EQ(OperateCardRequest::kSize, 6u);
    EXPECT_EQ(VoiceChatRequest::kSize, 100u);
    EXPECT_EQ(ChatRequest::kSize, 257u);
    EXPECT_EQ(CreateRoomRequest::kSize, 12u);
    EXPECT_EQ(JoinGameRequest::kSize, 4u);
    EXPECT_EQ(UserScoreRecord::kSize, 44u);
    EXPECT_EQ(StandardUserHead::kSize, 96u);
    EXPECT_EQ(PrivateUserHead::kSize, 104u);
    EXPECT_EQ(UserStatus::kSize, 12u);
    EXPECT_EQ(UserScore::kSize, 52u);
    EXPECT_EQ(UserProps::kSize, 24u);
    EXPECT_EQ(RoomConfig::kSize, 16u);
    EXPECT_EQ(TableStatus::kSize, 4u);
    EXPECT_EQ(OnlineCountEntry::kSize, 8u);
    EXPECT_EQ(GameStart::kSize, 40u);
    EXPECT_EQ(OutCard::kSize, 4u);
    EXPECT_EQ(SendCard::kSize, 16u);
    EXPECT_EQ(OperateNotify::kSize, 16u);
    EXPECT_EQ(OperateResult::kSize, 8u);
    EXPECT_EQ(GameEnd::kSize, 164u);
    EXPECT_EQ(UserChat::kSize, 260u);
    EXPECT_EQ(SingleBureauReady::kSize, 4u);
    EXPECT_EQ(TableUserInfo::kSize, 140u);
    EXPECT_EQ(GameEndInfo::kSize, 284u);
    EXPECT_EQ(DismissGameInfo::kSize, 16u);
    EXPECT_EQ(VoiceChat::kSize, 102u);
    EXPECT_EQ(OfflineInfo::kSize, 4u);
    EXPECT_EQ(WeaveItem::kSize, 8u);
    EXPECT_EQ(SceneConfig::kSize, 2u);
    EXPECT_EQ(StatusFree::kSize, 12u);
    EXPECT_EQ(StatusPlay::kSize, 456u);
    EXPECT_EQ(StatusEnd::kSize, 368u);
}

class FixedLength : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedLength, OneByteShortIsRefused) {
    const FixedCase& c = GetParam();
    // The nearest miss, where a check that is off by one would let the last field read past the
    // allocation.
    const Bytes body(c.size - 1, 0x7E);
    EXPECT_FALSE(c.decodeBody(body.data(), body.size()));
}

TEST_P(FixedLength, EveryShorterPrefixIsRefused) {
    const FixedCase& c = GetParam();
    // Starts at 0, so the empty body is covered through a vector; the null pointer after the loop
    // is the form in which an empty body may also arrive.
    for (size_t n = 0; n < c.size; ++n) {
        const Bytes body(n, 0xFF);
        EXPECT_FALSE(c.decodeBody(body.data(), body.size())) << "length " << n;
    }
    EXPECT_FALSE(c.decodeBody(nullptr, 0));
}

TEST_P(FixedLength, ItsOwnSizeAndLongerAreAccepted) {
    const FixedCase& c = GetParam();
    // The decoders judge the length and not the values, so a body of nothing but 0xFF bytes must
    // decode.
    const Bytes exact(c.size, 0xFF);
    EXPECT_TRUE(c.decodeBody(exact.data(), exact.size()));
    // The seven extra bytes are ignored. The variable records differ here: SystemMessage refuses
    // even one byte too many.
    const Bytes longer(c.size + 7, 0x01);
    EXPECT_TRUE(c.decodeBody(longer.data(), longer.size()));
}

TEST_P(FixedLength, AFailedDecodeLeavesTheOutputAlone) {
    EXPECT_TRUE(GetParam().untouchedOnFailure());
}

INSTANTIATE_TEST_SUITE_P(AllFixedRecords, FixedLength, ::testing::ValuesIn(fixedCases()),
                         [](const ::testing::TestParamInfo<FixedCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- variable-length records ----

TEST(RoomWireLength, SystemMessageBodyMustBeExactlyLPlusFour) {
    // The first two bytes are the type and the next two the length L, both low byte first. L is 4
    // because it counts the closing zero along with "abc", which makes the body 4 + 4 = 8 bytes.
    Bytes b{0x02, 0x00, 0x04, 0x00, 'a', 'b', 'c', 0};
    SystemMessage m;
    ASSERT_TRUE(decodeExact(b, m));
    EXPECT_EQ(m.type, SMT_ALERT);
    EXPECT_EQ(m.text, "abc");
    // L still says 4 while only three bytes follow the head.
    EXPECT_FALSE(decodeExact(prefix(b, 7), m));  // one byte short
    Bytes longer = b;
    longer.push_back(0);
    EXPECT_FALSE(decodeExact(longer, m));                         // one byte more
    EXPECT_FALSE(decodeExact(Bytes{0x01, 0x00, 0x00, 0x00}, m));  // L = 0: no text, no terminator
    EXPECT_FALSE(decodeExact(Bytes{0x01, 0x00, 0x00}, m));
    EXPECT_FALSE(decodeExact(Bytes{}, m));
    EXPECT_EQ(m.text, "abc");  // untouched by the failures
}

TEST(RoomWireLength, SystemMessageLastByteIsForcedToZero) {
    SystemMessage m;
    // L is 3, but the last of the three bytes is taken as the terminator whatever it holds, so
    // "xyz" reads as "xy".
    ASSERT_TRUE(decodeExact(Bytes{0x01, 0x00, 0x03, 0x00, 'x', 'y', 'z'}, m));
    EXPECT_EQ(m.text, "xy");
    ASSERT_TRUE(decodeExact(Bytes{0x01, 0x00, 0x04, 0x00, 'x', 0, 'z', 'w'}, m));
    EXPECT_EQ(m.text, "x");  // stops at the first zero
    // The smallest accepted length: the single byte becomes the terminator and the text is empty,
    // whereas L = 0 is refused above.
    ASSERT_TRUE(decodeExact(Bytes{0x01, 0x00, 0x01, 0x00, 'q'}, m));
    EXPECT_EQ(m.text, "");
}

TEST(RoomWireLength, SystemMessageEncoderStaysWithinAPacket) {
    // Longer than a packet can carry, so the encoder has to cut the text.
    SystemMessage m{SMT_INFO, std::string(10000, 'm')};
    const Bytes b = encode(m);
    EXPECT_EQ(b.size(), kMaxBodySize);
    // The length field must describe the cut text. It covers everything after the 4-byte head,
    // terminator included, so the text itself is one byte shorter than this value.
    EXPECT_EQ(u16at(b, 2), kMaxBodySize - 4);
    EXPECT_EQ(b.back(), 0);
    SystemMessage back;
    ASSERT_TRUE(decodeExact(b, back));
    EXPECT_EQ(back.text.size(), SystemMessage::kMaxText);
}

TEST(RoomWireLength, TableStatusListReadsOnlyThePairsInTheBody) {
    TableStatusList l;
    ASSERT_TRUE(decodeExact(Bytes{0, 0}, l));
    EXPECT_TRUE(l.tables.empty());  // count 0: an empty list

    // The number of tables read is the smaller of the announced count and the whole pairs present:
    // here the smaller of 5 and 3.
    ASSERT_TRUE(decodeExact(Bytes{5, 0, 1, 2, 3, 4, 5, 6}, l));  // count 5, three pairs present
    ASSERT_EQ(l.tables.size(), 3u);
    // The table number is not on the wire; at() supplies it from the position. The third pair, 5
    // and 6, is table 2.
    EXPECT_EQ(l.at(2), (TableStatus{2, 5, 6}));

    ASSERT_TRUE(decodeExact(Bytes{2, 0, 1, 2, 3, 4, 5, 6}, l));  // count 2, extra pairs ignored
    EXPECT_EQ(l.tables.size(), 2u);

    ASSERT_TRUE(decodeExact(Bytes{9, 0, 1, 2, 3}, l));  // half a pair at the end is not read
    EXPECT_EQ(l.tables.size(), 1u);

    // The count reads 65535, but the body ends right after it, so the list stays empty instead of
    // being sized by the count.
    ASSERT_TRUE(decodeExact(Bytes{0xFF, 0xFF}, l));  // a huge count with no pairs
    EXPECT_TRUE(l.tables.empty());

    // Too short for the two-byte count, which is the only part this record insists on.
    EXPECT_FALSE(decodeExact(Bytes{1}, l));
    EXPECT_FALSE(decodeExact(Bytes{}, l));
}

TEST(RoomWireLength, TableStatusListEncoderStaysWithinAPacket) {
    TableStatusList l;
    // 5000 pairs would take 10002 bytes with the count, so the encoder has to drop some.
    l.tables.resize(5000, TableStatusPair{1, 2});
    const Bytes b = encode(l);
    EXPECT_LE(b.size(), kMaxBodySize);
    // The count must be that of the pairs written, not the original 5000, and the size check after
    // it ties the two together.
    EXPECT_EQ(u16at(b, 0), TableStatusList::kMaxTables);
    EXPECT_EQ(b.size(), 2 + 2 * TableStatusList::kMaxTables);
}

TEST(RoomWireLength, OnlineCountsNeedAMultipleOfEight) {
    OnlineCountList l;
    // There is no count field; the number of entries follows from the body size alone. An empty
    // body is therefore a valid empty list, unlike in TableStatusList.
    ASSERT_TRUE(decodeExact(Bytes{}, l));
    EXPECT_TRUE(l.entries.empty());
    EXPECT_TRUE(decode(nullptr, 0, l));
    Bytes twelve(12, 1);
    EXPECT_FALSE(decodeExact(twelve, l));  // twelve bytes is not a whole number of entries
    EXPECT_FALSE(decodeExact(Bytes(7, 1), l));
    EXPECT_FALSE(decodeExact(Bytes(9, 1), l));
    // Two entries of 8 bytes: two 16-bit numbers, then a 32-bit count, low byte first. The four
    // 0xFF bytes must come back as 0xFFFFFFFF, so the count is unsigned.
    Bytes sixteen{106, 0, 1, 0, 10, 0, 0, 0, 106, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(decodeExact(sixteen, l));
    ASSERT_EQ(l.entries.size(), 2u);
    EXPECT_EQ(l.entries[0], (OnlineCountEntry{106, 1, 10}));
    EXPECT_EQ(l.entries[1], (OnlineCountEntry{106, 2, 0xFFFFFFFF}));

    OnlineCountList big;
    // 2000 entries would take 16000 bytes; the encoder keeps whole entries only, up to its
    // maximum.
    big.entries.resize(2000, OnlineCountEntry{1, 2, 3});
    EXPECT_EQ(encode(big).size(), OnlineCountList::kMaxEntries * 8);
    EXPECT_LE(encode(big).size(), kMaxBodySize);
}

TEST(RoomWireLength, LogonErrorCodeAndRestOfBody) {
    LogonError e;
    // Three bytes cannot hold the four-byte code, the one mandatory part of this record.
    EXPECT_FALSE(decodeExact(Bytes{1, 0, 0}, e));
    ASSERT_TRUE(decodeExact(Bytes{0x65, 0, 0, 0}, e));  // code only
    EXPECT_EQ(e.errorCode, 101);
    EXPECT_EQ(e.text, "");

    ASSERT_TRUE(decodeExact(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'b', 'a', 'd', 0}, e));
    // The code is signed, unlike the online count: four 0xFF bytes mean -1.
    EXPECT_EQ(e.errorCode, -1);
    EXPECT_EQ(e.text, "bad");

    ASSERT_TRUE(decodeExact(Bytes{3, 0, 0, 0, 'b', 'a', 'd'}, e));  // no terminator: last byte dropped
    EXPECT_EQ(e.text, "ba");

    // Of the 300 bytes the last is dropped as terminator, and the remaining 299 are cut to 128.
    Bytes longText{7, 0, 0, 0};
    longText.insert(longText.end(), 300, 'e');
    ASSERT_TRUE(decodeExact(longText, e));
    EXPECT_EQ(e.text, std::string(128, 'e'));  // at most 128 bytes of text
}

TEST(RoomWireLength, LogonErrorEncoder) {
    const Bytes b = encode(LogonError{102, "go"});
    // Four bytes of code, two of text and the closing zero, 7 in total; no length is written,
    // since the text runs to the end of the body.
    EXPECT_EQ(b, (Bytes{102, 0, 0, 0, 'g', 'o', 0}));
    const Bytes cut = encode(LogonError{-5, std::string(200, 'c')});
    ASSERT_EQ(cut.size(), 4u + 128u + 1u);
    EXPECT_EQ(i32at(cut, 0), -5);
    EXPECT_EQ(cut.back(), 0);
    LogonError back;
    ASSERT_TRUE(decodeExact(cut, back));
    // The round trip keeps the full 128 characters because the byte the decoder drops is the
    // encoder's zero and not a letter.
    EXPECT_EQ(back, (LogonError{-5, std::string(128, 'c')}));
}

}  // namespace
