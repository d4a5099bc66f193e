#include "room/records/RecordText.h"

#include <algorithm>

#include "app/text/CodeConverter.h"
#include "room/wire/WireText.h"

namespace room {

std::string gbkToUtf8(std::string_view gbk, size_t maxSource) {
    maxSource = std::min(maxSource, kMaxConvertibleText);
    return CodeConverter::GBKToUTF8(gbk.substr(0, std::min(gbk.size(), maxSource)));
}

std::string gbkFieldToUtf8(const uint8_t* field, size_t size, size_t maxSource) {
    return gbkToUtf8(room::wire::readTextField(field, size), maxSource);
}

std::string cutUtf8(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return std::string(utf8);
    size_t n = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return std::string(utf8.substr(0, n));
}

}  // namespace room
