/*
 * Fuzzes either end of the plaza conversation, chosen by the lowest bit of the first byte. The
 * client end feeds answers to the client's dispatcher, directly or through a pair of codecs. The
 * server end drives a PlazaService over an in-memory store with a scripted clock, while
 * CheckingTransport judges the answers it sends. The table kAnswers serves both: it shapes
 * messages for the client and sets the lengths the service may send. A broken rule sets g_broken,
 * and the entry reports it when the run is over.
 */
#include "fuzz/plaza/PlazaStreamFuzz.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"
#include "plaza/LB_PlazaClientResponse.h"
#include "plaza/records/GameServerInfo.h"
#include "plaza/records/GameServerKind.h"
#include "plaza/wire/PlazaRecords.h"
#include "server/plaza/MemoryPlazaGateway.h"
#include "server/plaza/PlazaService.h"

namespace {

namespace w = ::plaza::wire;

// Kept as a global because many checks run inside callbacks whose return values mean something
// else. A run continues after a failure and the flag stays set.
bool g_broken = false;
void expect(bool ok) {
    if (!ok) g_broken = true;
}

// Numbers read past the end are 0.
class Input {
  public:
    Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool empty() const { return n_ == 0; }
    uint8_t u8() {
        if (!n_) return 0;
        --n_;
        return *p_++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    std::vector<uint8_t> bytes(size_t n) {
        // Gives fewer bytes than asked when the input runs short, without padding, so a body can
        // end up shorter than its planned size.
        n = std::min(n, n_);
        std::vector<uint8_t> out(p_, p_ + n);
        p_ += n;
        n_ -= n;
        return out;
    }

  private:
    const uint8_t* p_;
    size_t n_;
};

// ---- The wire sizes, as the client's dispatcher reads them --------------------------------------

enum class Rule { Empty, AtLeast, Exact, Whole, Text };
// The rule decides how size is read: the least length for AtLeast, the one length for Exact, and
// the length of a single record for Whole.
struct Pair {
    uint16_t mainCmd, subCmd;
    size_t size;
    Rule rule;
};

// Answers (plaza -> client).
constexpr Pair kAnswers[] = {
    {1, 100, 93, Rule::AtLeast}, {1, 101, 4, Rule::AtLeast}, {1, 102, 0, Rule::Empty},
    {1, 106, 0, Rule::Empty},    {1, 107, 0, Rule::Text},    {1, 109, 0, Rule::Empty},
    {1, 110, 48, Rule::Exact},   {1, 111, 0, Rule::Empty},   {1, 112, 0, Rule::Empty},
    {1, 116, 0, Rule::Empty},    {1, 117, 0, Rule::Empty},   {2, 101, 84, Rule::Whole},
    {2, 103, 208, Rule::Whole},  {2, 104, 0, Rule::Empty},   {3, 100, 0, Rule::Text},
    {4, 109, 0, Rule::Empty},    {4, 117, 128, Rule::Whole}, {4, 118, 128, Rule::Whole},
};
// Requests (client -> plaza).
constexpr Pair kRequests[] = {
    {0, 1, 0, Rule::Empty}, {1, 6, 40, Rule::Exact}, {1, 1, 104, Rule::Exact},
    {1, 5, 1, Rule::Exact}, {4, 1, 0, Rule::Empty},  {4, 2, 16, Rule::Exact},
};

// The low two bits of shape choose a fitting length, one byte less, one byte more, or an unrelated
// one, and the upper six bits are k. Shape 12 means case 0 with k = 3: a Whole pair of 84 gets 252
// bytes, a Text pair gets 3, and an Exact pair of 48 gets 48.
size_t sizeFor(const Pair& p, uint8_t shape) {
    const size_t k = shape >> 2;
    switch (shape & 3) {
        case 0:
            return p.rule == Rule::Whole ? p.size * (k % 4) : p.size + (p.rule == Rule::Text ? k % 40 : 0);
        case 1:
            // A size of 0 stays 0, as subtracting would wrap to a huge length.
            return p.size > 0 ? p.size - 1 : 0;
        case 2:
            return p.size + 1;
        default:
            return k * 7;
    }
}

struct Message {
    uint16_t mainCmd = 0, subCmd = 0;
    std::vector<uint8_t> body;
};

template <size_t N>
Message nextMessage(Input& in, const Pair (&pairs)[N]) {
    // Picks below 2 * N name a known pair, each twice. With the 18 answers, a pick of 20 gives
    // index 2, the pair (1, 102). Higher picks make up a command and a body of up to 599 bytes.
    const uint8_t pick = in.u8();
    const uint8_t shape = in.u8();
    Message m;
    if (pick < 2 * N) {
        const Pair& p = pairs[pick % N];
        m.mainCmd = p.mainCmd;
        m.subCmd = p.subCmd;
        m.body = in.bytes(sizeFor(p, shape));
    } else {
        m.mainCmd = static_cast<uint16_t>(in.u8() % 8);
        m.subCmd = in.u16();
        m.body = in.bytes(in.u16() % 600);
    }
    return m;
}

// ---- Client end -----------------------------------------------------------------------------------

struct ClientEnv {
    LB_PlazaClientResponse* response = nullptr;
    // Raised by the observer below; dispatchToClient() compares it before and after a message to
    // see whether that message announced success.
    int successes = 0;
    ClientEnv() {
        eng::Log::setLevel(eng::LogLevel::Error);
        char tmpl[] = "/tmp/mj-plaza-fuzz-XXXXXX";
        if (const char* dir = mkdtemp(tmpl)) eng::FileUtils::getInstance()->setWritablePath(dir);
        eng::Director* d = eng::Director::getInstance();
        // The dispatcher gets a running scene. Nothing here runs frames, so the pending scene is
        // applied by hand.
        if (!d->getRunningScene()) {
            d->runWithScene(eng::Scene::create());
            d->applyPendingScene();
        }
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](eng::Ref*) { ++successes; }, "EVENT_SERVER_SUCCESS");
    }
};

