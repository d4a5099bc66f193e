/*
 * Scripts server messages from the input bytes and hands them to the room dispatcher, either
 * directly or through the server's encoder and the client's decoder. Before each call, dispatch()
 * records the message in g_now; the checking table, the checking delegate and the event listeners
 * then compare whatever reaches them with that record. A mismatch sets g_broken, and the run goes
 * on to the end of the input before reporting it. Delivered records are also held until the call
 * returns, so that their reference counts can be checked. The singletons and listeners are set up
 * once per process, while the table, game kind and scene status are set again for each input.
 */
#include "fuzz/room/RoomDispatchFuzz.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "account/GlobalUserData.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "net/codec/ClientCodec.h"
#include "net/codec/PacketFormat.h"
#include "net/server/ServerCodec.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/BQT_RoomClientResponse.h"
#include "room/BQT_TableMessageRoutes.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/BQT_SceneRecords.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "session/BQT_AppData.h"

namespace {

// ---- The fuzzer's own copy of the message table ----------------------------------------------------

enum class Rule { Exact, AtLeast, Any, Text, Whole8 };

// size and rule steer only the scripted body lengths; the checks further down carry their own
// numbers, so a changed size must be changed there as well. Exact, AtLeast and Any are scripted
// alike, while Text and Whole8 get special treatment.
struct Pair {
    uint16_t mainCmd;
    uint16_t subCmd;
    size_t size;
    Rule rule;
};

// The pair 101/101 has three entries, one per scene layout: 12, 456 and 368 bytes go with scene
// status 0, 102 and 103. Positions matter, because the input selects an entry by index.
constexpr Pair kPairs[] = {
    {1, 101, 4, Rule::AtLeast},   {1, 104, 136, Rule::Any},       {1, 105, 8, Rule::Any},
    {2, 100, 104, Rule::AtLeast}, {2, 101, 12, Rule::AtLeast},    {2, 102, 52, Rule::AtLeast},
    {2, 103, 257, Rule::Any},     {2, 118, 24, Rule::Exact},      {2, 200, 0, Rule::Any},
    {3, 100, 16, Rule::AtLeast},  {4, 100, 2, Rule::Any},         {4, 101, 4, Rule::AtLeast},
    {10, 100, 5, Rule::Text},     {11, 100, 8, Rule::Whole8},     {11, 101, 8, Rule::Whole8},
    {100, 100, 40, Rule::Exact},  {100, 101, 4, Rule::Exact},     {100, 102, 16, Rule::Exact},
    {100, 103, 16, Rule::Exact},  {100, 104, 8, Rule::Exact},     {100, 105, 164, Rule::Exact},
    {100, 107, 0, Rule::Any},     {100, 109, 260, Rule::AtLeast}, {100, 110, 4, Rule::Exact},
    {100, 111, 140, Rule::Exact}, {100, 112, 0, Rule::Any},       {100, 113, 284, Rule::Exact},
    {100, 114, 0, Rule::Any},     {100, 115, 16, Rule::Exact},    {100, 116, 0, Rule::Any},
    {100, 117, 0, Rule::Any},     {100, 133, 102, Rule::AtLeast}, {100, 134, 4, Rule::Exact},
    {101, 100, 2, Rule::Exact},   {101, 101, 12, Rule::Exact},    {101, 101, 456, Rule::Exact},
    {101, 101, 368, Rule::Exact}, {101, 300, 5, Rule::Text},
};

// The message being dispatched, as the dispatcher was handed it.
struct Current {
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
    // A copy of its own, so the checks measure the length that was sent and do not depend on the
    // buffer the dispatcher works on.
    std::vector<uint8_t> body;
    uint8_t sceneStatus = 0;  // the status of the last accepted scene configuration
    // Mirrors the game kind in BQT_AppData (true for 106, false for 0) and must change together
    // with it, since gameEndEvent expects a different event for each.
    bool privateKind = true;
};

// Global because the callbacks receive no context through which the current message could reach
// them.
Current g_now;
bool g_broken = false;

// Notes the failure and returns, so the code after a failed check still runs. This is why callers
// test a pointer again before using it.
void expect(bool ok) {
    if (!ok) g_broken = true;
}

bool is(uint16_t m, uint16_t s) {
    return g_now.mainCmd == m && g_now.subCmd == s;
}

size_t len() {
    return g_now.body.size();
}

// "L + 4": a length field at offset 2 that the body matches exactly, with room for the terminator.
bool textRule() {
    // Bytes 2 and 3 hold the length, low byte first. The shortest match is 5 bytes with a length
    // of 1; a body of 260 bytes needs 256, stored as 0 and 1.
    if (len() < 5) return false;
    const size_t l = g_now.body[2] | g_now.body[3] << 8;
    return l >= 1 && len() == l + 4;
}

// Records delivered by the message being dispatched, held here until it has been handled.
std::vector<eng::RefPtr<eng::Ref>> g_delivered;

// Runs while the dispatcher is still delivering. The reference taken here keeps the record alive
// until dispatch() can count who else holds it; a null record counts as broken and is not stored.
template <class R>
void checkRecord(eng::Ref* r) {
    expect(r != nullptr && dynamic_cast<R*>(r) != nullptr && r->getReferenceCount() >= 1);
    if (r) g_delivered.push_back(eng::makeRef(r));
}

template <class R>
void checkEvent(eng::EventCustom* e, const char* name) {
    expect(e != nullptr && e->getEventName() == name);
    // The user data is a void pointer, so this cast trusts the sender to have stored an eng::Ref*.
    // The dynamic_cast in checkRecord is what tests the record's real type.
    if (e) checkRecord<R>(static_cast<eng::Ref*>(e->getUserData()));
}

// Stands in for the game table: an override checks that the message in g_now is one that may lead
// to it, with the right length where the layout fixes one, and then checks any record it was
// given.
class CheckingTable : public BQT_TableMessageRoutes {
  public:
    void gameSceneOfStatusFree(eng::EventCustom* e) override {
        // The message alone does not identify the scene. The status comes from the last accepted
        // 101/100, so a 12-byte body under status 102 must not arrive here.
        expect(is(101, 101) && g_now.sceneStatus == 0 && len() == 12);
        checkEvent<BQT_GameStatusFree>(e, "EVENT_GAME_SCENE");
    }
    void gamePlayUnderUserOffLine(eng::EventCustom* e) override {
        expect(is(101, 101) && g_now.sceneStatus == 102 && len() == 456);
        checkEvent<BQT_GameStatusPlay>(e, "EVENT_GAME_PLAY");
    }
    void WeChatGameEndScene(const eng::RefPtr<WeChatBQT_GameStatusEnd>& r) override {
        expect(is(101, 101) && g_now.sceneStatus == 103 && len() == 368);
        checkRecord<WeChatBQT_GameStatusEnd>(r.get());
    }
    void gameStartEvent(eng::EventCustom* e) override {
        exactEvent<BQT_GameStartInfo>(e, 100, 40, "EVENT_GAME_START");
    }
    void outCardEvent(eng::EventCustom* e) override {
        exactEvent<BQT_GameOutCard>(e, 101, 4, "EVENT_OUT_CARD");
    }
    void sendCardEvent(eng::EventCustom* e) override {
        exactEvent<BQT_GameSendCard>(e, 102, 16, "EVENT_SEND_CARD");
    }
    void operateNofifyEvent(eng::EventCustom* e) override {
        exactEvent<BQT_GameOperateNotify>(e, 103, 16, "EVENT_OPERATE_NOTIFY");
    }
    void operateResultEvent(eng::EventCustom* e) override {
        exactEvent<BQT_GameOperateResult>(e, 104, 8, "EVENT_OPERATE_RESULT");
    }
    void gameEndEvent(eng::EventCustom* e) override {
        expect(is(100, 105) && e && e->getEventName() == "EVENT_GAME_END");
        // With the private kind the event carries a record and the body must be 164 bytes.
        // Otherwise the event must still come, but with null user data, and no length is demanded.
        if (g_now.privateKind) {
            expect(len() == 164);
            if (e) checkRecord<BQT_GameEndInfo>(static_cast<eng::Ref*>(e->getUserData()));
        } else {
            expect(e && e->getUserData() == nullptr);
        }
    }
    void WeChatGameTagUserInfo(const eng::RefPtr<WeChatBQT_GameTableUserInfo>& r) override {
        expect(is(100, 111) && len() == 140);
        checkRecord<WeChatBQT_GameTableUserInfo>(r.get());
        // This extra reference is the one dispatch() allows for. It also gives getTableUserInfo a
        // record to return to later messages.
        kept = r;
    }
    void WeChatGameTimeUpdate() override { expect(is(100, 112) || is(100, 114)); }
    void WeChatOnUserReqDismiss(const eng::RefPtr<WeChatBQT_DismissGameInfo>& r) override {
        expect(is(100, 115) && len() == 16);
        checkRecord<WeChatBQT_DismissGameInfo>(r.get());
    }
    void WeChatGameUpDataUserRoomCard(const eng::RefPtr<WeChatBQT_GameUserProps>& r) override {
        expect(is(2, 118) && len() == 24);
        checkRecord<WeChatBQT_GameUserProps>(r.get());
    }
    void displayUserReady(int chair, bool) override {
        expect(is(100, 110) && len() == 4 && chair >= 0 && chair < 4);
    }
    void displayUserOffline(bool, int chair) override {
        expect(is(100, 134) && len() == 4 && chair >= 0 && chair < 4);
    }
    void displayBaoCiStart() override { expect(is(100, 117)); }
    void setGameBegun(bool begun) override { expect(is(100, 116) && begun); }
    void onUserVoiceChat(uint16_t, const std::string& address) override {
        expect(is(100, 133) && len() >= 102 && address.size() <= 100);
    }
    WeChatBQT_GameTableUserInfo* getTableUserInfo() override { return kept.get(); }
    // Chair 2 is reported as having no player record so that setPlayerIdentity can check that such
    // a chair is skipped.
    bool hasPlayerRecord(uint16_t chair) const override { return chair != 2; }
    void setPlayerIdentity(uint16_t chair, uint32_t, uint32_t, const std::string& nickname) override {
        expect(is(100, 113) && len() == 284 && chair < 4 && chair != 2 && nickname.size() <= 32);
    }
    void serverReConnectSuccese() override { expect(false); }  // no connection ever comes up here

