// Two room servers (server ids 1 and 2, ports of their own) and the plaza on one PostgreSQL
// store: eight real clients play in two rooms, one on each server, at the same time. One
// joiner of the second room knows server 1 first and is sent to server 2 by the room logon's
// answer; the plaza lists both servers with the users they report online; the stored matches
// are whole and the room numbers differ.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "plaza/wire/PlazaRecords.h"
#include "server/plaza/PlazaServer.h"
#include "server/store/Store.h"
#include "tests/server_room/TestClient.h"
#include "tests/support/PgCluster.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"

namespace {

namespace w = ::plaza::wire;
using server::room::test::Packet;
using server::room::test::TestClient;

constexpr uint32_t kSecondUsers = MatchHarness::kFirstUser + 4;

// The plaza's server list as a WeChat logon gets it: server id → online count.
std::map<uint16_t, uint32_t> listing(uint16_t plazaPort, uint32_t userId, const std::string& secret) {
    std::map<uint16_t, uint32_t> out;
    TestClient c(plazaPort);
    if (!c.connected()) return out;
    c.send(1, 6, w::encode(w::makeWeChatLogon(userId, secret)));
    while (auto p = c.next()) {
        if (p->is(2, 103)) {
            w::GameServerList list;
            if (w::decode(p->body, list))
                for (const auto& s : list.servers) out[s.serverId] = s.onlineCount;
        }
        if (p->is(2, 104) || p->is(1, 101) || p->is(1, 102)) break;
    }
    return out;
}

TEST(SeveralServers, TwoRoomsOnTwoServersOfOneStoreAndAJoinerSentToTheRightOne) {
    std::string error;
    mjtest::PgCluster* cluster = mjtest::PgCluster::shared(&error);
    ASSERT_TRUE(cluster) << error;
    const std::string store = cluster->createDatabase(&error);
    ASSERT_FALSE(store.empty()) << error;

    MatchHarness first, second;
    first.useStore(store, MatchHarness::kFirstUser);
    second.useStore(store, kSecondUsers);
    auto fastReports = [](server::room::RoomServerOptions& o) { o.reportIntervalMs = 200; };
    first.configureServer([&](server::room::RoomServerOptions& o) {
        fastReports(o);
        o.serverId = 1;
    });
    second.configureServer([&](server::room::RoomServerOptions& o) {
        fastReports(o);
        o.serverId = 2;
    });
    ASSERT_TRUE(first.startServer(&error, 21)) << error;
    ASSERT_TRUE(second.startServer(&error, 22)) << error;
    ASSERT_NE(first.port(), second.port());

    // The plaza on the same store, and a WeChat player to ask it for the list.
    std::string secret;
    uint32_t lister = 0;
    {
        auto db = store::Store::open(store, &error);
        ASSERT_TRUE(db) << error;
        store::WeChatProfile profile;
        profile.openId = "open-id-lister";
        profile.nickname = "看客";
        auto login = db->loginWithWeChat(profile, 0);
        ASSERT_TRUE(login);
        lister = login->user.userId;
        auto issued = db->issueLoginSecret(lister, 3600);
        ASSERT_TRUE(issued);
        secret = *issued;
    }
    server::plaza::PlazaServerOptions po;
    po.port = 0;
    po.storePath = store;
    auto plaza = server::plaza::PlazaServer::start(po, &error);
    ASSERT_TRUE(plaza) << error;
    auto before = listing(plaza->port(), lister, secret);
    EXPECT_EQ(before.size(), 2u) << "both servers registered";
    EXPECT_TRUE(before.count(1) && before.count(2));

    const std::string one = "1:127.0.0.1:" + std::to_string(first.port());
    const std::string two = "2:127.0.0.1:" + std::to_string(second.port());
    MatchSpec a, b;
    a.seed = 21;
    b.seed = 22;
    a.speed = b.speed = 8;
    a.timeLimit = b.timeLimit = 240;
    // The second room's first joiner knows server 1 first: his logon there names the room he
    // joins, which lives on server 2.
    b.servers = {two, one + "," + two, two, two};
    auto playA = std::async(std::launch::async, [&] { return first.play(a); });
    auto playB = std::async(std::launch::async, [&] { return second.play(b); });

    // While they play, the plaza lists both servers with the users each reports.
    std::map<uint16_t, uint32_t> most;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    auto done = [](std::future<std::array<ClientRun, 4>>& f) {
        return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    };
    while (!(done(playA) && done(playB)) && std::chrono::steady_clock::now() < deadline) {
        for (auto [id, n] : listing(plaza->port(), lister, secret)) most[id] = std::max(most[id], n);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto runsA = playA.get();
    const auto runsB = playB.get();
    EXPECT_EQ(most[1], 4u) << "server 1's players as the plaza lists them";
    EXPECT_EQ(most[2], 4u) << "server 2's players as the plaza lists them";

    std::array<MatchSummary, 4> sa, sb;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runsA[i].exitCode, 0) << "first room, client " << i + 1 << ": " << runsA[i].logPath;
        EXPECT_EQ(runsB[i].exitCode, 0) << "second room, client " << i + 1 << ": " << runsB[i].logPath;
        sa[i] = MatchSummary::parse(runsA[i].summaryJson);
        sb[i] = MatchSummary::parse(runsB[i].summaryJson);
        EXPECT_TRUE(sa[i].ok) << sa[i].outcome;
        EXPECT_TRUE(sb[i].ok) << sb[i].outcome;
        EXPECT_EQ(sa[i].room, sa[0].room);
        EXPECT_EQ(sb[i].room, sb[0].room);
    }
    EXPECT_NE(sa[0].room, sb[0].room);

    // The redirected joiner: server 1 answered his logon with server 2.
    const std::string log = readWholeFile(runsB[1].logPath);
    EXPECT_NE(log.find("wServerID=2"), std::string::npos) << runsB[1].logPath;
    EXPECT_NE(log.find("进入新房间"), std::string::npos) << runsB[1].logPath;

    // Each room and its match were stored by the server that had it.
    auto db = store::Store::open(store, &error);
    ASSERT_TRUE(db) << error;
    for (auto [user, server] : {std::pair{MatchHarness::kFirstUser, 1}, std::pair{kSecondUsers, 2}}) {
        SCOPED_TRACE(server);
        auto matches = db->matchHistory(user, 10);
        ASSERT_TRUE(matches);
        ASSERT_EQ(matches->size(), 1u);
        const store::MatchRecord& m = matches->front();
        EXPECT_EQ(m.handsPlayed, 4);
        EXPECT_FALSE(m.endReason.empty());
        auto rounds = db->roundsOfMatch(m.matchId);
        ASSERT_TRUE(rounds);
        EXPECT_EQ(rounds->size(), 4u);
    }
    plaza->stop();
    first.stopServer();
    second.stopServer();
    // A stopped server leaves the registry.
    auto left = db->servers(0, 0);
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->empty());
}

}  // namespace
