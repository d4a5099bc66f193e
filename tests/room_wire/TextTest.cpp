// Fixed text fields: truncation, terminator, zero fill, reading up to the first zero or the end.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "room/wire/WireText.h"

using namespace room::wire;

// Writes text into fixed byte arrays with setText and reads it back with getText, then tries the
// pointer forms on very small or null buffers. Longer input is cut to leave room for a zero, while
// reading also accepts a field filled to its last byte.
TEST(RoomWireText, CopyFitsAndZeroFills) {
    std::array<uint8_t, 8> f;
    f.fill(0xEE);
    EXPECT_EQ(setText(f, "abc"), 3u);
    EXPECT_EQ(f, (std::array<uint8_t, 8>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
    EXPECT_EQ(getText(f), "abc");
}

TEST(RoomWireText, CopyTruncatesAndAlwaysTerminates) {
    std::array<uint8_t, 8> f;
    // The array starts uninitialised, so the zero at f[7] can come only from setText: ten
    // characters are cut to size - 1 = 7.
    EXPECT_EQ(setText(f, "0123456789"), 7u);
    EXPECT_EQ(f[7], 0);
    EXPECT_EQ(getText(f), "0123456");
    EXPECT_EQ(setText(f, "0123456"), 7u);  // exactly size - 1 fits
    EXPECT_EQ(getText(f), "0123456");
}

TEST(RoomWireText, CopyStopsAtAnEmbeddedZero) {
    std::array<uint8_t, 8> f;
    // The explicit length 5 keeps the zero inside the string. Copying ends there, so 'c' never
    // reaches f[3].
    EXPECT_EQ(setText(f, std::string("ab\0cd", 5)), 2u);
    EXPECT_EQ(getText(f), "ab");
    EXPECT_EQ(f[3], 0);
}

TEST(RoomWireText, EmptyTextClearsTheField) {
    std::array<uint8_t, 4> f{'x', 'y', 'z', 'w'};
    EXPECT_EQ(setText(f, ""), 0u);
    EXPECT_EQ(f, (std::array<uint8_t, 4>{}));
}

TEST(RoomWireText, ReadStopsAtTheFieldEndWithoutATerminator) {
    const std::array<uint8_t, 4> f{'w', 'x', 'y', 'z'};
    EXPECT_EQ(getText(f), "wxyz");
    const std::array<uint8_t, 4> g{0, 'x', 'y', 'z'};
    EXPECT_EQ(getText(g), "");
}

TEST(RoomWireText, HighBytesArePassedThroughUnchanged) {
    std::array<uint8_t, 5> f;
    setText(f, "\xC4\xE3\xBA\xC3");  // GBK; no conversion here
    EXPECT_EQ(f[0], 0xC4);
    EXPECT_EQ(getText(f), "\xC4\xE3\xBA\xC3");
}

TEST(RoomWireText, RawPointerFormsAndDegenerateSizes) {
    uint8_t one[1] = {0x55};
    EXPECT_EQ(copyTextField(one, 1, "abc"), 0u);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(copyTextField(nullptr, 0, "abc"), 0u);
    EXPECT_EQ(readTextField(nullptr, 10), "");
    const uint8_t s[3] = {'h', 'i', 0};
    EXPECT_EQ(readTextField(s, 3), "hi");
    // With length 1 the terminator lies out of range, so the length alone ends the read.
    EXPECT_EQ(readTextField(s, 1), "h");
    EXPECT_EQ(clipText("hello", 3), "hel");
    EXPECT_EQ(clipText(std::string_view("he\0llo", 6), 10), "he");
}