    eng::RefPtr<WeChatBQT_GameTableUserInfo> kept;

  private:
    template <class R>
    void exactEvent(eng::EventCustom* e, uint16_t sub, size_t size, const char* name) {
        expect(is(100, sub) && len() == size);
        checkEvent<R>(e, name);
    }
};

class CheckingDelegate : public BQT_RoomClientRequestDelegate {
  public:
    void roomServerConnectionSuccess() override { expect(false); }
    void roomServerDisconnection() override { expect(false); }
    void clientDisconnectWithError() override { expect(false); }
    void logonRoomError(const std::string&) override { expect(false); }
    void getTableListInfo(const BQT_TableStatusList& tables) override {
        // The first two bytes are not entries, and an entry takes at least two bytes: a 7-byte
        // body allows two tables at most, a body under two bytes none. The list is also dense,
        // with each table's id equal to its position.
        expect(is(4, 100) && tables.size() <= (len() < 2 ? 0 : (len() - 2) / 2));
        for (size_t i = 0; i < tables.size(); ++i) expect(tables[i] && tables[i]->getTableId() == i);
    }
    void updateTableLock(uint8_t, uint8_t, uint16_t) override { expect(is(4, 101) && len() >= 4); }
    void userComeToRoom(const eng::RefPtr<GlobalUserData>& u) override {
        expect(is(2, 100) && len() >= 104);
        checkRecord<GlobalUserData>(u.get());
    }
    void updateUserStatusByID(uint32_t, uint16_t, uint16_t, uint8_t) override {
        expect(is(2, 101) && len() >= 12);
    }
    void userSitFailed(const eng::RefPtr<BQT_GameSitFailed>& r) override {
        expect(is(2, 103) && r && r->getText().size() < BQT_GameSitFailed::kTextCapacity);
    }
    void updateUserScore(const eng::RefPtr<GlobalUserData>& u) override {
        expect(is(2, 102) && len() >= 52);
        checkRecord<GlobalUserData>(u.get());
    }
};

// Which posted event each message may raise, and under which rule.
void checkPosted(const std::string& name, eng::EventCustom* e) {
    void* data = e->getUserData();
    if (name == "EVENT_LOGON_ERROR") {
        expect(is(1, 101) && len() > 4 && data);
        if (data) expect(static_cast<BQT_LogonErrorInfo*>(data)->text.size() <= 128 * 3);
    } else if (name == "EVENT_LOGON_INFO") {
        expect(is(1, 104) && data);
    } else if (name == "EVENT_WECHAT_CONNECT_NEW_ROOM") {
        expect(is(1, 105) && !data);
    } else if (name == "EVENT_SIT_FAILED") {
        expect(is(2, 103) && data);
    } else if (name == "EVENT_TABLE_STATUS") {
        expect(is(4, 101) && len() >= 4 && data);
    } else if (name == "EVENT_ROOM_SYSTEM_MESSAGE" || name == "EVENT_TABLE_SYSTEM_MESSAGE") {
        expect((name == "EVENT_ROOM_SYSTEM_MESSAGE" ? is(10, 100) : is(101, 300)) && textRule() && data);
        // The message is posted as an eng::Ref*, so the void pointer goes back to that type first
        // and only then down to BQT_GameMessage. The online count list below is no such case and
        // is cast in one step.
        if (data)
            expect(static_cast<BQT_GameMessage*>(static_cast<eng::Ref*>(data))->getText().size() <
                   BQT_GameMessage::kTextCapacity);
    } else if (name == "EVENT_SERVER_ONLINECOUNT" || name == "EVENT_WECHAT_UPDATE_ROOM_INFO") {
        expect((name == "EVENT_SERVER_ONLINECOUNT" ? is(11, 100) : is(11, 101)) && len() % 8 == 0 && data);
        // A 24-byte body must give exactly three entries.
        if (data) expect(static_cast<BQT_OnlineCountList*>(data)->size() == len() / 8);
    } else if (name == "EVENT_USER_CHAT") {
        expect(is(100, 109) && len() >= 260 && data);
    }
}

const char* const kPosted[] = {"EVENT_LOGON_ERROR",
                               "EVENT_LOGON_INFO",
                               "EVENT_WECHAT_CONNECT_NEW_ROOM",
                               "EVENT_SIT_FAILED",
                               "EVENT_TABLE_STATUS",
                               "EVENT_ROOM_SYSTEM_MESSAGE",
                               "EVENT_TABLE_SYSTEM_MESSAGE",
                               "EVENT_SERVER_ONLINECOUNT",
                               "EVENT_WECHAT_UPDATE_ROOM_INFO",
                               "EVENT_USER_CHAT"};

// ---- The environment, built once per process ------------------------------------------------------

struct Env {
    CheckingTable table;
    CheckingDelegate delegate;
    // Runs once, because building it twice would register the listeners twice. The running scene
    // is in place before any message is dispatched, and the request keeps a pointer to delegate,
    // which therefore has to live as long as the process.
    Env() {
        eng::Log::setLevel(eng::LogLevel::Error);
        eng::Director* d = eng::Director::getInstance();
        if (!d->getRunningScene()) {
            d->runWithScene(eng::Scene::create());
            d->applyPendingScene();  // alerts need a running scene; no frame ever runs here
        }
        BQT_RoomClientRequest* request = BQT_RoomClientRequest::GetInstance();
        BQT_RoomClientResponse::GetInstance()->setRequest(request);
        request->setRoomClientRequestDelegate(&delegate);
        for (const char* name : kPosted)
            d->getEventDispatcher()->addCustomEventListener(
                name, [name](eng::EventCustom* e) { checkPosted(name, e); });
    }
};

// Built on the first call, which roomDispatchFuzzOne makes before it looks at the input, so even
// an empty input sets up the environment.
Env& env() {
    static Env e;
    return e;
}

// ---- Input ----------------------------------------------------------------------------------------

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
    // Always returns k bytes. With three left and k = 8 the result is those three followed by five
    // zeros, so a message keeps its scripted length when the input is short.
    std::vector<uint8_t> bytes(size_t k) {
        std::vector<uint8_t> out(k, 0);
        const size_t take = std::min(k, n_);
        // Skipped for nothing to copy, when either pointer may be null.
        if (take) std::memcpy(out.data(), p_, take);
        p_ += take;
        n_ -= take;
        return out;
    }