ClientEnv& clientEnv() {
    // Built at the first call and kept for the life of the process, so the observer is registered
    // once.
    static ClientEnv e;
    return e;
}

// The lists hold one record per id.
void checkLists(LB_PlazaClientResponse& r) {
    // insert() reports false in second when the id is already there, which exposes a duplicate
    // record.
    std::set<uint16_t> ids;
    for (eng::Ref* s : r.getServerInfo()->items())
        expect(ids.insert(static_cast<GameServerInfo*>(s)->serverId).second);
    // Server ids and kind ids are separate sets, so the same number may occur once in each.
    ids.clear();
    if (eng::RefArray* kinds = r.getServerKinds())
        for (eng::Ref* k : kinds->items()) expect(ids.insert(static_cast<GameServerKind*>(k)->kindId).second);
}

bool dispatchToClient(LB_PlazaClientResponse& r, const Message& m) {
    ClientEnv& env = clientEnv();
    std::vector<uint8_t> copy(m.body);  // exact size: a read past the end shows under ASan
    const int before = env.successes;
    const bool taken = r.OnEventTCPSocketReadWithCommand(_CMD_Command{m.mainCmd, m.subCmd},
                                                         copy.empty() ? nullptr : copy.data(),
                                                         static_cast<uint16_t>(copy.size()));
    // Main commands 1 to 4 must be taken whatever the subcommand or length; a badly sized body is
    // no reason to refuse the packet. Others must be refused.
    expect(taken == (m.mainCmd >= 1 && m.mainCmd <= 4));
    // Success may be announced just by (1, 100) with at least 93 bytes or (1, 110) with at least
    // 48, so a truncated answer must not log anyone in.
    if (env.successes != before) {
        expect(m.mainCmd == 1 &&
               ((m.subCmd == 100 && m.body.size() >= 93) || (m.subCmd == 110 && m.body.size() >= 48)));
    }
    checkLists(r);
    return taken;
}

class ToClient : public net::codec::PacketSink {
  public:
    explicit ToClient(LB_PlazaClientResponse& r) : r_(r) {}
    bool onPacket(uint16_t m, uint16_t s, const uint8_t* body, uint16_t length) override {
        // Once the conversation is dropped, packets still in the same stretch of bytes must not
        // reach the dispatcher.
        if (dropped) return false;
        Message msg{m, s, std::vector<uint8_t>(body, body + length)};
        // As the plaza link does: a packet the dispatcher does not take drops the conversation.
        if (!dispatchToClient(r_, msg)) dropped = true;
        return !dropped;
    }
    bool dropped = false;

