#pragma once
// GBK text fields of the plaza records, to and from the UTF-8 the client keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plazatext {

// field[0, size) up to its first zero byte (or all of it), GBK converted to UTF-8 (a character
// that cannot be converted becomes '?').
std::string gbkFieldToUtf8(const uint8_t* field, size_t size);
std::string gbkToUtf8(std::string_view gbk);

// The GBK form of `utf8`, cut to at most maxBytes bytes without splitting a character.
std::string utf8ToGbkField(std::string_view utf8, size_t maxBytes);

}  // namespace plazatext