  private:
    const uint8_t* p_;
    size_t n_;
};

struct Message {
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> body;
};

// The body size a known pair is scripted with: its rule's size, one byte less or more (shape 0-2), or,
// for online counts, whole entries or half of one more.
size_t scriptedSize(const Pair& p, uint8_t shape) {
    // The upper six bits of shape count the entries and the lower two may add half a one: shape 9
    // gives 2 * 8 + 4 = 20 bytes, shape 8 gives 16.
    if (p.rule == Rule::Whole8) return (shape >> 2) * 8 + ((shape & 3) == 1 ? 4 : 0);
    switch (shape & 3) {
        case 0:
            return p.size;
        case 1:
            // A pair of size 0 has nothing shorter, and subtracting would wrap around.
            return p.size > 0 ? p.size - 1 : 0;
        default:
            return p.size + 1;
    }
}

// One scripted message: a known pair near its rule's size or at any length (shape 3), or a raw pair.
Message nextMessage(Input& in) {
    const uint8_t pick = in.u8();
    const uint8_t shape = in.u8();
    Message m;
    // With 38 entries, picks 0 to 75 name each entry twice and 76 to 255 build a raw pair, so
    // unknown commands get a large share of the inputs.
    if (pick < 2 * std::size(kPairs)) {
        const Pair& p = kPairs[pick % std::size(kPairs)];
        m.mainCmd = p.mainCmd;
        m.subCmd = p.subCmd;
        const size_t size =
            (shape & 3) == 3 && p.rule != Rule::Whole8 ? in.u16() % 2048 : scriptedSize(p, shape);
        m.body = in.bytes(size);
        if (p.rule == Rule::Text && m.body.size() >= 4 && (shape & 4) == 0) {
            // A length field that agrees with the body, so that the text decoder runs.
            const size_t l = m.body.size() - 4;
            // A 6-byte body gets length 2, which satisfies textRule. A 4-byte one gets 0, which
            // must be refused. Setting bit 4 of shape keeps the input's own bytes here, so that
            // lengths that disagree are tried too.
            m.body[2] = static_cast<uint8_t>(l);
            m.body[3] = static_cast<uint8_t>(l >> 8);
        }
    } else {
        m.mainCmd = in.u16();
        m.subCmd = in.u16();
        m.body = in.bytes(in.u16() % 1024);
    }
    return m;
}

