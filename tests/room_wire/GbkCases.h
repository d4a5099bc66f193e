#pragma once
// The one table of GBK conversion cases. The shared conversion, the client's converter and the
// server's text helper are each checked against it, so all three behave alike.

#include <cstddef>
#include <string>
#include <vector>

namespace gbkcases {

struct Case {
    const char* name;
    bool toUtf8;  // GBK -> UTF-8, else UTF-8 -> GBK
    std::string in;
    std::string out;
    size_t replaced;  // characters that became '?'
};

inline const std::vector<Case>& all() {
    static const std::vector<Case> cases{
        {"Empty", false, "", "", 0},
        {"AsciiOnly", false, "abc 123", "abc 123", 0},
        {"Chinese", false, "中文", "\xD6\xD0\xCE\xC4", 0},
        {"ChineseBack", true, "\xD6\xD0\xCE\xC4", "中文", 0},
        {"GbkOnlyCharacter", false, "們", "\x82\x83", 0},
        {"EmojiBecomesOneMark", false,
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b", 1},
        {"StrayUtf8Byte", false,
         "a\xFF"
         "b",
         "a?b", 1},
        {"Utf8CutAtTheEnd", false, "a\xE4\xB8", "a?", 1},
        {"Utf8CutInTheMiddle", false,
         "a\xE4\xB8"
         "b",
         "a?b", 1},
        {"NoGbkLeadByte", true,
         "a\xFF"
         "b",
         "a?b", 1},
        {"BadBytesInTheMiddleKeepTheRest", true, "\xBA\xC3\xC8\xCB\xFF\xFF\xBB\xB5", "好人??坏", 2},
        {"GbkLeadWithoutTrailAtTheEnd", true, "\xBA\xC3\xBA", "好?", 1},
    };
    return cases;
}

}  // namespace gbkcases
