/*
 * Converts plaza text between GBK and UTF-8, adding field ends and length limits to the room
 * link's converters.
 */
#include "plaza/PlazaText.h"

#include "room/wire/GbkText.h"

namespace plazatext {

std::string gbkToUtf8(std::string_view gbk) {
    return room::wire::gbkToUtf8(gbk);
}

std::string gbkFieldToUtf8(const uint8_t* field, size_t size) {
    if (!field) return {};
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return gbkToUtf8(std::string_view(reinterpret_cast<const char*>(field), n));
}

std::string utf8ToGbkField(std::string_view utf8, size_t maxBytes) {
    // Cut after converting, since maxBytes counts GBK bytes, not UTF-8 ones.
    return std::string(room::wire::cutGbk(room::wire::utf8ToGbk(utf8), maxBytes));
}

}  // namespace plazatext