// Both routes end here. g_now has to be filled before the dispatcher is called, because the checks
// run inside that call. The cast to 16 bits loses nothing: scripted bodies stay under 2048 bytes,
// and the codec delivers 16-bit lengths.
void dispatch(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, size_t length) {
    g_now.mainCmd = mainCmd;
    g_now.subCmd = subCmd;
    g_now.body.assign(body, body + length);
    g_delivered.clear();
    const bool accepted = BQT_RoomClientResponse::GetInstance()->OnEventTCPSocketReadWithCommand(
        _CMD_Command{mainCmd, subCmd}, const_cast<uint8_t*>(body), static_cast<uint16_t>(length));
    // Once handled, a record is left with the references of those that chose to keep it: ours, and
    // the table record the checking table keeps. Anything more is a reference nobody will release.
    for (const auto& r : g_delivered) {
        const unsigned keptByTable = r.get() == static_cast<eng::Ref*>(env().table.kept.get()) ? 1 : 0;
        // Our own reference accounts for 1, so an ordinary record must stand at 1 and the table
        // record just kept from 100/111 at 2.
        expect(r->getReferenceCount() == 1 + keptByTable);
    }
    g_delivered.clear();
    // Updated after the call and only on acceptance, so a refused configuration leaves the former
    // status in force for the next 101/101.
    if (accepted && mainCmd == 101 && subCmd == 100) {
        expect(length == 2);
        g_now.sceneStatus = body[0];
    }
}

