#include "tests/server_room/RoomFixture.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "server/game/Random.h"
#include "server/room/GbkText.h"

namespace server::room::test {

namespace {

// Hands out the queued deals first and falls back to its own seeded shuffle when the queue is
// empty. A queued deal is given as it is, whatever honours says.
class QueueSource final : public game::DealSource {
  public:
    QueueSource(std::function<std::optional<game::Deal>()> take, std::uint64_t seed)
        : take_(std::move(take)), random_(seed), shuffle_(random_) {}
    std::optional<game::Deal> nextDeal(bool honours) override {
        if (auto d = take_()) return d;
        return shuffle_.nextDeal(honours);
    }

  private:
    std::function<std::optional<game::Deal>()> take_;
    // Must stay declared before shuffle_: members are initialised in declaration order, and
    // shuffle_ is built from random_.
    game::SeededRandom random_;
    game::ShuffledDeals shuffle_;
};

}  // namespace

wire::RoomRule defaultRule() {
    wire::RoomRule r;
    // With four hands a match is still running after its first finished one.
    r.handsPerMatch = 4;
    r.ciRule = 0;
    r.honourRule = 1;
    r.gangBase = 2;
    r.ciBase = 7;
    r.selfDrawMultiplier = 5;
    return r;
}

// SetUp stores the users with this password and the logons send it, so both sides agree without a
// table: user 7 would have "pw-7-secret".
std::string passwordOf(std::uint32_t user) {
    return "pw-" + std::to_string(user) + "-secret";
}

std::string nicknameOf(std::uint32_t user) {
    static const char* const kNames[] = {"东风", "南风", "西风", "北风", "红中", "发财", "白板", "幺鸡"};
    // The index counts from kFirstUser and wraps at kUsers, which must not exceed the eight names.
    return kNames[(user - kFirstUser) % kUsers];
}

void DealQueue::push(game::Deal deal) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->deals.push_back(std::move(deal));
}

// The closures hold the shared state itself, not the DealQueue. All sources made from it take from
// one queue in the order they ask, so deals left over when a server stops go to the next one.
DealFactory DealQueue::factory() {
    auto shared = shared_;
    return [shared] {
        auto take = [shared]() -> std::optional<game::Deal> {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->deals.empty()) return std::nullopt;
            game::Deal d = std::move(shared->deals.front());
            shared->deals.pop_front();
            return d;
        };
        std::uint64_t seed;
        {
            // Each source gets the next seed, so two sources fall back to differently seeded
            // shuffles.
            std::lock_guard<std::mutex> lock(shared->mutex);
            seed = shared->seed++;
        }
        return std::make_unique<QueueSource>(take, seed);
    };
}

void RoomFixture::SetUp() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/mj-room-test-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    storePath_ = dir_ + "/store.sqlite";
    auto db = openStore();
    ASSERT_TRUE(db);
    for (int i = 0; i < kUsers; ++i) {
        store::UserRecord u;
        u.userId = kFirstUser + i;
        u.gameId = 500000 + u.userId;
        u.nickname = nicknameOf(u.userId);
        u.gender = static_cast<std::uint8_t>(1 + i % 2);
        u.faceId = static_cast<std::uint16_t>(i + 1);
        u.roomCards = kStartCards;
        ASSERT_EQ(db->createUser(u, passwordOf(u.userId), 10), store::StoreResult::Ok);
    }
    server_ = startServer(1);
    ASSERT_TRUE(server_);
}

