/*
 * Fills fixed-size protocol fields with GBK text.
 */
#include "server/room/GbkText.h"

#include <cstring>

namespace server::room {

void setGbkField(uint8_t* field, size_t size, std::string_view utf8) {
    if (size == 0) return;
    std::memset(field, 0, size);
    const std::string gbk = utf8ToGbk(utf8.substr(0, utf8.find('\0')));
    // One byte is kept for the terminator: a field of 6 holds two double-byte characters, not
    // three.
    const std::string_view cut = cutGbk(gbk, size - 1);
    for (size_t i = 0; i < cut.size(); ++i) field[i] = static_cast<uint8_t>(cut[i]);
}

}  // namespace server::room
