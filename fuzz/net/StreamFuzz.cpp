/*
 * Tests the client and server codecs with bytes taken from a fuzz input, whose first byte picks
 * one of three runs. Two runs push raw bytes into one codec and check general rules; the third
 * lets both codecs talk and predicts what each must deliver. Input turns the bytes into choices,
 * feedInPieces() cuts a stream as a network might, and a Recorder collects the delivered packets.
 * A run returns 1 at a broken rule, otherwise 0.
 */
#include "fuzz/net/StreamFuzz.h"

#include <cstring>
#include <deque>
#include <vector>

#include "net/codec/ClientCodec.h"
#include "net/codec/PacketFormat.h"
#include "net/server/ServerCodec.h"

namespace {

using net::codec::ClientCodec;
using net::codec::kPacketBufferSize;
using net::server::EncodeStatus;
using net::server::ServerCodec;
using net::server::StreamFault;

// Reading past the end gives zeros instead of failing, so an input of any length is a usable
// script.
class Input {
  public:
    Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool empty() const { return n_ == 0; }
    size_t left() const { return n_; }
    uint8_t u8() {
        if (!n_) return 0;
        --n_;
        return *p_++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
    // Exactly k bytes (zeros past the end of the input).
    std::vector<uint8_t> bytes(size_t k) {
        std::vector<uint8_t> out(k, 0);
        const size_t take = k < n_ ? k : n_;
        // The check avoids calling memcpy with a null pointer when nothing is left or nothing was
        // asked for.
        if (take) std::memcpy(out.data(), p_, take);
        p_ += take;
        n_ -= take;
        return out;
    }
    // Hands over the remaining bytes without a copy and leaves the reader empty. The pointer lives
    // as long as the fuzz input does.
    const uint8_t* rest(size_t& n) {
        n = n_;
        const uint8_t* p = p_;
        p_ += n_;
        n_ = 0;
        return p;
    }

  private:
    const uint8_t* p_;
    size_t n_;
};

// Comparing commands and body together lets a whole queue of packets be compared with the expected
// one.
struct Seen {
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> body;
    bool operator==(const Seen& o) const {
        return mainCmd == o.mainCmd && subCmd == o.subCmd && body == o.body;
    }
};

// Copies every body into an allocation of exactly its length, so that a body shorter than
// announced, or one reaching past its buffer, shows up under ASan.
class Recorder : public net::codec::PacketSink {
  public:
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override {
        // A null body is fine for length 0 alone. The fault is noted here and the run reads it
        // after feeding.
        if (length > net::codec::kMaxBody || (length > 0 && !body)) broken = true;
        seen.push_back(Seen{mainCmd, subCmd, std::vector<uint8_t>(body, body + length)});
        return true;
    }
    bool onKeepAlive() override {
        ++keepAlives;
        return true;
    }
    std::deque<Seen> seen;
    unsigned keepAlives = 0;
    bool broken = false;
};

// Feeds bytes in pieces whose lengths come from a small generator seeded by the input.
template <class Feed>
void feedInPieces(const uint8_t* p, size_t n, uint32_t seed, Feed&& feed) {
    // The shifts below would keep a zero state at zero for good, so the lowest bit is set.
    uint32_t x = seed | 1;
    while (n > 0) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // When x is a multiple of 4 the whole remainder goes at once; x = 101 gives 1 + 101 % 97 =
        // 5 bytes. The next line replaces that for some values: x = 33 gives 34.
        size_t piece = (x % 4 == 0) ? n : 1 + x % 97;
        if (x % 16 == 1) piece = 1 + x % 9000;
        if (piece > n) piece = n;
        feed(p, piece);
        p += piece;
        n -= piece;
    }
}

int rawToClient(Input& in) {
    const uint32_t seed = in.u32();
    size_t n;
    const uint8_t* p = in.rest(n);
    ClientCodec client;
    Recorder rec;
    feedInPieces(p, n, seed, [&](const uint8_t* q, size_t k) { client.receive(q, k, rec); });
    for (const Seen& s : rec.seen)
        if (s.mainCmd == 0) return 1;  // main-0 packets never reach the dispatcher
    return rec.broken ? 1 : 0;
}

int rawToServer(Input& in) {
    const uint32_t seed = in.u32();
    const unsigned maxBad = in.u8() % 5;
    size_t n;
    const uint8_t* p = in.rest(n);
    ServerCodec server(maxBad);
    Recorder rec;
    bool faulted = false;
    bool broken = false;
    feedInPieces(p, n, seed, [&](const uint8_t* q, size_t k) {
        // The count is taken before feeding, and faulted is set after the comparison, so packets
        // delivered in the very piece that raised the fault are still allowed.
        const size_t before = rec.seen.size();
        const StreamFault f = server.receive(q, k, rec);
        if (faulted && rec.seen.size() != before) broken = true;  // nothing after giving up
        if (f != StreamFault::None) faulted = true;
    });
    // A delivered packet implies that the server has learned the key.
    if (!server.hasKey() && !rec.seen.empty()) broken = true;
    return (broken || rec.broken) ? 1 : 0;
}

// A scripted conversation. Each step sends one packet either way and may corrupt its check code
// (which must cost exactly that packet) or any other byte (after which anything may happen,
// except reading out of bounds).
int conversation(Input& in) {
    ClientCodec client;
    const uint32_t key = in.u32();
    // The key comes from the input, so a failing conversation replays identically.
    client.setKeySource([key] { return key; });
    const unsigned maxBad = in.u8() % 4;
    ServerCodec server(maxBad);
    Recorder atServer, atClient;
    std::deque<Seen> expectServer, expectClient;
    unsigned expectKeepAlives = 0;
    unsigned serverBad = 0;
    bool serverGaveUp = false;
    bool exact = true;  // false once a byte other than a check code was corrupted
    uint8_t buf[kPacketBufferSize];

    while (!in.empty()) {
        const uint8_t op = in.u8();
        // Bits 0x10 and 0x20 force commands 0 and 1, the keep-alive pair, which free 16-bit values
        // would seldom hit.
        const uint16_t mainCmd = (op & 0x10) ? 0 : in.u16();
        const uint16_t subCmd = (op & 0x20) ? 1 : in.u16();
        size_t length = in.u8();
        // Stretches the one-byte length up to 255 * 37 = 9435, to reach long bodies and the
        // refusals below.
        if (op & 0x40) length = length * 37;
        const std::vector<uint8_t> body = in.bytes(length);
        const uint32_t seed = in.u32();

        std::vector<uint8_t> wire;
        const bool toServer = (op & 1) == 0;
        if (toServer) {
            const size_t n = client.encode(mainCmd, subCmd, body.data(), length, buf);
            if (n == 0) {
                // The client may refuse a body just for being longer than its own limit.
                if (length <= client.maxBody()) return 1;
                continue;
            }
            wire.assign(buf, buf + n);
        } else {
            const EncodeStatus st = server.encode(mainCmd, subCmd, body.data(), length, wire);
            if (st == EncodeStatus::NoKey) {
                // Without a key the server cannot encode, which is legitimate until a client
                // packet has brought it one.
                if (server.hasKey()) return 1;
                continue;
            }
            if (st == EncodeStatus::TooLong) {
                if (length <= net::codec::kMaxBody) return 1;
                continue;
            }
        }

        const unsigned corrupt = (op >> 1) & 3;  // 0, 1: none; 2: check code; 3: any byte
        bool dropped = false;
        if (corrupt == 2) {
            // Setting the lowest bit makes the mask nonzero, so the check code at offset 1 really
            // changes.
            wire[1] ^= static_cast<uint8_t>(in.u8() | 1);
            dropped = true;
        } else if (corrupt == 3) {
            const size_t at = in.u16() % wire.size();
            wire[at] ^= static_cast<uint8_t>(in.u8() | 1);
            // A random position that lands on the check code costs that one packet, just as mode 2
            // does.
            if (at == 1) {
                dropped = true;
            } else {
                exact = false;
            }
        }

        if (toServer) {
            const bool first = client.sendSequence() == 1;
            if (!dropped && !serverGaveUp) expectServer.push_back(Seen{mainCmd, subCmd, body});
            if (dropped && !serverGaveUp) {
                ++serverBad;
                // A bad first packet ends the stream whatever the limit. Otherwise maxBad = 2
                // survives one bad packet and gives up at the second, while 0 sets no limit.
                if (first || (maxBad != 0 && serverBad >= maxBad)) serverGaveUp = true;
            }
            feedInPieces(wire.data(), wire.size(), seed,
                         [&](const uint8_t* q, size_t k) { server.receive(q, k, atServer); });
        } else {
            if (!dropped) {
                // The client does not deliver main command 0: subcommand 1 counts as a keep-alive
                // and others vanish. The server, by contrast, is expected to deliver them.
                if (mainCmd != 0)
                    expectClient.push_back(Seen{mainCmd, subCmd, body});
                else if (subCmd == 1)
                    ++expectKeepAlives;
            }
            feedInPieces(wire.data(), wire.size(), seed,
                         [&](const uint8_t* q, size_t k) { client.receive(q, k, atClient); });
        }
        if (atServer.broken || atClient.broken) return 1;
        // After damage elsewhere in a packet the prediction no longer holds, so the exact
        // comparisons stop and just the Recorder's checks remain.
        if (exact) {
            if (atServer.seen != expectServer || atClient.seen != expectClient) return 1;
            if (atClient.keepAlives != expectKeepAlives) return 1;
            if (serverGaveUp != (server.fault() != StreamFault::None)) return 1;
        }
    }
    return 0;
}

}  // namespace

int netStreamFuzzOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    // A first byte of 7 gives 7 % 3 = 1, the raw server run.
    switch (in.u8() % 3) {
        case 0:
            return rawToClient(in);
        case 1:
            return rawToServer(in);
        default:
            return conversation(in);
    }
}
