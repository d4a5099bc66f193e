#pragma once
// The two-stage packet scrambler: a byte substitution with a moving map index over bytes 4..end,
// then a 32-bit XOR key that rolls from word to word. Bytes 0-3 (kind, check code, size) stay clear.

#include <cstddef>
#include <cstdint>

namespace net::codec {

// One direction of a connection's scrambler. Both ends keep a copy per direction in step.
struct CipherState {
    uint8_t mapIndex = 0;
    uint32_t rollingKey = 0;
};

// Zero bytes that complete the last 32-bit word of a packet of `size` bytes. They take part in
// the key rolling but are never sent.
constexpr size_t scratchBytes(size_t size) {
    return (4 - size % 4) % 4;
}

// EncryptBuffer scrambles the plain packet buf[0, size) in place (commands at 4-7, body from 8) and writes
// its data kind, check code and size field. Needs 8 <= size <= 65535; returns false otherwise. Nothing past
// buf + size is touched.
bool EncryptBuffer(uint8_t* buf, size_t size, CipherState& state);

// CrevasseBuffer unscrambles a complete received packet buf[0, size) in place. Returns whether the check code
// holds; the state advances over the packet either way. Nothing past buf + size is touched.
bool CrevasseBuffer(uint8_t* buf, size_t size, CipherState& state);

}  // namespace net::codec
