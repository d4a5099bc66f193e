/*
 * Draws uniform numbers from a byte source and supplies the two sources behind it. uniformBelow
 * takes four bytes at a time from whichever source it is given and redraws until the value falls
 * in an evenly divisible range. SystemRandom asks the kernel and falls back to the device file,
 * while SeededRandom unrolls its engine's words into bytes.
 */
#include "server/game/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

namespace server::game {

std::optional<std::uint32_t> uniformBelow(RandomSource& source, std::uint32_t bound) {
    if (bound == 0) return std::nullopt;
    // Largest multiple of bound that fits in 2^32; values at or above it are redrawn.
    const std::uint64_t range = std::uint64_t{1} << 32;
    // For bound 136, 2^32 % 136 is 120, so limit is 4294967176 and the top 120 values are redrawn.
    // A power of two gives limit 2^32 itself, which is why this is 64-bit.
    const std::uint64_t limit = range - range % bound;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint8_t bytes[4];
        if (!source.fill(bytes, sizeof bytes)) return std::nullopt;
        const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                    std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
        if (value < limit) return static_cast<std::uint32_t>(value % bound);
    }
    return std::nullopt;  // each attempt fails with probability below 1/2; 64 in a row means a broken source
}

namespace {

bool fillFromUrandom(std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (f == nullptr) return false;
    const std::size_t got = std::fread(data, 1, size, f);
    std::fclose(f);
    return got == size;
}

}  // namespace

bool SystemRandom::fill(std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    for (int attempt = 0; done < size && attempt < 16; ++attempt) {
        const ssize_t got = ::getrandom(data + done, size - done, 0);
        if (got > 0) {
            // getrandom may deliver fewer bytes than asked, so progress is kept and the next pass
            // requests the rest.
            done += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (done == size) return true;
    // Only the missing tail is read here; bytes already delivered stay.
    return fillFromUrandom(data + done, size - done);
}

bool SeededRandom::fill(std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        // Unused bytes of the last word are dropped, so the stream depends on the request sizes:
        // two 4-byte calls consume two words, one 8-byte call a single word.
        std::uint64_t word = engine_();
        for (int b = 0; b < 8 && i < size; ++b, ++i) {
            data[i] = static_cast<std::uint8_t>(word & 0xFF);
            word >>= 8;
        }
    }
    return true;
}

}  // namespace server::game
