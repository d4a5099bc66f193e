#pragma once
// Small helpers for the codec tests: bodies, a recording sink, and a literal step-by-step model of
// the scrambler (scratch bytes kept in the buffer, one pass per stage) to check the fast one.

#include <cstdint>
#include <vector>

#include "net/codec/PacketFormat.h"
#include "net/codec/PacketSink.h"
#include "net/codec/Scrambler.h"
#include "net/codec/ScramblerTables.h"

namespace nettest {

inline std::vector<uint8_t> bodyOf(size_t n, unsigned seed = 1) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed * 7 + (i >> 8));
    return b;
}

struct Got {
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> body;
    bool operator==(const Got&) const = default;
};

class Collect : public net::codec::PacketSink {
  public:
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override {
        got.push_back(Got{mainCmd, subCmd, std::vector<uint8_t>(body, body + length)});
        return true;
    }
    bool onKeepAlive() override {
        ++keepAlives;
        return true;
    }
    std::vector<Got> got;
    int keepAlives = 0;
};

// --- The model: each step exactly as the algorithm states it ---

inline uint16_t modelMix(uint16_t x) {
    return static_cast<uint16_t>((uint32_t{x} * 214013u + 2531011u) >> 16);
}

// Scrambles packet[0, L) where packet holds L bytes; returns the L bytes to send.
inline std::vector<uint8_t> modelScramble(std::vector<uint8_t> packet, net::codec::CipherState& st) {
    const size_t L = packet.size();
    const size_t P = (4 - ((L - 4) % 4)) % 4;
    packet.resize(L + P, 0);
    uint8_t sum = 0;
    for (size_t i = 4; i < L; ++i) {
        sum = static_cast<uint8_t>(sum + packet[i]);
        packet[i] = net::codec::kSendMap[static_cast<uint8_t>(packet[i] + st.mapIndex)];
        st.mapIndex = static_cast<uint8_t>(st.mapIndex + 3);
    }
    packet[1] = static_cast<uint8_t>(-sum);
    packet[2] = static_cast<uint8_t>(L);
    packet[3] = static_cast<uint8_t>(L >> 8);
    packet[0] = 0x66;
    uint32_t K = st.rollingKey;
    for (size_t w = 0; w < (L - 4 + P) / 4; ++w) {
        uint8_t* p = packet.data() + 4 + 4 * w;
        const uint32_t W = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        const uint32_t C = W ^ K;
        for (int j = 0; j < 4; ++j) p[j] = static_cast<uint8_t>(C >> (8 * j));
        K = (modelMix(static_cast<uint16_t>(C)) |
             static_cast<uint32_t>(modelMix(static_cast<uint16_t>(C >> 16))) << 16) ^
            0xA55AA55Au;
    }
    st.rollingKey = K;
    packet.resize(L);
    return packet;
}

// Unscrambles a received packet of L bytes; returns the plain packet and whether the check held.
inline std::vector<uint8_t> modelUnscramble(std::vector<uint8_t> packet, net::codec::CipherState& st,
                                            bool& ok) {
    const size_t L = packet.size();
    const size_t P = (4 - (L % 4)) % 4;
    uint32_t K = st.rollingKey;
    packet.resize(L + P, 0);
    const size_t words = (L - 4 + P) / 4;
    for (size_t w = 0; w < words; ++w) {
        uint8_t* p = packet.data() + 4 + 4 * w;
        if (w == words - 1 && P > 0)
            for (size_t j = 4 - P; j < 4; ++j) p[j] = static_cast<uint8_t>(K >> (8 * j));
        const uint32_t W = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        const uint32_t a = modelMix(static_cast<uint16_t>(W)), b = modelMix(static_cast<uint16_t>(W >> 16));
        const uint32_t plain = W ^ K;
        for (int j = 0; j < 4; ++j) p[j] = static_cast<uint8_t>(plain >> (8 * j));
        K = (a | b << 16) ^ 0xA55AA55Au;
    }
    uint8_t sum = packet[1];
    for (size_t i = 4; i < L; ++i) {
        packet[i] = static_cast<uint8_t>(net::codec::kRecvMap[packet[i]] - st.mapIndex);
        st.mapIndex = static_cast<uint8_t>(st.mapIndex + 3);
        sum = static_cast<uint8_t>(sum + packet[i]);
    }
    st.rollingKey = K;
    ok = sum == 0;
    packet.resize(L);
    return packet;
}

// A plain packet: commands and body, header bytes 0-3 left zero.
inline std::vector<uint8_t> plainPacket(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> p(net::codec::kHeaderSize + body.size(), 0);
    net::codec::storeLe16(p.data() + 4, mainCmd);
    net::codec::storeLe16(p.data() + 6, subCmd);
    std::copy(body.begin(), body.end(), p.begin() + 8);
    return p;
}

}  // namespace nettest
