/*
 * Decides byte by byte whether a parameter's text has exactly the permitted form. The numeric
 * readers also hand back the value, and write it only when they return true.
 */
#include "server/web/Params.h"

#include <cstring>

namespace server::web::params {

bool number(const std::string& text, std::uint64_t max, std::uint64_t* out) {
    // Nineteen digits reach at most 9999999999999999999, below 2^64, so v cannot overflow before
    // it is compared with max.
    if (text.empty() || text.size() > 19) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > max) return false;
    *out = v;
    return true;
}

bool userId(const std::string& text, std::uint32_t* out, bool allowZero) {
    std::uint64_t v = 0;
    if (!number(text, 0xFFFFFFFFull, &v)) return false;
    if (v == 0 && !allowZero) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

bool token(const std::string& text, std::size_t maxLength, const char* extra) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text) {
        // strchr also finds the terminating zero of extra, so a NUL byte has to be excluded first.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        (c != '\0' && std::strchr(extra, c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

bool digits(const std::string& text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool plainText(const std::string& text, std::size_t maxBytes) {
    if (text.size() > maxBytes) return false;
    // Read as unsigned, UTF-8 bytes from 0x80 up pass; as negative signed values they would fall
    // below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace server::web::params
