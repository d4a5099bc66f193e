/*
 * Moves text between strings and fixed-size zero-padded byte fields without converting its
 * encoding; both directions stop at the first zero byte.
 */
#include "room/wire/WireText.h"

namespace room::wire {

std::string_view clipText(std::string_view text, size_t maxBytes) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (text.size() > maxBytes) text = text.substr(0, maxBytes);
    return text;
}

size_t copyTextField(uint8_t* field, size_t size, std::string_view text) {
    if (field == nullptr || size == 0) return 0;
    // One byte is held back for the terminator, so an 8-byte field keeps 7 of 10 bytes; the cut
    // counts bytes and can split a two-byte GBK character.
    const std::string_view t = clipText(text, size - 1);
    size_t i = 0;
    for (; i < t.size(); ++i) field[i] = static_cast<uint8_t>(t[i]);
    for (size_t j = i; j < size; ++j) field[j] = 0;
    return i;
}

std::string readTextField(const uint8_t* field, size_t size) {
    if (field == nullptr) return {};
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace room::wire