  private:
    LB_PlazaClientResponse& r_;
};

void clientEnd(Input& in) {
    clientEnv();
    auto response =
        eng::RefPtr<LB_PlazaClientResponse>::adopt(LB_PlazaClientResponse::createWithNoAutoRelease());
    if (in.u8() & 1) {
        net::codec::ClientCodec client;
        client.setSizeFieldRule(net::codec::SizeFieldRule::SkipShortFrames);
        net::server::ServerCodec server(0);
        uint8_t first[net::codec::kPacketBufferSize];
        // The server codec cannot encode until it has the key, so one client packet is passed to
        // it before the loop.
        const size_t n = client.encode(1, 6, nullptr, 0, first);
        struct Nothing : net::codec::PacketSink {
            bool onPacket(uint16_t, uint16_t, const uint8_t*, uint16_t) override { return true; }
        } nothing;
        server.receive(first, n, nothing);
        ToClient sink(*response);
        while (!in.empty() && !sink.dropped) {
            const uint8_t flags = in.u8();
            std::vector<uint8_t> wire;
            // Bit 0x20 sends raw bytes in place of an encoded answer, 0x80 damages one byte, and
            // 0x40 splits the delivery in two.
            if (flags & 0x20) {
                wire = in.bytes(in.u8());  // raw bytes, no scrambler: short size fields and junk
            } else {
                const Message m = nextMessage(in, kAnswers);
                if (server.encode(m.mainCmd, m.subCmd, m.body.data(), m.body.size(), wire) !=
                    net::server::EncodeStatus::Ok)
                    continue;
            }
            // Raw input can be empty, and the remainder below would then divide by zero.
            if (wire.empty()) continue;
            if (flags & 0x80) wire[in.u16() % wire.size()] ^= static_cast<uint8_t>(in.u8() | 1);
            // The cut may fall at either end: 10 bytes allow cuts 0 to 10, so one of the two calls
            // may get nothing. Without the flag the second call gets 0 bytes.
            const size_t cut = flags & 0x40 ? in.u16() % (wire.size() + 1) : wire.size();
            client.receive(wire.data(), cut, sink);
            client.receive(wire.data() + cut, wire.size() - cut, sink);
        }
    } else {
        while (!in.empty()) dispatchToClient(*response, nextMessage(in, kAnswers));
    }
    // Frees what the dispatcher autoreleased, so it does not pile up from input to input.
    eng::AutoreleasePool::getInstance().clear();
}

// ---- Server end -----------------------------------------------------------------------------------

// Whether the client's dispatcher takes a body of this length for (main, sub).
bool clientAccepts(const server::plaza::ConnId, uint16_t m, uint16_t s, size_t len) {
    for (const Pair& p : kAnswers) {
        if (p.mainCmd != m || p.subCmd != s) continue;
        switch (p.rule) {
            case Rule::Empty:
                return len == 0;
            case Rule::AtLeast:
                return len >= p.size;
            case Rule::Exact:
                return len == p.size;
            case Rule::Whole:
                return len > 0 && len % p.size == 0;
            // At least one record is needed: for a size of 84, a length of 168 passes while 0 and
            // 100 do not.
            case Rule::Text:
                return true;
        }
    }
    // A pair missing from the table is refused, so a new answer from the service needs an entry in
    // kAnswers.
    return false;
}

