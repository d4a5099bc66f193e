/*
 * Scrambles and unscrambles one packet in place from byte 4 on, and makes or tests the check code
 * over those plain bytes. Each direction's CipherState enters with the values the previous packet
 * left and is written back at the end, so both ends must run the same packets in the same order.
 * The key step is fed with the scrambled word, which sender and receiver both have, and so their
 * keys stay equal.
 */
#include "net/codec/Scrambler.h"

#include "net/codec/PacketFormat.h"
#include "net/codec/ScramblerTables.h"

namespace net::codec {

// Both loops work a word at a time: four table lookups, then one key step. The scratch bytes of
// a short last word are kept in a register instead of being written after the packet.

bool EncryptBuffer(uint8_t* buf, size_t size, CipherState& state) {
    // The upper bound is what the 16-bit size field can express. On refusal neither the buffer nor
    // the state has changed.
    if (!buf || size < kHeaderSize || size > 0xFFFF) return false;
    const uint8_t* map = kSendMap.data();
    uint8_t idx = state.mapIndex;
    uint32_t key = state.rollingKey;
    unsigned sum = 0;
    uint8_t* p = buf + 4;
    const size_t n = size - 4;
    // With size 13, n is 9: two whole words go through this loop and one byte is left for the
    // tail.
    for (size_t w = n / 4; w > 0; --w, p += 4) {
        const uint8_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        sum += b0 + b1 + b2 + b3;
        const uint32_t word = static_cast<uint32_t>(map[static_cast<uint8_t>(b0 + idx)]) |
                              static_cast<uint32_t>(map[static_cast<uint8_t>(b1 + idx + 3)]) << 8 |
                              static_cast<uint32_t>(map[static_cast<uint8_t>(b2 + idx + 6)]) << 16 |
                              static_cast<uint32_t>(map[static_cast<uint8_t>(b3 + idx + 9)]) << 24;
        idx = static_cast<uint8_t>(idx + 4 * kMapStep);
        const uint32_t c = word ^ key;
        storeLe32(p, c);
        key = nextRollingKey(c);
    }
    if (const size_t rest = n % 4) {
        uint32_t word = 0;
        for (size_t j = 0; j < rest; ++j) {
            const uint8_t b = p[j];
            sum += b;
            word |= static_cast<uint32_t>(map[static_cast<uint8_t>(b + idx)]) << (8 * j);
            idx = static_cast<uint8_t>(idx + kMapStep);
        }
        // The unfilled top bytes of word are zero, so c carries the key's own top bytes there.
        // They feed the next key although only the first `rest` bytes are stored.
        const uint32_t c = word ^ key;
        for (size_t j = 0; j < rest; ++j) p[j] = static_cast<uint8_t>(c >> (8 * j));
        key = nextRollingKey(c);
    }
    buf[0] = kDataKind;
    // Makes the plain bytes and the check code add up to 0 modulo 256: a sum of 500 (0x1F4) gives
    // 0x0C, and 0xF4 + 0x0C is 0x100.
    buf[1] = static_cast<uint8_t>(0u - sum);
    storeLe16(buf + 2, static_cast<uint16_t>(size));
    state.mapIndex = idx;
    state.rollingKey = key;
    return true;
}

bool CrevasseBuffer(uint8_t* buf, size_t size, CipherState& state) {
    if (!buf || size < kHeaderSize || size > 0xFFFF) return false;
    const uint8_t* map = kRecvMap.data();
    uint8_t idx = state.mapIndex;
    uint32_t key = state.rollingKey;
    unsigned sum = buf[1];
    uint8_t* p = buf + 4;
    const size_t n = size - 4;
    for (size_t w = n / 4; w > 0; --w, p += 4) {
        const uint32_t c = loadLe32(p);
        const uint32_t plain = c ^ key;
        key = nextRollingKey(c);
        const uint8_t b0 = static_cast<uint8_t>(map[plain & 0xFF] - idx);
        const uint8_t b1 = static_cast<uint8_t>(map[(plain >> 8) & 0xFF] - (idx + 3));
        const uint8_t b2 = static_cast<uint8_t>(map[(plain >> 16) & 0xFF] - (idx + 6));
        const uint8_t b3 = static_cast<uint8_t>(map[plain >> 24] - (idx + 9));
        idx = static_cast<uint8_t>(idx + 4 * kMapStep);
        storeLe32(p, static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 |
                         static_cast<uint32_t>(b2) << 16 | static_cast<uint32_t>(b3) << 24);
        sum += b0 + b1 + b2 + b3;
    }
    if (const size_t rest = n % 4) {
        // The unsent scratch bytes were zeros before the XOR, so they equal the key's top bytes.
        uint32_t c = key & (~0u << (8 * rest));
        for (size_t j = 0; j < rest; ++j) c |= static_cast<uint32_t>(p[j]) << (8 * j);
        const uint32_t plain = c ^ key;
        key = nextRollingKey(c);
        for (size_t j = 0; j < rest; ++j) {
            const uint8_t b = static_cast<uint8_t>(map[(plain >> (8 * j)) & 0xFF] - idx);
            idx = static_cast<uint8_t>(idx + kMapStep);
            p[j] = b;
            sum += b;
        }
    }
    // Stored even when the check fails below, because the sender has advanced over this packet
    // too.
    state.mapIndex = idx;
    state.rollingKey = key;
    return (sum & 0xFF) == 0;
}

}  // namespace net::codec
