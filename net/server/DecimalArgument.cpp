#include "net/server/DecimalArgument.h"

#include <cerrno>
#include <cstdlib>

namespace net::server {

bool parseDecimal(const char* text, unsigned long long max, unsigned long long* out) {
    // strtoull takes signs and leading blanks ("-1" would wrap round); a number here is digits.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

bool parsePort(const char* text, std::uint16_t* out) {
    unsigned long long v = 0;
    if (!parseDecimal(text, 65535, &v)) return false;
    *out = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace net::server
