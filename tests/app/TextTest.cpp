/*
 * Checks the client's text helpers, mostly by running tables of inputs against expected results.
 * The GBK conversion is reached in two ways: CodeConverter takes and returns strings, while Sundry
 * fills a buffer of the caller and returns a flag. The tests hold both to the same texts, limits
 * and repairs. The character splitting and the GBK repairs take their cases from shared tables, so
 * a change there alters what is expected here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/text/CodeConverter.h"
#include "tests/app/Utf8Cases.h"
#include "tests/room_wire/GbkCases.h"
#include "app/text/SundryText.h"
#include "app/ui/CommonMethod.h"

using Strings = std::vector<std::string>;

// The minus sign is three characters, a space on each side of it. INT64_MIN is in the table
// because its positive value does not fit a long long, so simply negating the number would
// overflow.
TEST(TextTest, Int2StrWritesNegativesWithSpacedMinus) {
    const struct {
        long long n;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-7, " - 7"},
                 {-120, " - 120"},
                 {2147483647, "2147483647"},
                 {-2147483648LL, " - 2147483648"},
                 {INT64_MIN, " - 9223372036854775808"}};
    for (const auto& c : cases) EXPECT_EQ(CommonMethod::int2str(c.n), c.text) << c.n;
    EXPECT_EQ(CommonMethod::int2str(-7).size(), 4u);
}

// Each separator splits, so ",a," gives three pieces, two of them empty. Two exceptions: an empty
// text gives no pieces at all, and an empty separator returns the text whole. "||" counts as one
// separator.
TEST(TextTest, SplitKeepsEmptyPieces) {
    const struct {
        const char* s;
        const char* sep;
        Strings pieces;
    } cases[] = {{"a,b,c", ",", {"a", "b", "c"}},
                 {"a,,b", ",", {"a", "", "b"}},
                 {",a,", ",", {"", "a", ""}},
                 {"abc", ",", {"abc"}},
                 {"", ",", {}},
                 {"a||b", "||", {"a", "b"}},
                 {"abc", "", {"abc"}}};
    for (const auto& c : cases) EXPECT_EQ(Sundry::split(c.s, c.sep), c.pieces) << '"' << c.s << '"';
}

// SubStrByOtherStr returns what stands before the first separator, or the whole text if there is
// none.
TEST(TextTest, SmallTextHelpers) {
    EXPECT_TRUE(Sundry::CheckIsHaveChinese("ab中"));
    EXPECT_FALSE(Sundry::CheckIsHaveChinese("plain ascii 123"));
    EXPECT_EQ(Sundry::SubStrByOtherStr("room:123", ":"), "room");
    EXPECT_EQ(Sundry::SubStrByOtherStr("room123", ":"), "room123");
    EXPECT_EQ(Sundry::SubStrByOtherStr("a--b--c", "--"), "a");
}

TEST(TextTest, Utf8CharactersAndShortening) {
    for (const auto& c : utf8cases::all()) EXPECT_EQ(Sundry::parseTextStringUTF8(c.text), c.chars) << c.name;
    // The limit counts characters, not bytes, and the dots come on top: five characters with limit
    // 4 become four plus "...", while exactly four stay as they are.
    EXPECT_EQ(CommonMethod::subTextStringForLenUTF8("张三丰大侠", 4), "张三丰大...");
    EXPECT_EQ(CommonMethod::subTextStringForLenUTF8("张三丰大", 4), "张三丰大");
    EXPECT_EQ(CommonMethod::subTextStringForLenUTF8("ab", 0), "...");
}

// The last plain text is built with its length, 3, because it starts with a zero byte that would
// otherwise end it.
TEST(TextTest, Base64RoundTripsAndDecodingStopsAtPaddingOrForeignBytes) {
    const struct {
        std::string plain;
        const char* coded;
    } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\x00\xFF\x10", 3), "AP8Q"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Sundry::base64_encode(c.plain), c.coded);
        EXPECT_EQ(Sundry::base64_decode(c.coded), c.plain);
    }
    // Decoding keeps what came before the stop: "Zm9v" is already "foo", and the valid characters
    // after the '=' or the space are ignored.
    EXPECT_EQ(Sundry::base64_decode("Zm9v=YmFy"), "foo");
    EXPECT_EQ(Sundry::base64_decode("Zm9v YmFy"), "foo");
}

TEST(TextTest, Md5IsThirtyTwoLowercaseHexDigits) {
    EXPECT_EQ(Sundry::MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Sundry::MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Sundry::MD5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(TextTest, GbkRoundTripOfChineseText) {
    for (const std::string text : {"中文昵称", "麻将ABC123", "們", "一二三"}) {
        const std::string gbk = CodeConverter::UTF8ToGBK(text);
        ASSERT_FALSE(gbk.empty()) << text;
        // A converter that returned its input unchanged would pass the round trip, so the bytes
        // must differ. The fixed bytes below also catch two directions that are wrong in the same
        // way.
        EXPECT_NE(gbk, text);
        EXPECT_EQ(CodeConverter::GBKToUTF8(gbk), text);
    }
    EXPECT_EQ(CodeConverter::UTF8ToGBK("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(CodeConverter::GBKToUTF8(""), "");
}

// The limit applies to the input's length in bytes: 1023 pass, 1024 are refused whole and not cut.
TEST(TextTest, InputsOfTenTwentyFourBytesOrMoreAreRefused) {
    const std::string ok(1023, 'a');
    const std::string refused(1024, 'a');
    EXPECT_EQ(CodeConverter::GBKToUTF8(ok), ok);
    EXPECT_EQ(CodeConverter::UTF8ToGBK(ok), ok);
    EXPECT_EQ(CodeConverter::GBKToUTF8(refused), "");
    EXPECT_EQ(CodeConverter::UTF8ToGBK(refused), "");
    // Far larger than the input, so the refusal comes from the input limit and not from lack of
    // room.
    char out[4096];
    EXPECT_FALSE(Sundry::GBKToUTF8(refused.data(), refused.size(), out, sizeof out));
    EXPECT_STREQ(out, "");
}

// The client's converter follows the shared table; its flag says whether anything was replaced.
class ClientGbk : public ::testing::TestWithParam<gbkcases::Case> {};

TEST_P(ClientGbk, FollowsTheSharedCasesAndFlagsARepair) {
    const gbkcases::Case& c = GetParam();
    EXPECT_EQ(c.toUtf8 ? CodeConverter::GBKToUTF8(c.in) : CodeConverter::UTF8ToGBK(c.in), c.out);
    char out[64];
    // Here false means that something was replaced, and the buffer still holds the full text.
    // Callers can't take false alone as a sign of an empty result.
    const bool clean = c.toUtf8 ? Sundry::GBKToUTF8(c.in.data(), c.in.size(), out, sizeof out)
                                : Sundry::UTF8ToGBK(c.in.data(), c.in.size(), out, sizeof out);
    EXPECT_EQ(clean, c.replaced == 0);
    EXPECT_EQ(std::string(out), c.out) << "the buffer holds the whole text, repaired";
}

// The case name becomes part of the test name, so names in the shared table must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ClientGbk, ::testing::ValuesIn(gbkcases::all()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextTest, BufferFormsAreZeroTerminatedAndRefuseTooSmallBuffers) {
    const std::string gbk = CodeConverter::UTF8ToGBK("中文");
    char out[16];
    ASSERT_TRUE(Sundry::GBKToUTF8(gbk.data(), gbk.size(), out, sizeof out));
    EXPECT_STREQ(out, "中文");
    // The text needs six bytes in UTF-8 plus the final zero, so four are too few. Even then the
    // buffer must end in a zero.
    char small[4];
    EXPECT_FALSE(Sundry::GBKToUTF8(gbk.data(), gbk.size(), small, sizeof small));
    EXPECT_EQ(small[3], '\0');
    // The length is in bytes: two characters of three bytes each.
    ASSERT_TRUE(Sundry::UTF8ToGBK("中文", 6, out, sizeof out));
    EXPECT_EQ(std::string(out), gbk);
}
