// The shared GBK conversion against the one table of cases.

#include <gtest/gtest.h>

#include "room/wire/GbkText.h"
#include "tests/room_wire/GbkCases.h"

namespace {

class SharedGbk : public ::testing::TestWithParam<gbkcases::Case> {};

TEST_P(SharedGbk, ConvertsAndCountsWhatItReplaced) {
    const gbkcases::Case& c = GetParam();
    // No case expects 99, so a conversion that forgets to write the count fails even where 0 is
    // expected.
    size_t replaced = 99;
    const std::string out =
        c.toUtf8 ? room::wire::gbkToUtf8(c.in, &replaced) : room::wire::utf8ToGbk(c.in, &replaced);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(replaced, c.replaced);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SharedGbk, ::testing::ValuesIn(gbkcases::all()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SharedGbkCut, NeverSplitsATwoByteCharacter) {
    // One byte for "a" and two for the character: a limit of 2 falls inside it and must drop it
    // whole.
    const std::string gbk = room::wire::utf8ToGbk("a东");
    EXPECT_EQ(room::wire::cutGbk(gbk, 2), "a");
    EXPECT_EQ(room::wire::cutGbk(gbk, 3), gbk);
    EXPECT_EQ(room::wire::cutGbk(gbk, 0), "");
}

}  // namespace
