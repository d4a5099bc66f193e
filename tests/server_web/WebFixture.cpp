/*
 * Gives each test its own temporary directory, a seeded store in it and a running web server on
 * top. Helpers reach the same store file through connections of their own, so a test can write
 * records and check effects without going through the service. The server settings and these
 * connections read one shared clock, so moving it moves time for both. Players are created before
 * the server starts, and the server stops before the directory is deleted.
 */
#include "tests/server_web/WebFixture.h"

#include <unistd.h>

#include <filesystem>

namespace server::web::test {

std::string passwordOf(std::uint32_t user) {
    return "pw-" + std::to_string(user);
}

std::string nicknameOf(std::uint32_t user) {
    static const char* const kNames[] = {"东风", "南风", "西风", "北风", "红中", "发财"};
    // User 2003 gets index 2. The modulo keeps the index within the table, which must hold
    // kPlayers names.
    return kNames[(user - kAlice) % kPlayers];
}

int intOf(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    EXPECT_TRUE(it != v.MemberEnd() && it->value.IsInt()) << name;
    return it != v.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : -999999;
}

std::string textOf(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    EXPECT_TRUE(it != v.MemberEnd() && it->value.IsString()) << name;
    return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : "<missing>";
}

bool flagOf(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    EXPECT_TRUE(it != v.MemberEnd() && it->value.IsBool()) << name;
    return it != v.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

void WebFixture::SetUp() {
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char tmpl[] = "/tmp/mj-web-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    settings_.host = "127.0.0.1";
    // Port 0 lets the system choose a free port; clients must ask the running server for the
    // number.
    settings_.port = 0;
    settings_.storePath = dir_ + "/store.sqlite";
    settings_.threads = 8;
    settings_.storeConnections = 4;
    // Captures the shared pointer by value, so the clock lives as long as any copy of this
    // callback.
    settings_.now = [clock = clock_] { return clock->load(); };
    // Needs storePath and now, so it cannot move above them.
    auto db = openStore();
    ASSERT_TRUE(db);
    for (int i = 0; i < kPlayers; ++i) {
        store::UserRecord u;
        u.userId = kAlice + static_cast<std::uint32_t>(i);
        // The first player gets user id 2001, game id 302001 and gender 1; the second 2002, 302002
        // and gender 2.
        u.gameId = 300000 + u.userId;
        u.nickname = nicknameOf(u.userId);
        u.gender = static_cast<std::uint8_t>(1 + i % 2);
        u.roomCards = 5;
        ASSERT_EQ(db->createUser(u, passwordOf(u.userId), 10), store::StoreResult::Ok);
    }
    std::string error;
    server_ = WebServer::start(settings_, &error);
    ASSERT_TRUE(server_) << error;
}

void WebFixture::TearDown() {
    // The server is null when SetUp failed early, as TearDown runs even then.
    if (server_) server_->stop();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::unique_ptr<store::Store> WebFixture::openStore() {
    store::OpenOptions o;
    // Only the clock is taken from the settings; a storeVfs set by a derived fixture does not
    // apply to this connection.
    o.now = settings_.now;
    std::string error;
    auto db = store::Store::open(settings_.storePath, o, &error);
    EXPECT_TRUE(db) << error;
    return db;
}

int WebFixture::cardsOf(std::uint32_t user) {
    auto u = openStore()->findUser(user);
    // -1 marks an unknown player, distinct from one with 0 cards.
    return u ? u->roomCards : -1;
}

std::string WebFixture::storeMatch(const std::array<std::uint32_t, 4>& players,
                                   const std::vector<std::array<int, 4>>& roundScores, const char* endReason,
                                   bool lastRoundAborted) {
    auto db = openStore();
    // Counted up before the room is created: the first match in a test gets room number 400001,
    // the next 400002.
    ++matches_;
    const store::RoomRule rule{4, 1, 0, 2, 3, 5};
    auto room = db->createRoom(players[0], 1, rule, 0,
                               [this] { return 400000u + static_cast<std::uint32_t>(matches_); });
    EXPECT_EQ(room, store::StoreResult::Ok);
    store::MatchRecord m;
    m.roomId = room->roomId;
    m.roomNumber = room->number;
    m.gameNumber = std::to_string(room->number) + "-" + std::to_string(room->roomId);
    m.ownerId = players[0];
    m.rule = rule;
    for (int c = 0; c < 4; ++c)
        m.players[static_cast<size_t>(c)] = {
            players[static_cast<size_t>(c)], nicknameOf(players[static_cast<size_t>(c)]), {}};
    // The id assigned here links the rounds to the match, so this comes before any saveRound, and
    // finishMatch comes last.
    m.matchId = db->beginMatch(m).value();
    int round = 0;
    for (const auto& scores : roundScores) {
        store::RoundRecord r;
        r.matchId = m.matchId;
        r.roundNo = ++round;
        r.banker = 0;
        r.winner = 1;
        r.ciTile = 0x25;
        r.handText =
            "0,01,02,03,04,05,06,07,08,09,11,12,13,14,1,15,16,17,18,19,21,22,23,24,25,26,27,28,"
            "2,29,31,32,33,34,35,36,37,01,02,03,04,05,3,06,07,08,09,11,12,13,14,15,16,17,18,19,";
        r.playRecord = "0,S21,0,O21,1,S22,1,H22,";
        // With three score rows and the flag set, only round 3 is marked aborted.
        r.aborted = lastRoundAborted && round == static_cast<int>(roundScores.size());
        for (int c = 0; c < 4; ++c) {
            r.players[static_cast<size_t>(c)].userId = players[static_cast<size_t>(c)];
            r.players[static_cast<size_t>(c)].score = scores[static_cast<size_t>(c)];
            // Sums each chair's scores over the rounds, an aborted one included: 10 and then -5
            // leave 5.
            m.players[static_cast<size_t>(c)].counters[1] += scores[static_cast<size_t>(c)];
        }
        EXPECT_EQ(db->saveRound(r), store::StoreResult::Ok);
        // The clock stays moved for the caller: two rounds put it 120 seconds ahead.
        advance(60);
    }
    m.handsPlayed = round;
    m.endReason = endReason;
    EXPECT_EQ(db->finishMatch(m), store::StoreResult::Ok);
    return m.gameNumber;
}

std::uint32_t WebFixture::roomNumberOf(const std::string& gameNumber) {
    return openStore()->findMatchByNumber(gameNumber).value().roomNumber;
}

rapidjson::Document WebFixture::callAs(std::uint32_t user, const std::string& method, std::vector<Param> more,
                                       const char* idKey, const char* pwdKey) {
    // Operations spell these two keys differently, such as UserID and PWD or userId and pwd, so
    // the caller can override them.
    std::vector<Param> params = {{idKey, std::to_string(user)}, {pwdKey, passwordOf(user)}};
    params.insert(params.end(), more.begin(), more.end());
    return client().call(method, params);
}

}  // namespace server::web::test
