/*
 * Turns a connection's peer text into four address bytes.
 */
#include "server/room/Session.h"

#include <cstdio>

namespace server::room {

std::array<std::uint8_t, 4> ipv4Of(const std::string& peer) {
    std::array<std::uint8_t, 4> out{};
    std::string text = peer;
    if (text.rfind("::ffff:", 0) == 0) text = text.substr(7);
    unsigned a, b, c, d;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) >= 4 && a < 256 && b < 256 &&
        c < 256 && d < 256 && (tail == 0 || tail == ':')) {
        out = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
               static_cast<std::uint8_t>(d)};
    }
    return out;
}

}  // namespace server::room
