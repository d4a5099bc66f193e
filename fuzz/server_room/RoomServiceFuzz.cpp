#include "fuzz/server_room/RoomServiceFuzz.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"
#include "room/wire/RoomMessages.h"
#include "server/game/Clock.h"
#include "server/room/MemoryStoreGateway.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"

namespace server::room {

namespace {

namespace wire = ::room::wire;

[[noreturn]] void broken(const char* what, unsigned mainCmd, unsigned subCmd) {
    std::fprintf(stderr, "room service fuzz: %s (packet %u/%u)\n", what, mainCmd, subCmd);
    std::abort();
}

// What one connection has been told, as far as the checks and the prompt-following moves need.
struct ConnView {
    ConnId conn = 0;
    std::uint32_t userId = 0;
    std::uint16_t chair = wire::INVALID_CHAIR;
    int sceneStatus = -1;
    std::multiset<std::uint8_t> hand;  // as far as the messages tell
    bool myTurn = false;
    std::uint8_t lastDraw = 0;
    std::uint16_t offerMask = 0;
    std::uint8_t offerTile = 0;
    std::uint8_t offerGangCi = 0;
};

// Exact body lengths of what the client reads (0 = no fixed length; the minimum is checked).
struct LengthRule {
    std::uint16_t mainCmd, subCmd;
    std::size_t exact, minimum;
};
constexpr LengthRule kRules[] = {
    {wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR, 0, 5},
    {wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS, wire::RoomLogonSuccess::kSize, 0},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_COME, 0, wire::PrivateUserHead::kSize},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS, 0, wire::UserStatus::kSize},
    {wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED, wire::SitFailed::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_GAME_START, wire::GameStart::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD, wire::OutCard::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD, wire::SendCard::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY, wire::OperateNotify::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT, wire::OperateResult::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_GAME_END, wire::GameEnd::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_USER_CHAT, 0, wire::UserChat::kSize},
    {wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY, wire::SingleBureauReady::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO, wire::TableUserInfo::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO, wire::GameEndInfo::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO, wire::DismissGameInfo::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT, 0, wire::VoiceChat::kSize},
    {wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO, wire::OfflineInfo::kSize, 0},
    {wire::MDM_GF_FRAME, wire::SUB_GF_OPTION, wire::SceneConfig::kSize, 0},
};

void eraseOne(std::multiset<std::uint8_t>& hand, std::uint8_t tile) {
    if (auto it = hand.find(tile); it != hand.end()) hand.erase(it);
}

class FuzzTransport final : public Transport {
  public:
    std::map<ConnId, ConnView> open;
    std::set<ConnId> forgotten;  // the service heard of their close
    std::vector<ConnId> toClose;
    std::vector<ConnId> probed;  // to be answered, as the client does

    bool send(ConnId conn, std::uint16_t m, std::uint16_t s, const std::uint8_t* body,
              std::size_t n) override {
        if (forgotten.count(conn)) broken("sent to a connection after its close", m, s);
        auto it = open.find(conn);
        if (it == open.end()) return false;
        check(it->second, m, s, body, n);
        return true;
    }
    void close(ConnId conn) override {
        if (open.count(conn)) toClose.push_back(conn);
    }

