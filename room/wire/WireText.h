#pragma once
// Fixed-size text fields of the wire records.
//
// A text field holds raw wire bytes (GBK on the room protocol; converting to and from UTF-8 is the
// caller's job). Input strings are taken as C strings: they end at their first zero byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace room::wire {

// Copies `text` into field[0, size): at most size - 1 bytes (cut at the first zero byte of `text`),
// then zero bytes up to the end, so the field is always zero-terminated. Returns the number of text
// bytes copied. A field of size 0 is left alone.
size_t copyTextField(uint8_t* field, size_t size, std::string_view text);

// The bytes of field[0, size) up to the first zero byte, or all of them when there is none.
std::string readTextField(const uint8_t* field, size_t size);

template <size_t N>
size_t setText(std::array<uint8_t, N>& field, std::string_view text) {
    return copyTextField(field.data(), N, text);
}

template <size_t N>
std::string getText(const std::array<uint8_t, N>& field) {
    return readTextField(field.data(), N);
}

// `text` cut at its first zero byte and to at most maxBytes bytes.
std::string_view clipText(std::string_view text, size_t maxBytes);

}  // namespace room::wire