void RoomFixture::TearDown() {
    // The server is stopped before its store's directory is removed. It may be null when a start
    // failed.
    if (server_) server_->stop();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Text that is no number becomes 0 in atoi, and like anything outside 1 to 16 it falls back to one
// thread: "16" gives 16, "17" gives 1.
int RoomFixture::testThreads() {
    const char* v = std::getenv("MJ_ROOM_TEST_THREADS");
    const int n = v ? std::atoi(v) : 1;
    return n >= 1 && n <= 16 ? n : 1;
}

// Can be called again within a test: store, clock and deals are the fixture's. On failure it
// records the error and returns null, so callers have to check the result.
std::unique_ptr<RoomServer> RoomFixture::startServer(std::uint16_t serverId, std::uint16_t port) {
    RoomServerOptions o;
    o.threads = threads_;
    o.roomNumbers = roomNumbers_;
    o.host = "127.0.0.1";
    o.port = port;
    o.serverId = serverId;
    o.storePath = storePath_;
    o.storeOptions = storeOptions_;
    // The server runs on the test's clock, which it holds by pointer; the countdowns move when
    // passTime advances it.
    o.clock = &clock_;
    o.deals = deals_.factory();
    o.voiceAddressPrefix = voicePrefix_;
    o.bots = bots_;
    o.stopGraceMs = 0;  // the test clients read everything at once
    std::string error;
    auto server = RoomServer::start(o, &error);
    EXPECT_TRUE(server) << error;
    return server;
}

std::unique_ptr<store::Store> RoomFixture::openStore() {
    std::string error;
    auto db = store::Store::open(storePath_, &error);
    EXPECT_TRUE(db) << error;
    return db;
}

int RoomFixture::cardsOf(std::uint32_t user) {
    // Syncs the server first so that its pending writes are in the store before it is read. An
    // unknown user gives -1.
    server_->sync();
    auto u = openStore()->findUser(user);
    return u ? u->roomCards : -1;
}

// Asks for the room first and then logs on, by default at the fixture's server, or at another one
// given in on. The user's record stays in lastHead_; he has no chair from this alone.
std::unique_ptr<TestClient> RoomFixture::logon(std::uint32_t user, std::uint32_t room, RoomServer* on) {
    RoomServer& server = on ? *on : *server_;
    auto c = std::make_unique<TestClient>(server.port());
    c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{user, room});
    const auto ok =
        c->expectRecord<wire::RoomLogonSuccess>(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
    EXPECT_EQ(ok.serverId, server.serverId());
    c->sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user, passwordOf(user)));
    lastHead_ = c->expectRecord<wire::PrivateUserHead>(wire::MDM_GR_USER, wire::SUB_GR_USER_COME);
    EXPECT_EQ(lastHead_.userId, user);
    return c;
}

// The creator must land on chair 0. His whole table snapshot is read, down to the offline flags,
// so the caller's next read starts with new packets; the room number comes from the snapshot's
// room record.
std::uint32_t RoomFixture::createRoom(TestClient& c, std::uint32_t user, const wire::RoomRule& rule) {
    c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM, wire::CreateRoomRequest{rule});
    const auto sit = c.expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
    EXPECT_EQ(sit.userId, user);
    EXPECT_EQ(sit.chairId, 0);
    c.sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
    c.expect(wire::MDM_GF_FRAME, wire::SUB_GF_OPTION);
    c.expect(wire::MDM_GF_FRAME, wire::SUB_GF_SCENE);
    const auto info = c.expectRecord<wire::TableUserInfo>(wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO);
    c.expect(wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY);
    c.expect(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO);
    return info.roomNumber;
}

std::uint16_t RoomFixture::joinRoom(TestClient& c, std::uint32_t user, std::uint32_t number) {
    c.sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest{number});
    const auto sit = c.expectRecord<wire::UserStatus>(wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS);
    EXPECT_EQ(sit.userId, user);
    EXPECT_EQ(sit.userStatus, 2);
    c.sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest{});
    // The offline flags close the snapshot; waiting for them passes over the records before them,
    // which depend on who is already seated.
    c.waitFor(wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO);
    return sit.chairId;
}

// Users join one after another, so chair i is user kFirstUser + i, which the tests rely on. All
// four get ready before anyone waits, since the hand starts only then. What follows the game start
// stays unread.
Table RoomFixture::seatFour(const wire::RoomRule& rule) {
    Table t;
    for (int i = 0; i < 4; ++i) t.c[i] = logon(kFirstUser + i);
    t.number = createRoom(*t.c[0], kFirstUser, rule);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(joinRoom(*t.c[i], kFirstUser + i, t.number), i);
    for (int i = 0; i < 4; ++i)
        t.c[i]->sendRecord(wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, wire::UserReadyRequest{});
    for (int i = 0; i < 4; ++i) {
        auto p = t.c[i]->waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_START);
        EXPECT_TRUE(p) << "chair " << i << " got no game start";
        if (p) t.start[i] = decodeAs<wire::GameStart>(*p);
    }
    return t;
}

std::array<Packet, 4> expectAll(Table& t, std::uint16_t mainCmd, std::uint16_t subCmd) {
    std::array<Packet, 4> out;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "chair " << i);
        out[i] = t[i].expect(mainCmd, subCmd);
    }
    return out;
}

