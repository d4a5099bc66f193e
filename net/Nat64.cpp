/*
 * Parses a dotted IPv4 literal strictly, then prints its four bytes as the last two groups of an
 * IPv6 address.
 */
#include "net/Nat64.h"

#include <cstdio>

std::optional<std::string> nat64TextForIPv4Literal(const std::string& host) {
    unsigned parts[4] = {0, 0, 0, 0};
    size_t part = 0;
    size_t digits = 0;
    for (char ch : host) {
        if (ch == '.') {
            // An empty label or a fourth dot is refused, as in "1..2.3".
            if (digits == 0 || ++part > 3) return std::nullopt;
            digits = 0;
        } else if (ch >= '0' && ch <= '9') {
            if (++digits > 3) return std::nullopt;
            parts[part] = parts[part] * 10 + static_cast<unsigned>(ch - '0');
            // Checked after each digit: "256" fails at its last one, while "010" passes as decimal
            // 10.
            if (parts[part] > 255) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // "1.2.3" ends with part at 2, and "1.2.3." has no digits after its last dot.
    if (part != 3 || digits == 0) return std::nullopt;
    char text[48];
    snprintf(text, sizeof text, "0064:ff9b:0000:0000:0000:0000:%02x%02x:%02x%02x", parts[0], parts[1],
             parts[2], parts[3]);
    return std::string(text);
}
