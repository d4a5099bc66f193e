#pragma once
// The server's text fields of the room protocol (nicknames, system messages, refusal texts): the
// shared GBK conversion (room/wire/GbkText.h) and the fixed-size fields it fills.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "room/wire/GbkText.h"

namespace server::room {

using ::room::wire::cutGbk;

inline std::string utf8ToGbk(std::string_view utf8) {
    return ::room::wire::utf8ToGbk(utf8);
}
inline std::string gbkToUtf8(std::string_view gbk) {
    return ::room::wire::gbkToUtf8(gbk);
}

// Writes the GBK form of `utf8` into field[0, size), cut on a character boundary and
// zero-terminated, zeros to the end.
void setGbkField(uint8_t* field, size_t size, std::string_view utf8);

}  // namespace server::room
