#pragma once
// Text helpers shared by many screens: splitting, UTF-8 characters, Base64, MD5 and the buffer
// forms of the GBK conversion.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Sundry {

// True when any byte has its top bit set (GBK and UTF-8 Chinese both do).
bool CheckIsHaveChinese(std::string_view s);
// The part of `a` before the first `b`; all of `a` when `b` does not occur (or is empty).
std::string SubStrByOtherStr(const std::string& a, const std::string& b);
// The pieces between separators, empty pieces included; an empty text has no pieces and an
// empty separator gives the whole text.
std::vector<std::string> split(const std::string& s, const std::string& separator);

// Standard Base64 with "=" padding. Decoding stops at the first "=" or at the first byte
// outside the alphabet.
std::string base64_encode(const unsigned char* data, size_t len);
inline std::string base64_encode(std::string_view s) {
    return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}
std::string base64_decode(std::string_view s);

// The UTF-8 characters of s, each as its own string. A stray byte is a character of its own; a
// sequence cut short (its lead and the continuation bytes it has) is one.
std::vector<std::string> parseTextStringUTF8(std::string_view s);

// MD5 (RFC 1321) as 32 lowercase hexadecimal characters.
std::string MD5Hex(std::string_view data);

// Buffer forms of CodeConverter: false on refusal (1,024 input bytes or more, no room) or when a
// character had to be replaced; `out` is always zero-terminated when capacity > 0.
bool GBKToUTF8(const char* in, size_t length, char* out, size_t capacity);
bool UTF8ToGBK(const char* in, size_t length, char* out, size_t capacity);

}  // namespace Sundry