  private:
    void check(ConnView& v, std::uint16_t m, std::uint16_t s, const std::uint8_t* body, std::size_t n) {
        if (m == wire::MDM_KN_COMMAND) {
            if (n != 0) broken("keep-alive with a body", m, s);
            probed.push_back(v.conn);
            return;
        }
        for (const LengthRule& r : kRules) {
            if (r.mainCmd != m || r.subCmd != s) continue;
            if ((r.exact && n != r.exact) || n < r.minimum)
                broken("body breaks the client's length rule", m, s);
        }
        if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_MESSAGE) {
            wire::SystemMessage msg;
            if (!wire::decode(body, n, msg)) broken("system message the client refuses", m, s);
        }
        if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_OPTION) v.sceneStatus = body[0];
        if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_SCENE) {
            const std::size_t want = v.sceneStatus == wire::GAME_STATUS_FREE   ? wire::StatusFree::kSize
                                     : v.sceneStatus == wire::GAME_STATUS_PLAY ? wire::StatusPlay::kSize
                                     : v.sceneStatus == wire::GAME_STATUS_END  ? wire::StatusEnd::kSize
                                                                               : 0;
            if (n != want) broken("scene that does not match its configuration", m, s);
            if (v.sceneStatus == wire::GAME_STATUS_PLAY && v.chair < wire::kSeats) {
                wire::StatusPlay p;
                wire::decode(body, n, p);
                v.hand.clear();
                for (std::uint8_t t : p.cardData[v.chair]) {
                    if (t != 0) v.hand.insert(t);
                }
                v.myTurn = p.currentUser == v.chair;
                v.lastDraw = p.sendCardData;
                v.offerMask = p.actionMask;
                v.offerTile = p.actionCard;
                v.offerGangCi = p.needGangCi;
            }
        }
        if (m == wire::MDM_GR_USER && (s == wire::SUB_GR_USER_STATUS || s == wire::SUB_GR_USER_COME)) {
            if (s == wire::SUB_GR_USER_STATUS) {
                wire::UserStatus st;
                wire::decode(body, n, st);
                if (st.userId == v.userId) v.chair = st.chairId;
            } else {
                wire::PrivateUserHead h;
                wire::decode(body, n, h);
                if (h.userId == v.userId) v.chair = h.chairId;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_GAME_START) {
            wire::GameStart g;
            wire::decode(body, n, g);
            if (g.bankerUser != v.chair && (g.cardData[13] != 0 || g.startCard != 0))
                broken("a fourteenth tile shown to another than the banker", m, s);
            v.lastDraw = g.bankerUser == v.chair ? g.cardData[13] : 0;
            v.myTurn = g.bankerUser == v.chair;
            v.hand.clear();
            for (std::uint8_t t : g.cardData) {
                if (t != 0) v.hand.insert(t);
            }
            v.offerMask = g.actionMask;
            v.offerTile = g.startCard;
            v.offerGangCi = g.needGangCi;
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_SEND_CARD) {
            wire::SendCard d;
            wire::decode(body, n, d);
            if (d.currentUser != v.chair) {
                if (d.cardData != 0 || d.actionMask != 0 || d.needGangCi != 0)
                    broken("another player's draw shown", m, s);
            } else {
                v.lastDraw = d.cardData;
                v.myTurn = true;
                v.hand.insert(d.cardData);
                v.offerMask = d.actionMask;
                v.offerTile = d.cardData;
                v.offerGangCi = d.needGangCi;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OUT_CARD) {
            wire::OutCard o;
            wire::decode(body, n, o);
            v.offerMask = 0;
            if (o.outCardUser == v.chair) {
                eraseOne(v.hand, o.outCardData);
                v.myTurn = false;
                v.lastDraw = 0;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OPERATE_RESULT) {
            wire::OperateResult r;
            wire::decode(body, n, r);
            v.offerMask = 0;
            if (r.operateUser == v.chair) {
                const std::size_t held = v.hand.count(r.operateCard);
                const std::size_t taken = r.operateCode == wire::WIK_PENG   ? 2
                                          : r.operateCode != wire::WIK_GANG ? 0
                                          : r.provideUser != v.chair        ? 3
                                          : held == 4                       ? 4
                                                                            : 1;
                for (std::size_t i = 0; i < taken; ++i) eraseOne(v.hand, r.operateCard);
                v.myTurn = r.operateCode == wire::WIK_PENG;
                v.lastDraw = 0;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_GAME_END) {
            v.hand.clear();
            v.myTurn = false;
            v.lastDraw = 0;
            v.offerMask = 0;
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OPERATE_NOTIFY) {
            wire::OperateNotify o;
            wire::decode(body, n, o);
            v.offerMask = o.actionMask;
            v.offerTile = o.actionCard;
            v.offerGangCi = o.needGangCi;
        }
    }
};

class Reader {
  public:
    Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        std::vector<std::uint8_t> out(n);
        for (auto& b : out) b = byte();
        return out;
    }

  private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

struct RequestShape {
    std::uint16_t mainCmd, subCmd;
    std::size_t size;
};
constexpr RequestShape kRequests[] = {
    {wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, 0},
    {wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::LogonRequest::kSize},
    {wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest::kSize},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_SIT_REQ, wire::SitDownRequest::kMinSize},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_STANDUP_REQ, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::OutCardRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, wire::OperateCardRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, wire::VoiceChatRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_CHAT, wire::ChatRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_REQ_DISMISS, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_DISMISS_CONFIRM, wire::DismissConfirmRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_SINGLE_BUREAU_READY, 0},
    {wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest::kSize},
    {wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, 0},
    {wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM, wire::CreateRoomRequest::kSize},
    {wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest::kSize},
};
constexpr int kRequestKinds = static_cast<int>(sizeof kRequests / sizeof kRequests[0]);
constexpr int kSlots = 6;
constexpr std::uint32_t kFirstUser = 1;
constexpr std::uint32_t kFirstRoom = 100000;  // the memory gateway's first number