// Plays the network for the service and follows each conversation through its steps. An answer out
// of order, of a wrong length, or after the end counts as broken.
class CheckingTransport final : public server::plaza::PlazaTransport {
  public:
    struct Conv {
        bool closeAsked = false;
        bool closed = false;  // the service heard it
        bool final = false;   // a final answer went out
        int step = 0;         // 0 nothing, 1 user, 2 switches, 3 kinds, 4 servers, 5 return
    };
    bool send(server::plaza::ConnId c, uint16_t m, uint16_t s, const uint8_t*, size_t n) override {
        Conv& v = convs[c];
        // Nothing may follow a final answer or a close, whichever side asked for it.
        expect(!v.closed && !v.closeAsked && !v.final);
        expect(clientAccepts(c, m, s, n));
        // Accepts a step between from and to, then moves to to. Since to itself is accepted, an
        // answer may repeat: at(3, 4) takes the first server list from 3 to 4 and lets further
        // ones stay at 4, but fails at 1.
        auto at = [&](int from, int to) {
            expect(v.step >= from && v.step <= to);
            v.step = to;
        };
        if (m == 1 && (s == 100 || s == 110)) {
            expect(v.step == 0);
            v.step = 1;
        } else if (m == 1 && (s == 106 || s == 116 || s == 117)) {
            at(1, 2);
        } else if (m == 2 && s == 101) {
            // Starting from 1 lets the kinds follow the user directly when no switches were sent.
            at(1, 3);
        } else if (m == 2 && s == 103) {
            at(3, 4);
        } else if (m == 1 && s == 112) {
            at(3, 5);
        } else if (m == 2 && s == 104) {
            // The closing answer needs the kinds to have gone out; servers and the return answer
            // may be absent.
            expect(v.step >= 3);
            v.final = true;
        } else if ((m == 1 && (s == 101 || s == 102)) || (m == 4 && s == 117)) {
            // These end a conversation that has not had its user answer yet.
            expect(v.step == 0);
            v.final = true;
        } else if (m == 1 && s == 111) {
            // Allowed before the user answer, and it neither advances the step nor ends the
            // conversation.
            expect(v.step == 0);
        }
        return true;
    }
    // Just notes the wish. The service hears of the close later, from reap(), so it is not called
    // back in the middle of its own work.
    void close(server::plaza::ConnId c) override { convs[c].closeAsked = true; }
    std::map<server::plaza::ConnId, Conv> convs;
};

