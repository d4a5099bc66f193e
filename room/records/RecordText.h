#pragma once
// GBK text fields of the room wire records, as the UTF-8 the record classes keep.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace room {

// The converter refuses inputs of 1,024 bytes or more, so longer texts are cut to this first.
inline constexpr size_t kMaxConvertibleText = 1023;

// `gbk` cut to at most maxSource bytes, converted to UTF-8 (a character cut in half by the limit, or
// any invalid byte, ends the text).
std::string gbkToUtf8(std::string_view gbk, size_t maxSource = kMaxConvertibleText);

// field[0, size) up to its first zero byte, or all of it when it holds none, converted as above.
std::string gbkFieldToUtf8(const uint8_t* field, size_t size, size_t maxSource = kMaxConvertibleText);

// The longest prefix of `utf8` of at most maxBytes bytes that does not split a character.
std::string cutUtf8(std::string_view utf8, size_t maxBytes);

}  // namespace room
