#pragma once
// UTF-8 <-> GBK for the text fields of the servers' wire records (nicknames, server names,
// system messages, refusal texts). The servers work in UTF-8; the wire carries GBK.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace room::wire {

// GBK bytes of a UTF-8 text. Characters GBK cannot hold become '?'; malformed input bytes too.
std::string utf8ToGbk(std::string_view utf8);
// UTF-8 of GBK bytes; malformed or unknown sequences become '?'.
std::string gbkToUtf8(std::string_view gbk);

// The longest prefix of `gbk` of at most maxBytes bytes that does not split a two-byte character.
std::string_view cutGbk(std::string_view gbk, size_t maxBytes);

// Writes the GBK form of `utf8` into field[0, size), cut on a character boundary and
// zero-terminated, zeros to the end.
void setGbkField(uint8_t* field, size_t size, std::string_view utf8);

}  // namespace room::wire
