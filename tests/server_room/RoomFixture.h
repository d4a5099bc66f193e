#pragma once
// A room server on loopback with a fresh store, eight users with room cards, a manual clock and
// scripted walls; and the steps every test needs: logon, create, join, a table of four.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "room/wire/RoomMessages.h"
#include "server/game/Clock.h"
#include "server/game/Deal.h"
#include "server/room/ManualTime.h"
#include "server/room/RoomServer.h"
#include "server/store/Store.h"
#include "tests/server_game/TestSupport.h"
#include "tests/server_room/TestClient.h"

namespace server::room::test {

inline constexpr std::uint32_t kFirstUser = 1001;
inline constexpr int kUsers = 8;
inline constexpr int kStartCards = 5;

// Hands 4, soft ci, honours, G 2, C 7, Z 5: values a player can pick, and every score tells which
// base it came from.
wire::RoomRule defaultRule();

std::string passwordOf(std::uint32_t user);
std::string nicknameOf(std::uint32_t user);  // Chinese, so the GBK path is exercised

// Walls handed out in order to every room that shuffles; a seeded shuffle once they run out.
class DealQueue {
  public:
    void push(game::Deal deal);
    DealFactory factory();

  private:
    struct Shared {
        std::mutex mutex;
        std::deque<game::Deal> deals;
        std::uint64_t seed = 7;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

struct Table {
    std::array<std::unique_ptr<TestClient>, 4> c;  // by chair
    std::uint32_t number = 0;
    std::array<wire::GameStart, 4> start{};  // each chair's game start of the first hand
    TestClient& operator[](int chair) { return *c[chair]; }
};

class RoomFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // On `port` (0: any free one), sharing the fixture's store.
    std::unique_ptr<RoomServer> startServer(std::uint16_t serverId, std::uint16_t port = 0);
    // A fresh connection of the store (for checks and setup), sharing the server's file.
    std::unique_ptr<store::Store> openStore();
    int cardsOf(std::uint32_t user);

    // get-room (asking for `room`), room logon success, logon, the user's own record.
    std::unique_ptr<TestClient> logon(std::uint32_t user, std::uint32_t room = 0, RoomServer* on = nullptr);
    // Create: the seat (2/101), then enter the table and read its snapshot. Returns the number.
    std::uint32_t createRoom(TestClient& c, std::uint32_t user, const wire::RoomRule& rule = defaultRule());
    // Join: the seat, entering the table and its snapshot. Returns the chair.
    std::uint16_t joinRoom(TestClient& c, std::uint32_t user, std::uint32_t number);
    // Four players seated and ready: everyone has read up to his game start of the first hand.
    Table seatFour(const wire::RoomRule& rule = defaultRule());

    ManualTime clock_;
    DealQueue deals_;
    std::string voicePrefix_;  // for servers started from now on
    BotOptions bots_;          // likewise
    store::OpenOptions storeOptions_;  // the servers' store connections, likewise
    // Loop threads of the servers started from now on: MJ_ROOM_TEST_THREADS when set (the whole
    // suite runs a second time with several), else one.
    int threads_ = testThreads();
    std::function<std::uint32_t()> roomNumbers_;  // empty: random
    static int testThreads();
    std::string dir_;
    std::string storePath_;
    std::unique_ptr<RoomServer> server_;
    wire::PrivateUserHead lastHead_{};  // the own record of the last logon
};

// Reads one packet of (main, sub) on every client of the table, in chair order.
std::array<Packet, 4> expectAll(Table& t, std::uint16_t mainCmd, std::uint16_t subCmd);

template <typename T>
T decodeAs(const Packet& p) {
    T record{};
    EXPECT_TRUE(wire::decode(p.body, record))
        << "packet " << p.mainCmd << "/" << p.subCmd << " does not decode";
    return record;
}

// Plays on from what the table receives next: a player plays the tile he has just drawn, every
// claim offer is passed. Stops when `stop` accepts a
// packet some chair received (it is returned), or after a hand end reached all four.
struct Seen {
    int chair = 0;
    Packet packet;
};
std::optional<Seen> playOn(Table& t, const std::function<bool(const Seen&)>& stop, int maxPackets = 20000);

// The game engine tests' scripted actions (tests/server_game/TestSupport.h), sent by the client
// of their chair: a play as 100/1, an operation as 100/3.
namespace gt = ::server::game::test;
void sendAct(Table& t, const gt::Act& a);
// Sends it and waits until its chair sees it take effect: his play (100/101) or his operation's
// result (100/104).
void step(Table& t, const gt::Act& a);
// What each chair (still connected) has been sent, read until the table is quiet.
std::array<std::vector<Packet>, 4> settle(Table& t, int quietMs = 60);

// Moves the clock on in steps of a few seconds, running the server's timers after each step and
// letting the clients answer the keep-alive probes, as live clients do.
void passTime(RoomServer& server, ManualTime& clock, const std::vector<TestClient*>& clients,
              std::chrono::seconds total);
std::vector<TestClient*> clientsOf(Table& t);

// Sends "ready for the next hand" from all four and reads up to the next game start.
void readyAll(Table& t);

// Whether a GBK wire text contains a UTF-8 phrase.
bool gbkHas(const std::string& gbk, const char* utf8);

}  // namespace server::room::test