void dispatch(const Message& m) {
    // An exact-size copy, so that a read past the body shows under ASan.
    std::vector<uint8_t> copy(m.body);
    dispatch(m.mainCmd, m.subCmd, copy.data(), copy.size());
}

// Delivers what the client's codec verified.
class ToDispatcher : public net::codec::PacketSink {
  public:
    bool onPacket(uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length) override {
        std::vector<uint8_t> copy(body, body + length);
        dispatch(mainCmd, subCmd, copy.data(), copy.size());
        return true;
    }
};

// Sets the surroundings anew for each message: bit 0 of flags switches the game kind away from
// private, bit 1 takes the current table away. Each round uses up at least the flags byte, so the
// loop ends; a lone last byte still sends 1/101 with four zero bytes.
void direct(Input& in) {
    while (!in.empty()) {
        const uint8_t flags = in.u8();
        g_now.privateKind = (flags & 1) == 0;
        BQT_AppData::getInstance()->gameKind = g_now.privateKind ? 106 : 0;
        BQT_TableMessageRoutes::setCurrent((flags & 2) == 0 ? &env().table : nullptr);
        dispatch(nextMessage(in));
    }
}

// The messages travel as the server sends them and are taken apart by the client's codec.
void throughTheTransport(Input& in) {
    net::codec::ClientCodec client;
    net::server::ServerCodec server(0);
    uint8_t first[net::codec::kPacketBufferSize];
    const size_t n = client.encode(1, 2, nullptr, 0, first);
    ToDispatcher sink;
    struct Nothing : net::codec::PacketSink {
        bool onPacket(uint16_t, uint16_t, const uint8_t*, uint16_t) override { return true; }
    } nothing;
    // One packet without a body goes from client to server before the server encodes anything; its
    // content is of no interest, so the sink drops it.
    server.receive(first, n, nothing);
    while (!in.empty()) {
        const uint8_t flags = in.u8();
        const Message m = nextMessage(in);
        std::vector<uint8_t> wire;
        if (server.encode(m.mainCmd, m.subCmd, m.body.data(), m.body.size(), wire) !=
            net::server::EncodeStatus::Ok)
            continue;
        // The | 1 keeps the mask from being zero, so the chosen byte really changes.
        if (flags & 0x80) wire[in.u16() % wire.size()] ^= static_cast<uint8_t>(in.u8() | 1);
        // The modulus is size + 1 so that the cut can fall at either end, leaving one of the two
        // calls with no bytes. Without the flag the first call gets everything.
        const size_t cut = flags & 0x40 ? in.u16() % (wire.size() + 1) : wire.size();
        client.receive(wire.data(), cut, sink);
        client.receive(wire.data() + cut, wire.size() - cut, sink);
    }
}

}  // namespace