void serverEnd(Input& in) {
    using namespace server::plaza;
    CheckingTransport net;
    MemoryPlazaGateway store;
    // The single account: the working logon below uses id 42 and this secret.
    store.users[42] = store::UserRecord{42, 600042, "微信", 1, 1, 3, "", 0};
    store.secrets[42] = "0123456789abcdef0123456789abcdef";
    store.kinds = {store::GameKindRecord{106, 1, "私人房", ""}};
    for (uint16_t id = 1; id <= in.u8() % 50; ++id)
        store.servers.push_back(store::GameServerRecord{id, 106, id, "房间", "127.0.0.1", 7610, id, 0});
    if (in.u8() & 1) store.seated.insert(42);
    store.settings[kVoiceSetting] = "1";
    uint64_t now = 0;
    uint32_t guestNumber = 0;
    PlazaOptions o;
    // Time and secrets come from the script and not from the system, so an input replays the same
    // way. The lambdas refer to locals declared before the service, which therefore outlive it.
    o.clockMs = [&] { return now; };
    o.newSecret = [] { return std::string(32, 'a'); };
    o.newGuestNumber = [&] { return guestNumber++ % 3; };  // names run out: retries and refusals
    PlazaService service(o, net, store);

    std::vector<ConnId> open;
    std::map<ConnId, std::unique_ptr<net::codec::ClientCodec>> clients;
    std::map<ConnId, std::unique_ptr<net::server::ServerCodec>> codecs;
    // Ids start at 1 because 0 stands for no conversation in the loop below.
    ConnId next = 1;
    class ToService : public net::codec::PacketSink {
      public:
        ToService(PlazaService& s, ConnId c) : s_(s), c_(c) {}
        bool onPacket(uint16_t m, uint16_t sub, const uint8_t* body, uint16_t n) override {
            // An exact copy, so that a read past the body shows under ASan.
            std::vector<uint8_t> copy(body, body + n);
            s_.onPacket(c_, m, sub, copy.empty() ? nullptr : copy.data(), n);
            return true;
        }

      private:
        PlazaService& s_;
        ConnId c_;
    };
    // The loop reports a close the service asked for once the output is gone.
    auto reap = [&] {
        for (auto& [c, v] : net.convs)
            if (v.closeAsked && !v.closed) {
                // Set before onClose(), so an answer sent from inside that call counts as broken,
                // and a later reap() skips this conversation.
                v.closed = true;
                service.onClose(c);
                open.erase(std::remove(open.begin(), open.end(), c), open.end());
            }
    };
    // The cap bounds the time one input can take.
    for (int ops = 0; ops < 400 && !in.empty(); ++ops) {
        const uint8_t op = in.u8();
        ConnId c = open.empty() ? 0 : open[in.u8() % open.size()];
        switch (op % 8) {
            case 0:  // a new conversation
                if (open.size() < 16) {
                    c = next++;
                    open.push_back(c);
                    // Just four addresses are used, so conversations come to share them.
                    service.onOpen(c, "10.0.0." + std::to_string(in.u8() % 4) + ":1000");
                    clients[c] = std::make_unique<net::codec::ClientCodec>();
                    codecs[c] = std::make_unique<net::server::ServerCodec>(3);
                }
                break;
            case 1:
            case 2: {  // a request, straight to the service
                if (!c) break;
                Message m = nextMessage(in, kRequests);
                // Random bytes would hardly ever hit the stored secret, so bit 0x10 swaps in a
                // valid logon. An op of 0x11 does this: 0x11 % 8 is 1 and the bit is set.
                if (m.mainCmd == 1 && m.subCmd == 6 && m.body.size() == 40 && (op & 0x10)) {
                    m.body = w::encode(w::makeWeChatLogon(42, store.secrets[42]));  // a logon that works
                }
                service.onPacket(c, m.mainCmd, m.subCmd, m.body.empty() ? nullptr : m.body.data(),
                                 static_cast<uint16_t>(m.body.size()));
                break;
            }
            case 3: {  // a request scrambled by the client's codec, possibly corrupted
                if (!c) break;
                const Message m = nextMessage(in, kRequests);
                uint8_t buf[net::codec::kPacketBufferSize];
                const size_t n = clients[c]->encode(m.mainCmd, m.subCmd, m.body.data(), m.body.size(), buf);
                if (n == 0) break;
                if (op & 0x80) buf[in.u16() % n] ^= static_cast<uint8_t>(in.u8() | 1);
                ToService sink(service, c);
                // A stream fault ends the conversation by the same route as other closes: marked
                // here, reported by reap().
                if (codecs[c]->receive(buf, n, sink) != net::server::StreamFault::None) net.close(c);
                break;
            }
            case 4: {  // raw bytes into the server codec
                if (!c) break;
                const std::vector<uint8_t> raw = in.bytes(in.u8());
                ToService sink(service, c);
                if (codecs[c]->receive(raw.data(), raw.size(), sink) != net::server::StreamFault::None)
                    net.close(c);
                break;
            }
            case 5:  // the client closes
                if (c && !net.convs[c].closed) net.close(c);
                break;
            case 6:  // time passes
                // Moves the scripted clock by up to 127.5 seconds: a byte of 10 adds 5000 ms.
                // tick() then lets the service act on the new time.
                now += static_cast<uint64_t>(in.u8()) * 500;
                service.tick();
                break;
            default:  // the store answers (or fails)
                // Bit 0x20 makes the waiting store requests fail. As they wait for this op, a
                // conversation may close before its answer comes.
                store.failing = (op & 0x20) != 0;
                store.runPending();
                break;
        }
        reap();
        // After each op the service must hold exactly the conversations still open, which catches
        // sessions leaked or dropped too early.
        expect(service.sessionCount() == open.size());
    }
    // Lets the outstanding requests finish with a working store, then checks the count again, as
    // late answers may ask for more closes.
    store.failing = false;
    store.runPending();
    reap();
    expect(service.sessionCount() == open.size());
}

}  // namespace

int plazaStreamFuzzOne(const uint8_t* data, size_t size) {
    // The flag outlives a call, so a failure from the previous input must be cleared first.
    g_broken = false;
    if (!data || size == 0) return 0;
    Input in(data + 1, size - 1);
    if (data[0] & 1)
        serverEnd(in);
    else
        clientEnd(in);
    return g_broken ? 1 : 0;
}
