#pragma once
// The one table of UTF-8 character cases: the text helpers and the application data split
// texts into characters alike, also where a sequence is cut or broken.

#include <string>
#include <vector>

namespace utf8cases {

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> chars;
};

inline const std::vector<Case>& all() {
    static const std::vector<Case> cases{
        {"Empty", "", {}},
        {"MixedWidths", "a中b😀", {"a", "中", "b", "😀"}},
        {"CutAtTheEnd", "x\xE4\xB8", {"x", "\xE4\xB8"}},
        {"CutLeadAlone", "\xE4", {"\xE4"}},
        {"BrokenByAnAsciiByte",
         "\xE4"
         "a",
         {"\xE4", "a"}},
        {"StrayContinuation",
         "\x80"
         "a",
         {"\x80", "a"}},
        {"InvalidLead", "\xFF\xFE", {"\xFF", "\xFE"}},
    };
    return cases;
}

}  // namespace utf8cases
