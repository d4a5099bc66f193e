#pragma once
// Test helpers: an independent little-endian view of encoded bytes and exact-size body copies (so
// that AddressSanitizer catches a decoder reading one byte too far).

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rwtest {

using Bytes = std::vector<uint8_t>;

inline uint8_t u8at(const Bytes& b, size_t off) {
    return b.at(off);
}
inline uint16_t u16at(const Bytes& b, size_t off) {
    return static_cast<uint16_t>(b.at(off) | (b.at(off + 1) << 8));
}
inline uint32_t u32at(const Bytes& b, size_t off) {
    return static_cast<uint32_t>(b.at(off)) | (static_cast<uint32_t>(b.at(off + 1)) << 8) |
           (static_cast<uint32_t>(b.at(off + 2)) << 16) | (static_cast<uint32_t>(b.at(off + 3)) << 24);
}
inline int32_t i32at(const Bytes& b, size_t off) {
    return static_cast<int32_t>(u32at(b, off));
}

template <size_t N>
bool bytesAt(const Bytes& b, size_t off, const std::array<uint8_t, N>& a) {
    if (off + N > b.size()) return false;
    for (size_t i = 0; i < N; ++i)
        if (b[off + i] != a[i]) return false;
    return true;
}
inline bool zerosAt(const Bytes& b, size_t off, size_t n) {
    if (off + n > b.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (b[off + i] != 0) return false;
    return true;
}

// N distinct non-zero bytes starting at `seed` (wrapping past 0xFF skips 0).
template <size_t N>
std::array<uint8_t, N> pattern(uint8_t seed) {
    std::array<uint8_t, N> a{};
    unsigned v = seed;
    for (size_t i = 0; i < N; ++i) {
        if ((v & 0xFF) == 0) ++v;
        a[i] = static_cast<uint8_t>(v++);
    }
    return a;
}

// The first n bytes of b in a fresh allocation of exactly n bytes.
inline Bytes prefix(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<long>(n));
}

// Decodes from an exact-size copy of `body`.
template <class T>
bool decodeExact(const Bytes& body, T& out) {
    const Bytes copy(body);
    return decode(copy.data(), copy.size(), out);
}

}  // namespace rwtest
