/*
 * Builds the 32-bit starting key of a client's scrambler. makeInitialKey takes 16 bytes from
 * CreateGuid, starts from the millisecond clock and folds the bytes in as four little-endian
 * words, each passing through nextRollingKey.
 */
#include "net/codec/InitialKey.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

#include "net/codec/PacketFormat.h"
#include "net/codec/ScramblerTables.h"

namespace net::codec {

void CreateGuid(uint8_t out[16]) {
    size_t got = 0;
    while (got < 16) {
        // getrandom may deliver fewer bytes than asked, so each pass asks only for the part still
        // missing.
        const ssize_t n = getrandom(out + got, 16 - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got == 16) return;
    // No kernel generator: the high-resolution clock and a stack address are the best left.
    const uint64_t t =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const uint64_t a = reinterpret_cast<uintptr_t>(&got);
    std::memcpy(out, &t, 8);
    std::memcpy(out + 8, &a, 8);
}

uint32_t makeInitialKey() {
    uint8_t guid[16];
    CreateGuid(guid);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // Only the low 32 bits of the clock survive the cast.
    uint32_t key = static_cast<uint32_t>(ms);
    for (int i = 0; i < 4; ++i) key = nextRollingKey(key ^ loadLe32(guid + 4 * i));
    return key;
}

}  // namespace net::codec