// Plays the simplest game: each chair discards the tile it draws and passes every offer. Returns
// the first packet that stop accepts, or nothing once all four have seen the hand end; a silent
// table or too many packets is also a test failure.
std::optional<Seen> playOn(Table& t, const std::function<bool(const Seen&)>& stop, int maxPackets) {
    // A chair's packets after its hand end are left for the test to read.
    std::array<bool, 4> ended{};
    int ends = 0;
    // The limit is checked once per round over the chairs, so a few packets more than maxPackets
    // may be handled.
    for (int handled = 0; handled < maxPackets;) {
        bool any = false;
        for (int chair = 0; chair < 4; ++chair) {
            TestClient& c = t[chair];
            c.pump();
            while (!ended[chair] && c.hasPending()) {
                any = true;
                ++handled;
                Seen seen{chair, *c.next(0)};
                // Asked before the packet is answered, so the accepted draw or offer is still open
                // for the test to act on.
                if (stop(seen)) return seen;
                const Packet& p = seen.packet;
                if (p.is(wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD)) {
                    const auto d = decodeAs<wire::SendCard>(p);
                    // Other chairs' draws arrive here too; only the chair's own, with a tile in
                    // it, is answered.
                    if (d.currentUser == chair && d.cardData != 0)
                        c.sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD,
                                     wire::OutCardRequest{d.cardData});
                } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY)) {
                    const auto o = decodeAs<wire::OperateNotify>(p);
                    // Only the card is filled in; operateCode keeps its default for the pass.
                    wire::OperateCardRequest pass;
                    pass.card = o.actionCard;
                    c.sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, pass);
                } else if (p.is(wire::MDM_GF_GAME, wire::SUB_S_GAME_END)) {
                    ended[chair] = true;
                    if (++ends == 4) return std::nullopt;
                }
            }
        }
        if (!any) {
            std::vector<pollfd> fds;
            for (int chair = 0; chair < 4; ++chair) {
                if (!ended[chair]) fds.push_back(pollfd{t[chair].fd(), POLLIN, 0});
            }
            // Nothing was pending at any chair, so this blocks until one of those still playing
            // has data, for at most kWaitMs.
            if (::poll(fds.data(), fds.size(), kWaitMs) <= 0) {
                ADD_FAILURE() << "the table went quiet";
                return std::nullopt;
            }
        }
    }
    ADD_FAILURE() << "no end after " << maxPackets << " packets";
    return std::nullopt;
}

void sendAct(Table& t, const gt::Act& a) {
    if (a.isPlay) {
        t[a.chair].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::OutCardRequest{a.tile});
        return;
    }
    wire::OperateCardRequest op;
    op.operateCode = a.code;
    op.card = a.tile;
    op.fromWin = a.fromWin ? 1 : 0;
    t[a.chair].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, op);
}

// Returns once the acting chair has seen his own action. Results of other chairs may come first,
// so the loop reads on until the chair matches; packets passed on the way are gone.
void step(Table& t, const gt::Act& a) {
    sendAct(t, a);
    const std::uint16_t sub = a.isPlay ? wire::SUB_S_OUT_CARD : wire::SUB_S_OPERATE_RESULT;
    while (auto p = t[a.chair].waitFor(wire::MDM_GF_GAME, sub)) {
        const std::uint16_t who = a.isPlay ? decodeAs<wire::OutCard>(*p).outCardUser
                                           : decodeAs<wire::OperateResult>(*p).operateUser;
        if (who == a.chair) return;
    }
    ADD_FAILURE() << "chair " << a.chair << " never saw his action take effect";
}

std::array<std::vector<Packet>, 4> settle(Table& t, int quietMs) {
    std::array<std::vector<Packet>, 4> out;
    for (int i = 0; i < 4; ++i) {
        // A dropped chair has no client and keeps an empty list.
        if (t.c[i]) out[i] = t[i].drain(quietMs);
    }
    return out;
}

void passTime(RoomServer& server, ManualTime& clock, const std::vector<TestClient*>& clients,
              std::chrono::seconds total) {
    // The clock moves in steps of at most 5 seconds with a tick after each, so 12 seconds go as 5,
    // 5 and 2. Pumping the clients in between takes in what the server sends and leaves it queued
    // for the test.
    constexpr std::chrono::seconds kStep{5};
    for (std::chrono::seconds done{0}; done < total;) {
        const auto step = std::min(kStep, total - done);
        clock.advance(step);
        done += step;
        server.tick();
        for (TestClient* c : clients) {
            if (c) c->pump();
        }
    }
}

std::vector<TestClient*> clientsOf(Table& t) {
    std::vector<TestClient*> out;
    // Dropped chairs stay in the list as null. The pointers are borrowed from the table and end
    // with its clients.
    for (auto& c : t.c) out.push_back(c.get());
    return out;
}

void readyAll(Table& t) {
    for (int c = 0; c < 4; ++c)
        t[c].sendRecord(wire::MDM_GF_GAME, wire::SUB_C_SINGLE_BUREAU_READY, wire::SingleBureauReadyRequest{});
    for (int c = 0; c < 4; ++c) {
        auto p = t[c].waitFor(wire::MDM_GF_GAME, wire::SUB_S_GAME_START);
        // A failed assertion leaves only this function; the calling test runs on.
        ASSERT_TRUE(p) << "chair " << c << " got no game start";
        t.start[c] = decodeAs<wire::GameStart>(*p);
    }
}

bool gbkHas(const std::string& gbk, const char* utf8) {
    return gbkToUtf8(gbk).find(utf8) != std::string::npos;
}

}  // namespace server::room::test
