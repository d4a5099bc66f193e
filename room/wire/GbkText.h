#pragma once
// GBK <-> UTF-8 for the text fields of both TCP protocols, one conversion for the client and the
// servers. Text is UTF-8 inside every program and GBK on the wire.
//
// A character that cannot be converted (malformed input, or a character GBK cannot hold such as
// an emoji) becomes '?' and the conversion goes on with the next character, so one bad byte never
// costs the rest of a nickname. The number of such characters is reported to callers that must
// tell a clean conversion from a repaired one.

#include <cstddef>
#include <string>
#include <string_view>

namespace room::wire {

// The wire names "gb2312", but its bytes are GBK: GBK is a superset with the same bytes for every
// GB2312 character and also spells the nicknames GB2312 cannot.
inline constexpr const char* kWireCharset = "GBK";
inline constexpr char kReplacement = '?';

// `replaced` (when given) receives the number of characters that became kReplacement.
std::string utf8ToGbk(std::string_view utf8, size_t* replaced = nullptr);
std::string gbkToUtf8(std::string_view gbk, size_t* replaced = nullptr);

// The longest prefix of `gbk` of at most maxBytes bytes that does not split a two-byte character.
std::string_view cutGbk(std::string_view gbk, size_t maxBytes);

}  // namespace room::wire
