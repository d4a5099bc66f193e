/*
 * Lets a test talk to the plaza service by plain calls, with no sockets or waiting. A request goes
 * into the service, the store's queued work is run at once, and the answers can then be read back
 * from the transport by connection. Time moves only when a test changes `now`, and timeouts are
 * applied when it calls the service's tick.
 */
#pragma once
// The plaza service on its own: an in-memory store, a transport that records what goes out, and
// a clock moved by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plaza/wire/PlazaRecords.h"
#include "room/wire/GbkText.h"
#include "server/plaza/MemoryPlazaGateway.h"
#include "server/plaza/PlazaService.h"

namespace server::plaza::test {

namespace w = ::plaza::wire;
using Bytes = std::vector<std::uint8_t>;

// Also used by tests to describe packets to send in, where `conn` has no meaning and stays 0.
struct Sent {
    ConnId conn = 0;
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    Bytes body;
    bool is(std::uint16_t m, std::uint16_t s) const { return mainCmd == m && subCmd == s; }
};

class RecordingTransport final : public PlazaTransport {
  public:
    bool send(ConnId conn, std::uint16_t m, std::uint16_t s, const std::uint8_t* body,
              std::size_t n) override {
        // Copies the body, so tests can decode it long after the call has returned.
        sent.push_back(Sent{conn, m, s, Bytes(body, body + n)});
        return true;
    }
    // Only notes the request. The service does not hear onClose from here; a test that needs it
    // calls it itself.
    void close(ConnId conn) override { closed.push_back(conn); }
    std::vector<Sent> sent;
    std::vector<ConnId> closed;
};

inline std::string gbk(const std::string& utf8) {
    return ::room::wire::utf8ToGbk(utf8);
}

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Called from SetUp and not from a constructor, so the override of a derived fixture is
        // the one that runs. The clock is set afterwards and need not be part of an override.
        PlazaOptions o = options();
        o.clockMs = [this] { return now; };
        service = std::make_unique<PlazaService>(std::move(o), net, store);
        store.kinds = {store::GameKindRecord{106, 1, "私人房", ""}};
        // The online counts 12 and 3 add up to the 15 expected for the kind. One server has a
        // numeric address and the other a host name, to cover both forms.
        store.servers = {store::GameServerRecord{1, 106, 1, "一号房间", "127.0.0.1", 7610, 12, 0},
                         store::GameServerRecord{2, 106, 2, "二号房间", "rooms.example", 7611, 3, 0}};
        store.users[42] = store::UserRecord{42, 600042, "微信用户", 2, 1, 9, "", 0};
        store.secrets[42] = "0123456789abcdef0123456789abcdef";
    }
    virtual PlazaOptions options() { return PlazaOptions{}; }

    ConnId open(const std::string& peer = "10.0.0.1:5000") {
        // Ids go up and are not reused within a test, so the records of two connections cannot
        // mix. The default peer is shared, which matters for limits per address.
        const ConnId c = nextConn++;
        service->onOpen(c, peer);
        return c;
    }
    void request(ConnId c, std::uint16_t m, std::uint16_t s, const Bytes& body = {}) {
        Bytes copy(body);  // exact size: a read past the end shows under ASan
        // An empty body is handed over as a null pointer with length 0.
        service->onPacket(c, m, s, copy.empty() ? nullptr : copy.data(),
                          static_cast<std::uint16_t>(copy.size()));
        // The store queues its answers; running them here means the reply is in `net` when request
        // returns.
        store.runPending();
    }
    void wechat(ConnId c, std::uint32_t user, const std::string& secret) {
        request(c, 1, 6, w::encode(w::makeWeChatLogon(user, secret)));
    }
    void guest(ConnId c, const std::string& accountUtf8, const std::string& digest) {
        request(c, 1, 1, w::encode(w::makeAccountLogon(gbk(accountUtf8), digest)));
    }
    // What went to one connection, in order.
    std::vector<Sent> to(ConnId c) const {
        std::vector<Sent> out;
        for (const Sent& s : net.sent)
            if (s.conn == c) out.push_back(s);
        return out;
    }
    std::vector<std::pair<std::uint16_t, std::uint16_t>> commands(ConnId c) const {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
        for (const Sent& s : to(c)) out.push_back({s.mainCmd, s.subCmd});
        return out;
    }
    bool closed(ConnId c) const {
        for (ConnId x : net.closed)
            if (x == c) return true;
        return false;
    }
    // The refusal text (UTF-8) and code of the last 1/101 to c.
    std::pair<std::uint32_t, std::string> refusal(ConnId c) const {
        for (auto it = net.sent.rbegin(); it != net.sent.rend(); ++it)
            if (it->conn == c && it->is(1, 101)) {
                w::LogonFailure f;
                if (w::decode(it->body, f)) return {f.code, ::room::wire::gbkToUtf8(f.text)};
            }
        return {0, "<none>"};
    }

    // In milliseconds. It must be declared before the service, like the transport and the store,
    // so that it is still there while the service is destroyed.
    std::uint64_t now = 1000;
    RecordingTransport net;
    MemoryPlazaGateway store;
    std::unique_ptr<PlazaService> service;
    ConnId nextConn = 16;
};

}  // namespace server::plaza::test