class Harness {
  public:
    Harness() {
        for (std::uint32_t u = kFirstUser; u < kFirstUser + kSlots; ++u) {
            store::UserRecord r;
            r.userId = u;
            r.gameId = 1000 + u;
            r.nickname = "玩家" + std::to_string(u);
            r.roomCards = 3;
            store_.addUser(r, password(u));
        }
        ServiceOptions o;
        o.serverId = 1;
        o.deals = seededDeals(1);
        o.clock = &clock_;
        service_ = std::make_unique<RoomService>(std::move(o), net_, store_);
    }

    // Four players at a table with the first hand dealt; two fresh connections.
    void seatTable() {
        for (int slot = 0; slot < kSlots; ++slot) open(slot);
        for (int slot = 0; slot < 4; ++slot) logon(slot);
        settle();
        send(0, wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
             wire::encode(wire::CreateRoomRequest{wire::RoomRule{4, 0, 1, 2, 7, 5}}));
        settle();
        for (int slot = 1; slot < 4; ++slot)
            send(slot, wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME,
                 wire::encode(wire::JoinGameRequest{kFirstRoom}));
        settle();
        for (int slot = 0; slot < 4; ++slot) {
            send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK,
                 wire::encode(wire::EnterTableOkRequest{}));
            send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, {});
        }
        settle();
    }

    void run(Reader& in) {
        int steps = 0;
        while (in.more()) {
            const std::uint8_t b = in.byte();
            const int slot = b % kSlots;
            const int op = (b / kSlots) % 40;
            if (op < kRequestKinds) {
                request(in, slot, op);
            } else if (op < 24) {
                playDrawn(slot);
            } else if (op < 28) {
                answer(slot, op - 24);
            } else if (op == 28) {
                clock_.advance(std::chrono::seconds(in.byte()));
                service_->tick();
            } else if (op == 29) {
                service_->tick();
            } else if (op == 30) {
                drop(slot);
            } else if (op == 31) {
                drop(slot);
                open(slot);
                if (in.byte() & 1) {
                    logon(slot);
                } else {
                    send(slot, wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                         wire::encode(wire::makeLogon(userOf(slot), "wrong")));
                }
            } else if (op == 32) {
                store_.runPending();
            } else if (op == 33) {
                const std::uint16_t m = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
                const std::uint16_t s = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
                send(slot, m, s, in.bytes(in.byte() % 64));
            } else if (op == 35) {
                stream(slot, in.bytes(in.byte() % 128));
            } else if (op == 36) {
                // A well-formed scrambled packet with any command and body, through the codecs.
                const std::uint16_t m = static_cast<std::uint16_t>(in.byte() % 4 == 0 ? in.byte() : 100);
                const std::uint16_t s = in.byte();
                const std::vector<std::uint8_t> body = in.bytes(in.byte() % 64);
                std::vector<std::uint8_t> out(net::codec::kPacketBufferSize);
                out.resize(codecs_[slot].client->encode(m, s, body.data(), body.size(), out.data()));
                stream(slot, out);
            } else {
                send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK,
                     wire::encode(wire::EnterTableOkRequest{}));
            }
            closeRequested();
            if (++steps % 4 == 0) settle();
        }
        settle();
        service_->tick();
        closeRequested();
        service_->shutdown();
        closeRequested();
    }

  private:
    static std::string password(std::uint32_t user) { return "pw" + std::to_string(user); }
    static std::uint32_t userOf(int slot) { return kFirstUser + static_cast<std::uint32_t>(slot); }

    // Bytes from the slot's client as the loop would take them: through the server codec, the
    // connection dropped when the codec gives the stream up.
    void stream(int slot, const std::vector<std::uint8_t>& bytes) {
        const ConnId id = conns_[slot];
        if (id == 0 || !net_.open.count(id)) return;
        struct Sink final : net::codec::PacketSink {
            Harness& h;
            ConnId id;
            Sink(Harness& harness, ConnId conn) : h(harness), id(conn) {}
            bool onPacket(std::uint16_t m, std::uint16_t s, const std::uint8_t* body,
                          std::uint16_t n) override {
                if (!h.net_.open.count(id)) return false;
                h.service_->onPacket(id, m, s, body, n);
                return h.net_.open.count(id) > 0;
            }
        } sink(*this, id);
        if (codecs_[slot].server->receive(bytes.data(), bytes.size(), sink) != net::server::StreamFault::None)
            net_.close(id);
    }

    void open(int slot) {
        // Fresh codecs; the client's first packet (a keep-alive) carries its key.
        codecs_[slot].client = std::make_unique<net::codec::ClientCodec>();
        codecs_[slot].server = std::make_unique<net::server::ServerCodec>();
        std::vector<std::uint8_t> first(net::codec::kPacketBufferSize);
        first.resize(codecs_[slot].client->encode(wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, nullptr,
                                                  0, first.data()));
        const ConnId id = nextConn_++;
        conns_[slot] = id;
        net_.open[id] = ConnView{};
        net_.open[id].conn = id;
        net_.open[id].userId = userOf(slot);
        service_->onOpen(id, "127.0.0.1:40000");
        stream(slot, first);
    }
    void logon(int slot) {
        send(slot, wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
             wire::encode(wire::makeLogon(userOf(slot), password(userOf(slot)))));
    }
    void drop(int slot) {
        const ConnId id = conns_[slot];
        if (id == 0 || !net_.open.count(id)) return;
        net_.open.erase(id);
        net_.forgotten.insert(id);
        service_->onClose(id);
        conns_[slot] = 0;
    }
    void send(int slot, std::uint16_t m, std::uint16_t s, const std::vector<std::uint8_t>& body) {
        const ConnId id = conns_[slot];
        if (id == 0 || !net_.open.count(id)) return;
        service_->onPacket(id, m, s, body.data(), static_cast<std::uint16_t>(body.size()));
    }
    void request(Reader& in, int slot, int kind) {
        const RequestShape& r = kRequests[kind];
        const std::uint8_t len = in.byte();
        // Mostly the right length, so the bodies reach the checks behind the length rule.
        const std::size_t n = len < 200 ? r.size : (len - 200) % 48;
        std::vector<std::uint8_t> body = in.bytes(n);
        if (r.mainCmd == wire::MDM_GR_LOGON && r.subCmd == wire::SUB_GR_LOGON_USERID && n == r.size &&
            (len & 1))
            body = wire::encode(wire::makeLogon(userOf(slot), password(userOf(slot))));
        send(slot, r.mainCmd, r.subCmd, body);
    }
    ConnView* view(int slot) {
        auto it = net_.open.find(conns_[slot]);
        return it == net_.open.end() ? nullptr : &it->second;
    }
    // On his turn: the tile he drew, else (after a peng) one he holds.
    void playDrawn(int slot) {
        ConnView* v = view(slot);
        if (!v || !v->myTurn) return;
        const std::uint8_t tile = v->lastDraw != 0 ? v->lastDraw : v->hand.empty() ? 0 : *v->hand.begin();
        if (tile != 0)
            send(slot, wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::encode(wire::OutCardRequest{tile}));
    }
    void answer(int slot, int choice) {
        ConnView* v = view(slot);
        if (!v || v->offerMask == 0) return;
        static constexpr std::uint16_t kCodes[] = {wire::WIK_NULL, wire::WIK_PENG, wire::WIK_GANG,
                                                   wire::WIK_HU};
        wire::OperateCardRequest req;
        req.operateCode = kCodes[choice];
        req.card = v->offerTile;
        if (choice == 3) req.fromWin = 1;
        if (choice == 2 && v->offerGangCi != 0) {
            req.card = v->offerGangCi;
            req.fromWin = 1;
        }
        send(slot, wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, wire::encode(req));
    }
    void closeRequested() {
        std::vector<ConnId> probed;
        probed.swap(net_.probed);
        for (ConnId id : probed) {
            if (net_.open.count(id))
                service_->onPacket(id, wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, nullptr, 0);
        }
        while (!net_.toClose.empty()) {
            std::vector<ConnId> ids;
            ids.swap(net_.toClose);
            for (ConnId id : ids) {
                if (!net_.open.count(id)) continue;
                net_.open.erase(id);
                net_.forgotten.insert(id);
                service_->onClose(id);
                for (ConnId& c : conns_) {
                    if (c == id) c = 0;
                }
            }
        }
        if (service_->sessionCount() != net_.open.size()) {
            broken("the service follows other connections than those open", 0, 0);
        }
    }
    void settle() {
        for (int i = 0; i < 8 && store_.pending() > 0; ++i) {
            store_.runPending();
            closeRequested();
        }
        closeRequested();
    }

    game::ManualClock clock_;
    FuzzTransport net_;
    MemoryStoreGateway store_;
    std::unique_ptr<RoomService> service_;
    struct Codecs {
        std::unique_ptr<net::codec::ClientCodec> client;
        std::unique_ptr<net::server::ServerCodec> server;
    };
    std::array<ConnId, kSlots> conns_{};
    std::array<Codecs, kSlots> codecs_;
    ConnId nextConn_ = 1;
};

}  // namespace

int roomServiceFuzzOne(const std::uint8_t* data, std::size_t size) {
    setLogLevel(LogLevel::Off);
    Harness h;
    h.seatTable();
    Reader in(data, size);
    h.run(in);
    return 0;
}

}  // namespace server::room