size_t roomDispatchFuzzPairCount() {
    return std::size(kPairs);
}

// The index can serve directly as a pick byte. For 101/101 it is that of the 12-byte scene, with
// the other two right after it. An unknown pair gives the table's size, which as a pick would wrap
// to entry 0.
size_t roomDispatchFuzzFindPair(uint16_t mainCmd, uint16_t subCmd) {
    for (size_t i = 0; i < std::size(kPairs); ++i)
        if (kPairs[i].mainCmd == mainCmd && kPairs[i].subCmd == subCmd) return i;
    return std::size(kPairs);
}

// Tells a caller how many body bytes to supply. It matches nextMessage for shapes whose low two
// bits are 0 to 2; with 3, outside Whole8, nextMessage takes the length from the input instead.
size_t roomDispatchFuzzBodySize(uint8_t pick, uint8_t shape) {
    return scriptedSize(kPairs[pick % std::size(kPairs)], shape);
}

int roomDispatchFuzzOne(const uint8_t* data, size_t size) {
    env();
    g_broken = false;
    if (!data || size == 0) return 0;
    Input in(data, size);
    // The previous input may have ended with no current table or with the other game kind, so both
    // are put back before anything is dispatched.
    BQT_TableMessageRoutes::setCurrent(&env().table);
    g_now.privateKind = true;
    BQT_AppData::getInstance()->gameKind = 106;
    // An opening scene configuration with status 0, so that the scene checks do not start from the
    // status an earlier input left behind.
    dispatch(101, 100, std::vector<uint8_t>{0, 0}.data(), 2);
    if (in.u8() & 1)
        throughTheTransport(in);
    else
        direct(in);
    // With no frames running, the autorelease pool is emptied by hand, so that objects do not pile
    // up from one input to the next.
    eng::AutoreleasePool::getInstance().clear();
    return g_broken ? 1 : 0;
}
